#pragma once
// The two-step wizard that captures one editor command's key pair, and the
// key-capture field it uses: a read-only edit that shows the last key
// combination pressed in it as shortcut text.
#include <QDialog>
#include <QLineEdit>
#include <string>

#include "platform/ui/control.h"
#include "platform/win/virtualkeys.h"

class QLabel;
class QPushButton;
class QStackedWidget;

// Takes every key, also those Qt would use to move the focus, to close the
// dialog or as a shortcut: Tab, Shift+Tab, Return, Escape, the cursor keys.
class TSM_HotKey : public TControl<QLineEdit> {
public:
    explicit TSM_HotKey(QWidget* owner);
    std::string ClassName() const override { return "TSM_HotKey"; }

    TShortCut GetShortCut() const { return Value; }
    // Shows the value's text; 0 shows as empty.
    void SetShortCut(TShortCut value);
    void UpdateDisplay();

    TNotifyEvent OnChange;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TShortCut Value = 0;
};

enum TKeyPairStyle { kpeEDIT, kpeADD };

class TKeyAssignDialog : public QDialog {
public:
    explicit TKeyAssignDialog(QWidget* parent = nullptr);

    // True when finished; both keys are read back from the fields' texts
    // whatever the result.
    bool Execute(TShortCut& key1, TShortCut& key2, const std::string& commandName, const std::string& step1Text,
                 const std::string& step2Text, TKeyPairStyle style);

    // The show handler: the fields take the style's keys.
    void FormShow();
    void NextClick();
    void BackClick();
    void ClearKey1Click();
    void ClearKey2Click();
    int GetStep() const { return Step; }

    TSM_HotKey* Key1 = nullptr;
    TSM_HotKey* Key2 = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* ClearKey1Button = nullptr;
    QPushButton* ClearKey2Button = nullptr;
    QLabel* Step1Label = nullptr;
    QLabel* Step2Label = nullptr;
    QLabel* Step1InfoLabel = nullptr;
    QLabel* Step2InfoLabel = nullptr;

private:
    void UpdateButtons();
    void GoToStep(int step);

    QStackedWidget* WizardPanel = nullptr;
    TKeyPairStyle Style = kpeADD;
    TShortCut FirstKey = 0;
    TShortCut SecondKey = 0;
    int Step = 1;
};
