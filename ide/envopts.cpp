#include "ide/envopts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/tooledit.h"
#include "model/vdoptions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/radiogroup.h"

namespace {

TDirectoryEdit* DirectoryEdit(QWidget* owner, const char* name)
{
    auto* edit = new TDirectoryEdit(owner);
    edit->SetName(name);
    return edit;
}

TRadioGroup* RadioGroup(QWidget* owner, const char* name, const char* caption, const std::vector<std::string>& items)
{
    auto* group = new TRadioGroup(owner);
    group->SetName(name);
    group->SetCaption(caption);
    group->SetItems(items);
    return group;
}

QLineEdit* FixedEdit(QWidget* owner, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, owner);
    edit->setObjectName(name);
    edit->setEnabled(false);
    return edit;
}

QGroupBox* Group(QWidget* owner, const char* caption, std::initializer_list<QWidget*> controls)
{
    auto* box = new QGroupBox(caption, owner);
    auto* layout = new QVBoxLayout(box);
    for (QWidget* w : controls)
        layout->addWidget(w);
    return box;
}

QGroupBox* LabelledGroup(QWidget* owner, const char* caption,
                         std::initializer_list<std::pair<const char*, QWidget*>> rows)
{
    auto* box = new QGroupBox(caption, owner);
    auto* layout = new QFormLayout(box);
    for (const auto& [label, w] : rows)
        layout->addRow(label, w);
    return box;
}

} // namespace

TEnvOpts::TEnvOpts(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      PageControl1(new QTabWidget(this)), ClassPath(DirectoryEdit(this, "ClassPath")),
      ProjectPath(DirectoryEdit(this, "ProjectPath")), ShowStartup(new QCheckBox("Show &Startup Menu", this)),
      AllowLayoutManagers(new QCheckBox("Allow &Layout Managers in Property List", this)),
      PromptForSave(new QCheckBox("&Prompt for Save on Korvex exit", this)),
      LookAndFeel(RadioGroup(this, "LookAndFeel", "Look And Feel",
                             {"Default Java Look and Feel", "MS Windows Look and Feel", "Motif Look and Feel"})),
      Debugging(RadioGroup(this, "Debugging", "Debugging", {"Enable Debugging", "Disable Debugging"})),
      Optimize(new QCheckBox("Optimize Compiled code for Speed", this)),
      ShowWarn(new QCheckBox("Show Compiler Warnings", this)), ClassTarget(DirectoryEdit(this, "ClassTarget")),
      Encoding(FixedEdit(this, "Encoding", "English")), VMVersion(FixedEdit(this, "VMVersion", "1.2")),
      OKBtn(new QPushButton("&OK", this)), CancelBtn(new QPushButton("&Cancel", this))
{
    SetFormBorder(*this, TFormBorder::Dialog, false);
    setObjectName("EnvOpts");
    setWindowTitle("Advanced Properties");
    PromptForSave->setChecked(true);
    OKBtn->setDefault(true);

    auto* defaults = new QWidget;
    auto* defaultsLayout = new QVBoxLayout(defaults);
    defaultsLayout->addWidget(
        LabelledGroup(defaults, "Directories", {{"Blackboxes Path", ClassPath}, {"Default Project Path", ProjectPath}}));
    defaultsLayout->addWidget(Group(defaults, "General Options", {ShowStartup, AllowLayoutManagers, PromptForSave}));
    defaultsLayout->addWidget(LookAndFeel);
    PageControl1->addTab(defaults, "Default Options");

    auto* compiler = new QWidget;
    auto* compilerLayout = new QVBoxLayout(compiler);
    compilerLayout->addWidget(Debugging);
    compilerLayout->addWidget(Group(compiler, "Optimizations", {Optimize, ShowWarn}));
    compilerLayout->addWidget(LabelledGroup(compiler, "Directories", {{"Class Output Directory", ClassTarget}}));
    compilerLayout->addWidget(LabelledGroup(compiler, "System Options",
                                            {{"Language Encoding", Encoding}, {"Java VM Target Version", VMVersion}}));
    PageControl1->addTab(compiler, "Compiler Options");

    auto* buttons = OkCancelRow(*this, *OKBtn, *CancelBtn, [this] { OKBtnClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    resize(462, 291);
    MoveToScreenCenter(*this);

    const VDOptions& options = *GetOptions();
    ClassPath->SetText(options.ClassPath);
    ProjectPath->SetText(options.DefaultProjectPath);
    ShowStartup->setChecked(options.ShowStartupScreen);
    AllowLayoutManagers->setChecked(options.ShowLayoutManagerProperty);
    LookAndFeel->SetItemIndex(options.LookAndFeel);
    Debugging->SetItemIndex(options.UseDebugger ? 0 : 1);
    Optimize->setChecked(options.OptimizationOn);
    ShowWarn->setChecked(options.ShowCompilerWarnings);
    ClassTarget->SetText(options.TargetDir);
    VMVersion->setText(ToQString(GetVMTargetVersion()));
}

void TEnvOpts::OKBtnClick()
{
    VDOptions& options = *GetOptions();
    options.ClassPath = ClassPath->GetDirName();
    options.DefaultProjectPath = ProjectPath->GetDirName();
    options.ShowStartupScreen = ShowStartup->isChecked();
    options.ShowLayoutManagerProperty = AllowLayoutManagers->isChecked();
    options.LookAndFeel = LookAndFeel->GetItemIndex();
    options.UseDebugger = Debugging->GetItemIndex() == 0;
    options.OptimizationOn = Optimize->isChecked();
    options.ShowCompilerWarnings = ShowWarn->isChecked();
    options.TargetDir = ClassTarget->GetDirName();
    done(mrOk);
}
