#pragma once
// The class library's masked edit over QLineEdit. EditMask is the library's
// mask language ("!99/99/9999;1;_"), translated to Qt's input mask: Qt's
// characters mean other things ('9' is a required digit there, '!' switches
// case conversion off), so each one is mapped or escaped. An empty mask is a
// plain edit.
#include <QLineEdit>
#include <string>

#include "platform/ui/control.h"

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
// How a box's text meets the program's (platform/ui/qtstring.h): plain
// Latin-1; a value, whose escapes show as their characters; or a path, the
// file system's own bytes.
enum class TTextForm { Latin1, Escaped, Path };

// Qt's input mask for a mask of the library; empty for an empty mask.
QString QtInputMask(const std::string& editMask);
// Whether the mask keeps its literal characters in Text (its second field is
// not "0").
bool MaskSavesLiterals(const std::string& editMask);

class TCustomMaskEdit : public TControl<QLineEdit> {
public:
    explicit TCustomMaskEdit(QWidget* owner);
    std::string ClassName() const override { return "TCustomMaskEdit"; }

    std::string GetText() const;
    void SetText(const std::string& text);
    void SetTextForm(TTextForm form) { Form = form; }
    const std::string& GetEditMask() const { return EditMask; }
    void SetEditMask(const std::string& value);
    bool GetAutoSelect() const { return AutoSelect; }
    void SetAutoSelect(bool value) { AutoSelect = value; }
    TEditCharCase GetCharCase() const { return CharCase; }
    void SetCharCase(TEditCharCase value) { CharCase = value; }
    int GetMaxLength() const { return MaxLength; }
    void SetMaxLength(int value);
    bool GetModified() const { return isModified(); }
    void SetModified(bool value) { setModified(value); }
    // Kept for the forms that set it; characters are the program's 8-bit text.
    bool GetOEMConvert() const { return OEMConvert; }
    void SetOEMConvert(bool value) { OEMConvert = value; }
    void SetBorderStyle(TBorderStyle value) { setFrame(value == bsSingle); }
    TBorderStyle GetBorderStyle() const { return hasFrame() ? bsSingle : bsNone; }

    virtual void SelectAll() { selectAll(); }
    // Whether the user may change the text now.
    virtual bool EditCanModify() const { return !isReadOnly(); }

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    void KeyPress(char& key) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    std::string EditMask;
    bool AutoSelect = true;
    TEditCharCase CharCase = ecNormal;
    int MaxLength = 0;
    bool OEMConvert = false;
    TTextForm Form = TTextForm::Latin1;
};
