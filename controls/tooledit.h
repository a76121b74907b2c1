#pragma once
// The edit with a button inside its right edge, and the file-name and
// directory edits built on it. The button (or ClickKey, Alt+Down) runs the
// control's button action: OnButtonClick, then in a descendant that owns a
// drop-down window, opening or closing it. The file edit's button opens a
// file dialog, the directory edit's a directory dialog; both take files
// dropped on them.
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "controls/rxspeedbutton.h"
#include "platform/rtl/variant.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/maskedit.h"
#include "platform/ui/popupwindow.h"

KORVEX_EXCEPTION_CLASS(EComboEditError, Exception)

enum TGlyphKind { gkCustom, gkDefault, gkDropDown, gkEllipsis };
enum TPopupAlign { epaRight, epaLeft };

class TCustomComboEdit;

// The button of the edit: a press while the drop-down shows closes it
// (accepting) and does not open it again.
class TEditButton : public TRxSpeedButton {
public:
    TEditButton(QWidget* holder, TCustomComboEdit& edit);
    std::string ClassName() const override { return "TEditButton"; }
    // Set while the width follows the system's scroll bar (the drop-down arrow).
    bool FixedWidth = false;
    void Click() override;

protected:
    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TCustomComboEdit& Edit;
    bool NoAction = false;
};

class TCustomComboEdit : public TCustomMaskEdit {
    friend class TEditButton;

public:
    explicit TCustomComboEdit(QWidget* owner);
    ~TCustomComboEdit() override;
    std::string ClassName() const override { return "TCustomComboEdit"; }

    TAlignment GetAlignment() const { return Alignment; }
    void SetAlignment(TAlignment value);
    std::string GetButtonHint() const;
    void SetButtonHint(const std::string& value);
    TShortCut GetClickKey() const { return ClickKey; }
    void SetClickKey(TShortCut value) { ClickKey = value; }
    bool GetDirectInput() const { return DirectInput; }
    void SetDirectInput(bool value);
    TGlyphKind GetGlyphKind() const { return GlyphKind; }
    void SetGlyphKind(TGlyphKind value);
    const TBitmap& GetGlyph() const { return Button->GetGlyph(); }
    void SetGlyph(const TBitmap* value);
    int GetButtonWidth() const { return Button->width(); }
    void SetButtonWidth(int value);
    int GetNumGlyphs() const { return Button->GetNumGlyphs(); }
    void SetNumGlyphs(int value);
    virtual bool GetReadOnly() const { return ReadOnly; }
    void SetReadOnly(bool value);
    TPopupAlign GetPopupAlign() const { return PopupAlign; }
    void SetPopupAlign(TPopupAlign value) { PopupAlign = value; }
    // Only a form's 3-D look: the button sits inside a 2-pixel border.
    bool GetCtl3D() const { return Ctl3D; }
    void SetCtl3D(bool value);
    bool IsGlyphStored() const { return GlyphKind == gkCustom; }
    bool IsButtonWidthStored() const;

    void SelectAll() override;
    bool EditCanModify() const override { return !ReadOnly; }
    // The button action, as if the button were pressed.
    void DoClick() { EditButtonClick(); }
    bool GetPopupVisible() const { return PopupVisible; }
    TEditButton* GetButton() const { return Button; }
    QWidget* ButtonHolder() const { return BtnControl; }
    TPopupWindow* GetPopup() const { return Popup; }
    // Text height + 4 borders + 1.
    int MinHeight() const;

    TNotifyEvent OnButtonClick;

protected:
    // The glyph of gkDefault; null for none.
    virtual const TBitmap* GetDefaultBitmap() const { return nullptr; }
    virtual void PopupDropDown(bool disableEdit);
    virtual void ShowPopup(QPoint origin);
    virtual void HidePopup();
    virtual bool AcceptPopup(Variant& value);
    virtual void AcceptValue(const Variant& value);
    virtual void SetPopupValue(const Variant& value);
    virtual Variant GetPopupValue();
    virtual void PopupChange() {}
    virtual void ButtonClick();
    void PopupCloseUp(TObject* sender, bool accept);
    // A descendant's drop-down window; the edit owns it.
    void SetPopup(TPopupWindow* popup);
    // The popup-visible flag from the drop-down's window.
    void RefreshPopupVisible() { PopupVisible = Popup && Popup->isVisible(); }

