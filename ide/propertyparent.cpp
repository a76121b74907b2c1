#include "ide/propertyparent.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"

TPropertyParent::TPropertyParent(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      Registration("TPropertyParent", "",
                   [this](UINT msg, WPARAM wParam, LPARAM lParam) { return Dispatch(msg, wParam, lParam); }, this)
{
    setObjectName("PropertyParent");
    resize(233, 62);
    MoveToScreenCenter(*this);
}

LRESULT TPropertyParent::Dispatch(UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_CLOSEPROPERTYEDITOR)
        done(lParam != 0 ? mrOk : mrCancel);
    return 0;
}

void TPropertyParent::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (QWidget* hosted = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        hosted->showNormal();
}
