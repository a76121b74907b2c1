#pragma once
// The class library's progress bar over QProgressBar. Its range and value
// are published properties (Q_PROPERTY), so code that knows only the
// property names can drive it.
#include <QProgressBar>

#include "platform/ui/control.h"

class TProgressBar : public TControl<QProgressBar> {
    Q_OBJECT
    Q_PROPERTY(int Max READ GetMax WRITE SetMax)
    Q_PROPERTY(int Min READ GetMin WRITE SetMin)
    Q_PROPERTY(int Position READ GetPosition WRITE SetPosition)

public:
    explicit TProgressBar(QWidget* owner);

    int GetMax() const { return maximum(); }
    void SetMax(int value) { setMaximum(value); }
    int GetMin() const { return minimum(); }
    void SetMin(int value) { setMinimum(value); }
    int GetPosition() const { return value(); }
    void SetPosition(int value) { setValue(value); }
};
