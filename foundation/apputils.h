#pragma once
// Default settings names for forms and controls, the uniform access to
// TIniFile and TRegIniFile objects, line-break escaping of INI values and a
// unique file name in a folder.
//
// A form here is a top-level QWidget; a control any other QWidget; a
// non-visual component a TComponent. Objects are passed as TObject* (the
// system's widgets derive from both QWidget and TObject) and told apart with
// dynamic_cast.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;
struct QMetaObject;
class TCustomGrid;
class TIniFile;
class TObject;
class TRegIniFile;
class TStrings;

// Unit variables; nothing in the system assigns them.
extern std::function<std::string()> OnGetDefaultIniName;
extern std::string DefCompanyName;
extern bool RegUseAppTitle;

// The Name of a TComponent or of one of our widgets; empty for anything else.
std::string ComponentName(const TObject* object);
std::string GetDefaultSection(const TObject* component);
// OnGetDefaultIniName, else the program's file name with ".INI" in place of
// its extension.
std::string GetDefaultIniName();
// "Software\" [DefCompanyName "\"] then the application title (with
// RegUseAppTitle) or the program's name without extension.
std::string GetDefaultIniRegKey();
void GetDefaultIniData(const TObject* control, std::string& iniFileName, std::string& section, bool useRegistry);

// iniFile: a TRegIniFile or TIniFile; anything else (also null) reads the
// default and ignores writes. Failures of the two classes pass through.
std::string IniReadString(TObject* iniFile, const std::string& section, const std::string& ident,
                          const std::string& defaultValue);
// A value written to a TIniFile that begins and ends with the same quote
// character gets one more pair of double quotes, so that it reads back whole.
void IniWriteString(TObject* iniFile, const std::string& section, const std::string& ident, const std::string& value);
std::int32_t IniReadInteger(TObject* iniFile, const std::string& section, const std::string& ident,
                            std::int32_t defaultValue);
void IniWriteInteger(TObject* iniFile, const std::string& section, const std::string& ident, std::int32_t value);
bool IniReadBool(TObject* iniFile, const std::string& section, const std::string& ident, bool defaultValue);
void IniWriteBool(TObject* iniFile, const std::string& section, const std::string& ident, bool value);
void IniEraseSection(TObject* iniFile, const std::string& section);
void IniDeleteKey(TObject* iniFile, const std::string& section, const std::string& ident);
void IniReadSections(TObject* iniFile, TStrings& strings);

// Line breaks as the two characters "\n" and back; texts over 4096
// characters raise Exception "Line too long". Both stop at a NUL.
std::string StrToIniStr(const std::string& text);
std::string IniStrToStr(const std::string& text);

// The first Format(fileNameMask, [i]), i = 0, 1, ..., that names no file in
// path; empty when there is none (a mask without a number is tried once).
std::string GetUniqueFileNameInDir(const std::string& path, const std::string& fileNameMask);

// Window placement of a form in one section: "Flags", "ShowCmd",
// "PixelsPerInch", "MinMaxPos" and "NormPos" (the last two also under the
// key followed by the screen size, "(1024x768)", which reading prefers).
// Qt keeps no minimized or maximized positions: "MinMaxPos" is written as
// -1s and read only to tell whether a placement is stored. A placement saved
// at another pixels-per-inch value restores the state only; a form of fixed
// size is only moved.
void InternalWriteFormPlacement(QWidget& form, TObject* iniFile, const std::string& section);
void InternalReadFormPlacement(QWidget& form, TObject* iniFile, const std::string& section, bool loadState,
                               bool loadPosition);
void WriteFormPlacement(QWidget& form, TIniFile& iniFile, const std::string& section);
void WriteFormPlacementReg(QWidget& form, TRegIniFile& iniFile, const std::string& section);
void ReadFormPlacement(QWidget& form, TIniFile& iniFile, const std::string& section, bool loadState,
                       bool loadPosition);
void ReadFormPlacementReg(QWidget& form, TRegIniFile& iniFile, const std::string& section, bool loadState,
                          bool loadPosition);
// The form's class name is the section.
void SaveFormPlacement(QWidget& form, const std::string& iniFileName, bool useRegistry);
void RestoreFormPlacement(QWidget& form, const std::string& iniFileName, bool useRegistry);

// Column widths as "Item%d"; a stored width that is no number, negative or
// above 32767 leaves its column as it is.
void InternalSaveGridLayout(TCustomGrid& grid, TObject* iniFile, const std::string& section);
void InternalRestoreGridLayout(TCustomGrid& grid, TObject* iniFile, const std::string& section);
void SaveGridLayout(TCustomGrid& grid, TIniFile& iniFile);
void SaveGridLayoutReg(TCustomGrid& grid, TRegIniFile& iniFile);
void RestoreGridLayout(TCustomGrid& grid, TIniFile& iniFile);
void RestoreGridLayoutReg(TCustomGrid& grid, TRegIniFile& iniFile);

// Forms. A form class is a const QMetaObject*; a form is of a class when its
// meta-object inherits it. The screen's form list is the application's
// top-level widgets (popups and tooltips aside) and the forms inside MDI
// sub-windows, in the order they were created (a widget that becomes a
// window later counts from then).
std::vector<QWidget*> ScreenForms();

// Application.CreateForm: the class's Q_INVOKABLE constructor taking a
// QWidget* parent, with no parent. The application owns the form until it
// is deleted (at the latest when the application is about to quit). A class
// without such a constructor raises Exception.
QWidget* ApplicationCreateForm(const QMetaObject* formClass);

// The form classes creatable by their class name (restoring MDI children).
void RegisterFormClass(const QMetaObject* formClass);
const QMetaObject* FindFormClass(const std::string& className); // null when not registered

QWidget* FindForm(const QMetaObject* formClass);
// The first form of the class (with the caption when one is given), else a
// new one; shown, and a minimized one restored when asked.
QWidget* InternalFindShowForm(const QMetaObject* formClass, const std::string& caption, bool restore);
QWidget* FindShowForm(const QMetaObject* formClass, const std::string& caption);
// Creates the dialog, shows it modally and deletes it; true for mrOk and
// mrYes. A class that is no QDialog raises Exception.
bool ShowDialog(const QMetaObject* formClass);
// Creates a form into the variable only when it is null.
QWidget* InstantiateForm(const QMetaObject* formClass, QWidget*& reference);

// MDI children: an MDI parent is a QMainWindow whose central widget is a
// QMdiArea; its children are the forms of the area's sub-windows in their
// order. Section "MDI Children": "Count" and "Item%d" (the class name). Any
// other form raises EInvalidOperation "Cannot create form. No MDI forms are
// currently active". Restoring adds a missing child to the area and shows an
// existing one; a class name not registered is skipped.
void InternalSaveMDIChildren(QWidget* mainForm, TObject* iniFile);
void InternalRestoreMDIChildren(QWidget* mainForm, TObject* iniFile);
void SaveMDIChildren(QWidget* mainForm, TIniFile& iniFile);
void SaveMDIChildrenReg(QWidget* mainForm, TRegIniFile& iniFile);
void RestoreMDIChildren(QWidget* mainForm, TIniFile& iniFile);
void RestoreMDIChildrenReg(QWidget* mainForm, TRegIniFile& iniFile);

// Sends the message to the window handle of every form, in list order.
void AppBroadcast(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
// There is no application window with a caption of its own on Linux: with
// AppOnly the main form is switched to, otherwise nothing happens.
void AppTaskbarIcons(bool appOnly);
