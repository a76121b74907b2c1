#include "model/iconview.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/dialogs.h"

TfrmIconView::TfrmIconView(QWidget* owner)
    : QDialog(owner), Image1(new QLabel(this)), CloseBtn(new QPushButton("Close", this))
{
    setObjectName("frmIconView");
    setWindowTitle("IconView");
    Image1->setAlignment(Qt::AlignCenter);
    QObject::connect(CloseBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 1);
    layout->addWidget(CloseBtn, 0, Qt::AlignHCenter);
}
