#include "platform/ui/progressbar.h"

TProgressBar::TProgressBar(QWidget* owner) : TControl<QProgressBar>(owner)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}