    void Change() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void EnabledChanged() override;
    void FontChanged() override;

    // True while the control counts as being created: the button then takes
    // its width directly.
    bool Creating = false;
    // The glyph count of the kind's default bitmap.
    int DefNumGlyphs = 1;

private:
    void EditButtonClick();
    void SyncReadOnly();
    void RecreateGlyph();
    void UpdateBtnBounds();
    void SetEditRect();
    void UpdateCaret();
    int ClientWidth() const;

    TEditButton* Button = nullptr;
    QWidget* BtnControl = nullptr;
    TShortCut ClickKey = 0x8028;
    bool ReadOnly = false;
    bool DirectInput = true;
    TAlignment Alignment = taLeftJustify;
    bool PopupVisible = false;
    TPopupAlign PopupAlign = epaRight;
    TGlyphKind GlyphKind = gkCustom;
    TPopupWindow* Popup = nullptr;
    bool Ctl3D = true;
    bool OfferToForm = false;
    std::unique_ptr<TCancelModeWatcher> CancelWatcher;
};

class TComboEdit : public TCustomComboEdit {
public:
    explicit TComboEdit(QWidget* owner) : TCustomComboEdit(owner) {}
    std::string ClassName() const override { return "TComboEdit"; }
};

// The dialog events: the control, the name and the action flag, both by
// reference.
using TExecOpenDialogEvent = std::function<void(TObject* sender, std::string& name, bool& action)>;

class TFileDirEdit : public TCustomComboEdit {
public:
    explicit TFileDirEdit(QWidget* owner);
    std::string ClassName() const override { return "TFileDirEdit"; }

    bool GetAcceptFiles() const { return AcceptFiles; }
    void SetAcceptFiles(bool value);
    virtual std::string GetLongName() const = 0;
    virtual std::string GetShortName() const = 0;

    TNotifyEvent OnDropFiles;
    TExecOpenDialogEvent OnBeforeDialog;
    TExecOpenDialogEvent OnAfterDialog;

protected:
    const TBitmap* GetDefaultBitmap() const override;
    virtual void ReceptFileDir(const std::string& fileName) = 0;
    virtual void ClearFileList() {}
    virtual void DoBeforeDialog(std::string& name, bool& action);
    virtual void DoAfterDialog(std::string& name, bool& action);
    // The dropped names, whole, in drop order.
    void DropFiles(const std::vector<std::string>& names);
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    bool MultipleDirs = false;

private:
    bool AcceptFiles = false;
};

enum TFileDialogKind { dkOpen, dkSave, dkOpenPicture, dkSavePicture };

class TFilenameEdit : public TFileDirEdit {
public:
    explicit TFilenameEdit(QWidget* owner);
    std::string ClassName() const override { return "TFilenameEdit"; }

