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

class QWidget;
class TCustomGrid;
class TIniFile;
class TObject;
class TRegIniFile;
class TStrings;

// Unit variables; nothing in the system assigns them.
extern std::function<std::string()> OnGetDefaultIniName;
extern std::string DefCompanyName;
extern bool RegUseAppTitle;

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

// Column widths as "Item%d".
void InternalSaveGridLayout(TCustomGrid& grid, TObject* iniFile, const std::string& section);
void InternalRestoreGridLayout(TCustomGrid& grid, TObject* iniFile, const std::string& section);
void SaveGridLayout(TCustomGrid& grid, TIniFile& iniFile);
void SaveGridLayoutReg(TCustomGrid& grid, TRegIniFile& iniFile);
void RestoreGridLayout(TCustomGrid& grid, TIniFile& iniFile);
void RestoreGridLayoutReg(TCustomGrid& grid, TRegIniFile& iniFile);
