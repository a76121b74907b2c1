#include "editordialogs/aboutcomponent.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"

namespace {

QLabel* FixedLabel(const char* text, const char* family, int pixels, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet("color: black");
    return label;
}

} // namespace

TAboutComponent::TAboutComponent(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutComponent");
    setWindowTitle("About...");
    setFixedSize(345, 142);
    auto* layout = new QGridLayout(this);
    Label1 = FixedLabel("TSyntaxMemo", "Arial", 19, true, this);
    Label2 = new QLabel("The syntax highlighting editor control of Korvex", this);
    Label3 = new QLabel("For details contact:", this);
    Label4 = FixedLabel("the Korvex user manual (Help menu)", "Courier New", 13, false, this);
    VersionLabel = new QLabel("Version:", this);
    auto* ok = new QPushButton("OK", this);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(Label2, 1, 0, 1, 2);
    layout->addWidget(Label3, 2, 0, 1, 2);
    layout->addWidget(Label4, 3, 0, 1, 2);
    layout->addWidget(VersionLabel, 4, 0);
    layout->addWidget(ok, 4, 1, Qt::AlignRight);
}

void TAboutComponent::FormShow() { VersionLabel->setText(ToQString("Version: " + Version)); }

int TAboutComponent::Execute()
{
    FormShow();
    return ShowModal(*this);
}
