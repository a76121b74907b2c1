#include "platform/ui/form.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "platform/ui/application.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"

namespace {

POINT PointOf(const QSize& size) { return {size.width(), size.height()}; }

QSize SizeOf(const POINT& point)
{
    return {std::clamp<LONG>(point.x, 0, QWIDGETSIZE_MAX), std::clamp<LONG>(point.y, 0, QWIDGETSIZE_MAX)};
}

} // namespace

TCustomForm::TCustomForm(QWidget& self) : TComponent(nullptr), TWinControl(self) {}

void TCustomForm::FormLoaded()
{
    if (LoadedDone)
        return;
    LoadedDone = true;
    LoadedClassName = ClassName();
    std::vector<TComponent*> owned;
    for (int i = 0; i < GetComponentCount(); ++i)
        owned.push_back(GetComponent(i));
    BeginLoading();
    for (TComponent* component : owned)
        component->BeginLoading();
    for (TComponent* component : owned)
        component->Loaded();
    Loaded();
}

void TCustomForm::UpdateSizeLimits()
{
    if (IsWinControlDestroying() || InDestroyMessage())
        return;
    QWidget& form = Widget();
    // Limits the form's own code set since the last answer are its own.
    if (!LimitsKnown || form.minimumSize() != AppliedMin)
        OwnMin = form.minimumSize();
    if (!LimitsKnown || form.maximumSize() != AppliedMax)
        OwnMax = form.maximumSize();
    MINMAXINFO info;
    if (const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen())
        info.ptMaxSize = PointOf(screen->availableGeometry().size());
    info.ptMinTrackSize = PointOf(OwnMin);
    info.ptMaxTrackSize = PointOf(OwnMax);
    Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    AppliedMin = SizeOf(info.ptMinTrackSize);
    AppliedMax = SizeOf(info.ptMaxTrackSize).expandedTo(AppliedMin);
    LimitsKnown = true;
    form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form.setMinimumSize(AppliedMin);
    form.setMaximumSize(AppliedMax);
}

QWidget* TCustomForm::GetActiveControl() const { return Widget().focusWidget(); }

void TCustomForm::SetActiveControl(QWidget* control)
{
    if (control && Widget().isAncestorOf(control))
        control->setFocus(Qt::OtherFocusReason);
}

bool TCustomForm::IsDialog() const { return Widget().windowType() == Qt::Dialog; }

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

void TCustomForm::WindowProcChanged()
{
    if (HandleAllocated())
        UpdateSizeLimits();
}

void TCustomForm::FormBeforeShow()
{
    HandleNeeded();
    FormLoaded();
}

void TCustomForm::FormShown()
{
    UpdateSizeLimits();
    try {
        DoShow();
    } catch (...) {
        HandleException();
    }
}

void TCustomForm::FormDestroying()
{
    ComponentState |= csDestroying;
    try {
        DoDestroy();
    } catch (...) {
        HandleException();
    }
    DestroyWinControl();
    // The owned components go while the form is whole.
    DestroyComponents();
}