    // The text without its quotes (the clipped form).
    std::string GetFileName() const;
    // EComboEditError "Invalid file name - %s" for a name the file-name check
    // refuses; an empty name empties the text.
    void SetFileName(const std::string& value);
    TFileDialogKind GetDialogKind() const { return DialogKind; }
    void SetDialogKind(TFileDialogKind value);
    const std::string& GetDefaultExt() const { return Dialog->GetDefaultExt(); }
    void SetDefaultExt(const std::string& value) { Dialog->SetDefaultExt(value); }
    TFileEditStyle GetFileEditStyle() const { return Dialog->GetFileEditStyle(); }
    void SetFileEditStyle(TFileEditStyle value) { Dialog->SetFileEditStyle(value); }
    const std::string& GetFilter() const { return Dialog->GetFilter(); }
    void SetFilter(const std::string& value) { Dialog->SetFilter(value); }
    int GetFilterIndex() const { return Dialog->GetFilterIndex(); }
    void SetFilterIndex(int value) { Dialog->SetFilterIndex(value); }
    const std::string& GetInitialDir() const { return Dialog->GetInitialDir(); }
    void SetInitialDir(const std::string& value) { Dialog->SetInitialDir(value); }
    const std::vector<std::string>& GetHistoryList() const { return Dialog->GetHistoryList(); }
    void SetHistoryList(const std::vector<std::string>& value) { Dialog->SetHistoryList(value); }
    TOpenOptions GetDialogOptions() const { return Dialog->GetOptions(); }
    void SetDialogOptions(TOpenOptions value);
    const std::string& GetDialogTitle() const { return Dialog->GetTitle(); }
    void SetDialogTitle(const std::string& value) { Dialog->SetTitle(value); }
    const std::vector<std::string>& GetDialogFiles() const { return Dialog->Files(); }
    bool IsFilterStored() const { return GetFilter() != "All files (*.*)|*.*"; }
    bool IsDialogTitleStored() const { return GetDialogTitle() != "Browse"; }
    std::string GetLongName() const override;
    std::string GetShortName() const override;
    const TOpenDialog& GetDialog() const { return *Dialog; }

protected:
    void ButtonClick() override;
    void ReceptFileDir(const std::string& fileName) override;
    void ClearFileList() override { Dialog->Files().clear(); }

private:
    std::unique_ptr<TOpenDialog> Dialog;
    TFileDialogKind DialogKind = dkOpen;
};

enum TDirDialogKind { dkVCL, dkWin32 };

class TDirectoryEdit : public TFileDirEdit {
public:
    explicit TDirectoryEdit(QWidget* owner);
    std::string ClassName() const override { return "TDirectoryEdit"; }

    TSelectDirOpts GetDialogOptions() const { return DialogOptions; }
    void SetDialogOptions(TSelectDirOpts value) { DialogOptions = value; }
    const std::string& GetInitialDir() const { return InitialDir; }
    void SetInitialDir(const std::string& value) { InitialDir = value; }
    const std::string& GetDialogText() const { return DialogText; }
    void SetDialogText(const std::string& value) { DialogText = value; }
    TDirDialogKind GetDialogKind() const { return DialogKind; }
    void SetDialogKind(TDirDialogKind value) { DialogKind = value; }
    bool GetMultipleDirs() const { return MultipleDirs; }
    void SetMultipleDirs(bool value) { MultipleDirs = value; }
    // The folder the text names, clipped as ClipDirName clips it; with
    // MultipleDirs each of the ";"-separated folders, empty ones left out.
    std::string GetDirName() const;
    std::string GetLongName() const override;
    std::string GetShortName() const override;

protected:
    void ButtonClick() override;
    void ReceptFileDir(const std::string& fileName) override;

private:
    TSelectDirOpts DialogOptions = 0;
    std::string InitialDir;
    std::string DialogText;
    TDirDialogKind DialogKind = dkVCL;
};

// The text of an edit with a button, painted by a descendant that draws its
// text itself. With standardPaint, in a right-to-left application, it only
// sets the editor's direction and alignment and answers false (the caller
// paints normally); otherwise it paints onto the canvas and answers true.
bool PaintComboEdit(TCustomComboEdit& editor, const std::string& text, TAlignment alignment, bool standardPaint,
                    TCanvas& canvas);

// A bitmap of the controls' resources, loaded on first use and kept for
// the program's life (the edits' default glyphs).
const TBitmap* SharedControlBitmap(const std::string& name);

// The file name a file edit's text stands for: the text when a file of
// exactly that name exists; else the whole text without the blanks around
// it, each quoted stretch keeping its blanks and losing its quotes.
std::string ClipFileName(const std::string& text);
// The folder a directory edit's text stands for, clipped the same way: the
// text when a folder of exactly that name exists.
std::string ClipDirName(const std::string& text);
// A name with a blank that does not begin with a double quote, in quotes.
std::string ExtFileName(const std::string& name);
