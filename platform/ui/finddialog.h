#pragma once
// The modeless Find and Replace dialogs: a find text (and replace text),
// match case, whole word, direction, and buttons that set the option flags
// and call OnFind or OnReplace. They stay open while the user edits.
#include <QDialog>

#include <functional>
#include <string>

#include "platform/ui/rect.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

enum TFindOption : unsigned {
    frDown = 0x1,
    frFindNext = 0x8,
    frMatchCase = 0x4,
    frWholeWord = 0x2,
    frReplace = 0x10,
    frReplaceAll = 0x20,
};
using TFindOptions = unsigned;

class TFindDialog : public QDialog {
public:
    explicit TFindDialog(QWidget* owner);

    TFindOptions GetOptions() const;
    void SetOptions(TFindOptions options);
    std::string GetFindText() const;
    void SetFindText(const std::string& text);
    // Shows the dialog without waiting for it.
    void Execute();
    void CloseDialog();
    // The dialog's top-left corner on the screen.
    TPoint GetPosition() const;

    // The buttons, for code that presses them.
    QPushButton* FindNextButton() const { return FFindNext; }
    QPushButton* CancelButton() const { return FCancel; }
    QLineEdit* FindEdit() const { return FFindEdit; }
    QCheckBox* MatchCaseBox() const { return FMatchCase; }
    QCheckBox* WholeWordBox() const { return FWholeWord; }
    QRadioButton* UpButton() const { return FUp; }
    QRadioButton* DownButton() const { return FDown; }

    std::function<void(TFindDialog& Sender)> OnFind;

protected:
    // The one action of each button: its flags set, the others cleared.
    void Press(TFindOptions action);
    virtual void Fire(TFindOptions action);
    class QGridLayout* FGrid = nullptr;
    class QVBoxLayout* FButtons = nullptr;

private:
    QLineEdit* FFindEdit = nullptr;
    QCheckBox* FMatchCase = nullptr;
    QCheckBox* FWholeWord = nullptr;
    QRadioButton* FUp = nullptr;
    QRadioButton* FDown = nullptr;
    QPushButton* FFindNext = nullptr;
    QPushButton* FCancel = nullptr;
    TFindOptions FActions = 0;
};

class TReplaceDialog : public TFindDialog {
public:
    explicit TReplaceDialog(QWidget* owner);

    std::string GetReplaceText() const;
    void SetReplaceText(const std::string& text);
    QLineEdit* ReplaceEdit() const { return FReplaceEdit; }
    QPushButton* ReplaceButton() const { return FReplace; }
    QPushButton* ReplaceAllButton() const { return FReplaceAll; }

    std::function<void(TReplaceDialog& Sender)> OnReplace;

protected:
    void Fire(TFindOptions action) override;

private:
    QLineEdit* FReplaceEdit = nullptr;
    QPushButton* FReplace = nullptr;
    QPushButton* FReplaceAll = nullptr;
};
