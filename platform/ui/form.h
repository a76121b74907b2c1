#pragma once
// A form: a top-level widget that owns non-visual components (TComponent),
// with a window procedure of its own (TWinControl) and the events OnShow,
// OnCloseQuery and OnDestroy.
//
// Forms are built in code, so no form reader calls Loaded: the form calls
// it on each component it owns (and then on itself), with the loading state
// set meanwhile, just before it is first shown (or when FormLoaded is
// called earlier). The constructor cannot, as the derived form's parts do
// not exist yet.
//
// Size limits: when shown, when its window procedure changes and when asked
// (UpdateSizeLimits), the form sends WM_GETMINMAXINFO through its procedure
// with a record holding its own limits and applies the answer's minimum and
// maximum tracking sizes. Maximized size and position have no counterpart.
#include <QCloseEvent>
#include <QShowEvent>
#include <QSize>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/rtl/component.h"
#include "platform/ui/control.h"
#include "platform/ui/wincontrol.h"

using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

class TCustomForm : public TComponent, public TWinControl {
public:
    explicit TCustomForm(QWidget& self);

    // The derived form's name, as it was when loaded: its own override is
    // gone while the form is destroyed, when its settings are saved.
    std::string ClassName() const override { return LoadedClassName.empty() ? "TCustomForm" : LoadedClassName; }
    QWidget& Widget() const { return WinControlWidget(); }
    bool IsWinControlDesigning() const override { return IsDesigning(); }

    // Loaded on each owned component, then on the form; once.
    void FormLoaded();
    bool IsFormLoaded() const { return LoadedDone; }
    void UpdateSizeLimits();

    // The control that has (or gets) the focus when the form is active.
    QWidget* GetActiveControl() const;
    void SetActiveControl(QWidget* control);
    // The dialog border style: the window type Qt::Dialog.
    bool IsDialog() const;

    // OnCloseQuery's answer (true without one).
    virtual bool CloseQuery();

    TNotifyEvent OnShow;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;

protected:
    virtual void DoShow();
    virtual void DoDestroy();
    void WindowProcChanged() override;

    // The steps of the widget's life, called by TForm.
    void FormBeforeShow();
    void FormShown();
    void FormDestroying();

private:
    bool LoadedDone = false;
    std::string LoadedClassName;
    bool LimitsKnown = false;
    QSize OwnMin, OwnMax, AppliedMin, AppliedMax;
};

template <class QtBase = QWidget>
class TForm : public QtBase, public TCustomForm {
public:
    explicit TForm(QWidget* parent = nullptr) : QtBase(parent), TCustomForm(static_cast<QWidget&>(*this)) {}
    ~TForm() override { FormDestroying(); }

    void setVisible(bool visible) override
    {
        if (visible && !QWidget::isVisible())
            FormBeforeShow();
        QtBase::setVisible(visible);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QtBase::showEvent(e);
        if (!e->spontaneous())
            FormShown();
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (!CloseQuery()) {
            e->ignore();
            return;
        }
        QtBase::closeEvent(e);
    }
};
