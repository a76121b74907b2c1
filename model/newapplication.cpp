#include "model/newapplication.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/rxspinedit.h"
#include "model/identifiers.h"
#include "model/projectpicture.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/qtstring.h"

namespace {

bool NewApplicationMayClose = false;

QLabel* Overlay(QLabel* picture, const char* resource, int top)
{
    auto* overlay = new QLabel(picture);
    overlay->setPixmap(ProjectPicture(resource));
    overlay->setGeometry(4, top, 145, 10);
    return overlay;
}

} // namespace

bool TfrmNewApplication::MayClose()
{
    return NewApplicationMayClose;
}

TfrmNewApplication::TfrmNewApplication(QWidget* owner)
    : QDialog(owner, Qt::Tool), edApplicationName(new QLineEdit(this)), edTitle(new QLineEdit(this)),
      imgWindow(new QLabel(this)), imgMainMenu(Overlay(imgWindow, "NEWAPPMENU", 13)),
      imgStatusBar(Overlay(imgWindow, "NEWAPPSTATUS", 100)), cbMainMenu(new QCheckBox("Main Menu", this)),
      cbStatusBar(new QCheckBox("Status Bar", this)), cbPos(new QComboBox(this)),
      edWidth(NewSizeEdit(this, "edWidth", 380)), edHeight(NewSizeEdit(this, "edHeight", 240)),
      lblTop(new QLabel("Top", this)), lblLeft(new QLabel("Left", this)), edTop(NewSizeEdit(this, "edTop", 0)),
      edLeft(NewSizeEdit(this, "edLeft", 0)), BitBtn1(new QPushButton("OK", this)),
      BitBtn2(new QPushButton("Cancel", this))
{
    SetFormBorder(*this, TFormBorder::ToolWindow, true);
    setObjectName("frmNewApplication");
    setWindowTitle("New Application");
    edApplicationName->setObjectName("edApplicationName");
    edTitle->setObjectName("edTitle");
    imgWindow->setPixmap(ProjectPicture("NEWAPPWINDOW"));
    imgWindow->setFixedSize(153, 113);
    cbMainMenu->setChecked(true);
    cbStatusBar->setChecked(true);
    cbPos->addItems({"Centered", "Top Left", "Top Right", "Bottom Left", "Bottom Right", "User Defined"});
    cbPos->setCurrentIndex(0);
    for (QWidget* w : {static_cast<QWidget*>(lblTop), static_cast<QWidget*>(lblLeft),
                       static_cast<QWidget*>(edTop), static_cast<QWidget*>(edLeft)}) {
        w->setEnabled(false);
        w->setVisible(false);
    }
    BitBtn1->setDefault(true);
    OpenDialog1 = {"Select Application Icon", "Icon Files|*.ico|All Files|*.*", "", "ico"};

    QObject::connect(cbMainMenu, &QCheckBox::clicked, this, [this] { cbMainMenuClick(); });
    QObject::connect(cbStatusBar, &QCheckBox::clicked, this, [this] { cbStatusBarClick(); });
    QObject::connect(cbPos, &QComboBox::currentIndexChanged, this, [this] { cbPosChange(); });
    QObject::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    QObject::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    auto* nameBox = new QGroupBox("Application Name", this);
    (new QVBoxLayout(nameBox))->addWidget(edApplicationName);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Title", this), 0, 0);
    fields->addWidget(edTitle, 0, 1, 1, 3);
    fields->addWidget(cbMainMenu, 1, 0, 1, 2);
    fields->addWidget(cbStatusBar, 1, 2, 1, 2);
    fields->addWidget(new QLabel("Position", this), 2, 0);
    fields->addWidget(cbPos, 2, 1, 1, 3);
    fields->addWidget(new QLabel("Width", this), 3, 0);
    fields->addWidget(edWidth, 3, 1);
    fields->addWidget(new QLabel("Height", this), 3, 2);
    fields->addWidget(edHeight, 3, 3);
    fields->addWidget(lblTop, 4, 0);
    fields->addWidget(edTop, 4, 1);
    fields->addWidget(lblLeft, 4, 2);
    fields->addWidget(edLeft, 4, 3);
    auto* styleBox = new QGroupBox("Main Window Style", this);
    auto* style = new QHBoxLayout(styleBox);
    style->addWidget(imgWindow, 0, Qt::AlignTop);
    style->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameBox);
    layout->addWidget(styleBox);
    layout->addLayout(buttons);
    resize(472, 248);
    MoveToScreenCenter(*this);
}

void TfrmNewApplication::cbMainMenuClick()
{
    imgMainMenu->setVisible(cbMainMenu->isChecked());
}

void TfrmNewApplication::cbStatusBarClick()
{
    imgStatusBar->setVisible(cbStatusBar->isChecked());
}

void TfrmNewApplication::cbPosChange()
{
    const bool userDefined = cbPos->currentText() == "User Defined";
    if (!userDefined && !edTop->isEnabled())
        return;
    for (QWidget* w : {static_cast<QWidget*>(lblTop), static_cast<QWidget*>(lblLeft),
                       static_cast<QWidget*>(edTop), static_cast<QWidget*>(edLeft)}) {
        w->setEnabled(userDefined);
        w->setVisible(userDefined);
    }
}

void TfrmNewApplication::BitBtn1Click()
{
    // The project is made under the trimmed name (blanks alone make none).
    const std::string name = Trim(FromQString(edApplicationName->text()));
    std::string refusal = BeyondLatin1Refusal(edApplicationName->text());
    if (refusal.empty() && NameIsNew && !name.empty())
        refusal = ProgramNameRefusal("application", name);
    const std::string titleRefusal = BeyondLatin1Refusal(edTitle->text(), "title");
    if (name.empty()) {
        ShowError("You must enter a Project Name");
        NewApplicationMayClose = false;
    } else if (!refusal.empty()) {
        ShowError(refusal);
        NewApplicationMayClose = false;
        edApplicationName->setFocus();
    } else if (!titleRefusal.empty()) {
        ShowError(titleRefusal);
        NewApplicationMayClose = false;
        edTitle->setFocus();
    } else {
        NewApplicationMayClose = true;
    }
    done(mrOk);
}

void TfrmNewApplication::BitBtn2Click()
{
    NewApplicationMayClose = true;
    done(mrCancel);
}

void TfrmNewApplication::done(int result)
{
    if (!NewApplicationMayClose)
        return;
    QDialog::done(result);
}

void TfrmNewApplication::reject()
{
    BitBtn2Click();
}

void TfrmNewApplication::closeEvent(QCloseEvent* e)
{
    if (!NewApplicationMayClose) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
