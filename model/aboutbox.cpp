#include "model/aboutbox.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/stbase.h"
#include "foundation/stvinfo.h"
#include "model/projectpicture.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/qtstring.h"

std::string VersionWithoutBuild(const std::string& fileVersion)
{
    const std::size_t dot = fileVersion.rfind('.');
    return dot == std::string::npos ? std::string() : fileVersion.substr(0, dot);
}

TAboutBox::TAboutBox(QWidget* owner, const std::string& programFile)
    : QDialog(owner), Panel1(new QFrame(this)), ProgramIcon(new QLabel(Panel1)),
      ProductName(new QLabel("Product Version:", Panel1)), VerNo(new QLabel(Panel1)),
      Copyright(new QLabel("Korvex, a visual development environment for Java.", Panel1)),
      Comments(new QLabel("Flowcharts per method, a window designer and a debugger, in one place.", Panel1)),
      OKButton(new QPushButton("OK", this)), VerInfo(std::make_unique<TStVersionInfo>(nullptr))
{
    setObjectName("AboutBox");
    setWindowTitle("About");
    ProgramIcon->setPixmap(ProjectPicture("ABOUTPICTURE"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Copyright->setWordWrap(true);
    Comments->setWordWrap(true);
    OKButton->setDefault(true);
    QObject::connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });

    auto* version = new QHBoxLayout;
    version->addWidget(ProductName);
    version->addWidget(VerNo, 1);
    auto* panel = new QGridLayout(Panel1);
    panel->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
    panel->addLayout(version, 0, 1);
    panel->addWidget(Copyright, 2, 0, 1, 2);
    panel->addWidget(Comments, 3, 0, 1, 2);
    panel->setRowStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    resize(329, 274);
    MoveToScreenCenter(*this);

    if (!programFile.empty())
        VerInfo->SetFileName(programFile);
    try {
        VerNo->setText(ToQString(VersionWithoutBuild(VerInfo->GetFileVersion())));
    } catch (const EStVersionInfoError&) {
        // A file without a readable record has no version to show.
    }
}

TAboutBox::~TAboutBox() = default;
