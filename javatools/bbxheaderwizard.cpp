#include "javatools/bbxheaderwizard.h"

#include <unistd.h>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "controls/tooledit.h"
#include "foundation/ststrl.h"
#include "foundation/zipmstr.h"
#include "javatools/jmfconv.h"
#include "javatools/jmftool.h"
#include "javatools/jmhparam.h"
#include "javatools/vdjavavm.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/vdoptions.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/tempfile.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/win/fixedpath.h"
#include "platform/ui/formposition.h"

namespace fs = std::filesystem;

namespace {

const char* const WizardCaption = "Create BHD File";
const char* const JavaFilter = "Java Files (*.java)|*.java|All files (*.*)|*.*";

TFilenameEdit* FileEdit(QWidget* owner, const char* name, const char* filter)
{
    auto* edit = new TFilenameEdit(owner);
    edit->setObjectName(name);
    edit->SetFilter(filter);
    return edit;
}

void AddLabelled(QVBoxLayout* layout, QWidget* owner, const char* caption, QWidget* control)
{
    layout->addWidget(new QLabel(caption, owner));
    layout->addWidget(control);
}

bool IsClassFile(const fs::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".class";
}

// Archive readers find a ZIP archive by its end record, within the last
// 22 bytes and the longest archive comment.
bool IsZipArchive(const std::string& path)
{
    constexpr std::streamoff EndRecordSize = 22;
    constexpr std::streamoff LongestComment = 65535;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size < EndRecordSize)
        return false;
    const std::streamoff start = std::max<std::streamoff>(0, size - EndRecordSize - LongestComment);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    in.seekg(start);
    if (!in.read(tail.data(), static_cast<std::streamsize>(tail.size())))
        return false;
    return tail.rfind(std::string("PK\x05\x06", 4), tail.size() - EndRecordSize) != std::string::npos;
}

// What keeps the path from taking the class as a package (the rest of a
// sentence that names it); empty when it can: a JAR archive, or nothing
// yet.
std::string PackageProblem(const std::string& package)
{
    std::error_code error;
    const fs::file_status status = fs::status(package, error);
    if (!fs::exists(status))
        return {};
    if (fs::is_directory(status))
        return " is a folder, not a JAR archive.";
    if (!fs::is_regular_file(status) || !IsZipArchive(package))
        return " is not a JAR archive.";
    return {};
}

} // namespace

TVDBBXHeaderWizard::TVDBBXHeaderWizard(QWidget* owner, bool pack)
    : QDialog(owner), JarFile(std::make_unique<TZipMaster>(nullptr)), Pack(pack)
{
    SetFormBorder(*this, TFormBorder::ToolWindow, true);
    setObjectName("VDBBXHeaderWizard");
    setWindowTitle(WizardCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakePage1());
    layout->addWidget(MakePage2());
    layout->addWidget(MakePage3());
    BitBtn1 = new QPushButton("&Cancel", this);
    NextBtn = new QPushButton("&Next >>", this);
    BackBtn = new QPushButton("<< &Back", this);
    BitBtn1->setObjectName("BitBtn1");
    NextBtn->setObjectName("NextBtn");
    BackBtn->setObjectName("BackBtn");
    NextBtn->setDefault(true);
    BackBtn->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BackBtn);
    buttons->addWidget(NextBtn);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { Guarded([this] { NextBtnClick(); }); });
    connect(BackBtn, &QPushButton::clicked, this, [this] { BackBtnClick(); });
    connect(MethodName, &QLineEdit::textChanged, this, [this] { MethodNameChange(); });
    connect(MethodDesc, &QLineEdit::textChanged, this, [this] { MethodDescChange(); });
    JarFile->SetAddCompLevel(9);
    JarFile->SetAddOptions({AddDirNames, AddRecurseDirs, AddFreshen, AddUpdate, AddZipTime, AddHiddenFiles});
    resize(460, 330);
    FormCreate();
}

// The reader goes first: it owns the unit it took from the converter.
TVDBBXHeaderWizard::~TVDBBXHeaderWizard()
{
    TakeBackWhatWasMade(false);
    Reader.reset();
    Converter.reset();
}

QWidget* TVDBBXHeaderWizard::MakePage1()
{
    Page1 = new QWidget(this);
    Page1->setObjectName("Page1");
    auto* layout = new QVBoxLayout(Page1);
    ClassFilename = FileEdit(Page1, "ClassFilename", "Java Class Files (*.class)|*.class|All files (*.*)|*.*");
    SourceFileName = FileEdit(Page1, "SourceFileName", JavaFilter);
    JavaPackage = FileEdit(Page1, "JavaPackage", JavaFilter);
    JavaPackage->SetDialogOptions(OpenOption(ofHideReadOnly) | OpenOption(ofNoChangeDir) |
                                  OpenOption(ofPathMustExist));
    UsePackage = new QCheckBox("Use path as &package name", Page1);
    UsePackage->setObjectName("UsePackage");
    UsePackage->setChecked(true);
    AddLabelled(layout, Page1, "Java Class File", ClassFilename);
    AddLabelled(layout, Page1, "Java Source File", SourceFileName);
    AddLabelled(layout, Page1, "Korvex Package", JavaPackage);
    layout->addWidget(UsePackage);
    layout->addStretch(1);
    return Page1;
}

QWidget* TVDBBXHeaderWizard::MakePage2()
{
    Page2 = new QWidget(this);
    Page2->setObjectName("Page2");
    auto* layout = new QVBoxLayout(Page2);
    MethodName = new QLineEdit(Page2);
    MethodName->setObjectName("MethodName");
    MethodDesc = new QLineEdit(Page2);
    MethodDesc->setObjectName("MethodDesc");
    ParamView = new QScrollArea(Page2);
    ParamView->setObjectName("ParamView");
    ParamView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ParamView->setWidget(new QWidget);
    ParamView->viewport()->installEventFilter(this);
    AddLabelled(layout, Page2, "Method Name:", MethodName);
    AddLabelled(layout, Page2, "Description:", MethodDesc);
    layout->addWidget(ParamView, 1);
    Page2->hide();
    return Page2;
}

QWidget* TVDBBXHeaderWizard::MakePage3()
{
    Page3 = new QWidget(this);
    Page3->setObjectName("Page3");
    auto* layout = new QVBoxLayout(Page3);
    auto* text = new QLabel("Your Blackbox header has now been sucessfully created, select the finish button below, "
                            "to save the blackbox information to the specified location.\n\n"
                            "Uncheck the Install Blackbox Now checkbox if you do not wish the blackbox to be added "
                            "to your blackbox manager immediately.",
                            Page3);
    text->setWordWrap(true);
    SaveFilename = FileEdit(Page3, "SaveFilename", "Korvex Blackboxes (*.cls)|*.cls|All files (*.*)|*.*");
    SaveFilename->SetDialogKind(dkSave);
    SaveFilename->SetDialogOptions(OpenOption(ofOverwritePrompt) | OpenOption(ofHideReadOnly));
    SaveFilename->OnAfterDialog = [this](TObject*, std::string& name, bool& action) {
        std::error_code error;
        AgreedOverwrite = action && fs::exists(name, error) ? name : std::string();
    };
    InstallNow = new QCheckBox("Install Blackbox Now", Page3);
    InstallNow->setObjectName("InstallNow");
    InstallNow->setChecked(true);
    layout->addWidget(text);
    AddLabelled(layout, Page3, "Save BHD File To:", SaveFilename);
    layout->addWidget(InstallNow);
    layout->addStretch(1);
    Page3->hide();
    return Page3;
}

void TVDBBXHeaderWizard::FormCreate()
{
    Step = 0;
    Converter = std::make_unique<TJMFConv>();
    // Quoted where it holds a blank, so that the edit gives it back whole.
    JavaPackage->SetFileName(ProposedPackagePath());
}

// An installed system cannot write its own folder: the package goes with
// the user's project, or into the folder that holds the user's projects.
std::string TVDBBXHeaderWizard::ProposedPackagePath()
{
    std::string folder;
    if (const TMosApplication* project = GetCurrentApp(); project && !project->GetProjectPath().empty())
        folder = project->GetProjectFolder();
    else if (const VDOptions* options = GetOptions(); options && !options->DefaultProjectPath.empty())
        folder = options->DefaultProjectPath;
    else
        folder = UserProjectsFolder();
    return AddBackSlashL(folder) + "MyBlackboxes.jar";
}

TMosUnit* TVDBBXHeaderWizard::GetUnit() const { return Reader ? Reader->GetUnit() : Converter->GetUnit(); }

void TVDBBXHeaderWizard::NextBtnClick()
{
    if (NextBtn->text() == "&Finish") {
        Finish();
        return;
    }
    if (Step == 0) {
        // A file that holds no class is refused before the package is
        // touched, saying why.
        if (const std::string problem = ClassFileProblem(ClassFilename->GetFileName()); !problem.empty()) {
            ShowError(problem);
            if (ClassFilename->isEnabled())
                ClassFilename->setFocus();
            return;
        }
        // A first page that is not left leaves nothing behind.
        try {
            if (Pack)
                PackClass();
            if (!ReadClassDescription()) {
                done(mrCancel);
                return;
            }
        } catch (...) {
            TakeBackWhatWasMade(true);
            throw;
        }
        Page1->hide();
        Page2->show();
        BackBtn->setEnabled(true);
        Step = 1;
        return;
    }
    if (Step == 1 && !MethodTextsFit())
        return;
    if (Step == 1 && !ShowMethod(true)) {
        Step = 2;
        NextBtn->setText("&Finish");
        Page2->hide();
        Page3->show();
    }
}

// The method's names and description go into the header as 8-bit text: one
// beyond it is refused on the page where it was typed.
bool TVDBBXHeaderWizard::MethodTextsFit() const
{
    std::vector<QLineEdit*> names{MethodName};
    names.insert(names.end(), ParamFields.begin(), ParamFields.end());
    return TypedTextsFit(names, "name") && TypedTextsFit({MethodDesc}, "description");
}

// A header that was not written keeps the wizard open on its last page,
// with what is missing or wrong said.
void TVDBBXHeaderWizard::Finish()
{
    const std::string path = SaveFilename->GetFileName();
    if (path.empty()) {
        ShowError("Enter the file to save the blackbox header to in \"Save BHD File To:\".");
        SaveFilename->setFocus();
        return;
    }
    if (!MayWrite(path)) {
        SaveFilename->setFocus();
        return;
    }
    try {
        GetUnit()->SaveToFile(path);
    } catch (const std::exception& e) {
        ShowError(e.what());
        SaveFilename->setFocus();
        return;
    }
    SavedPath = path;
    Made.Keep();
    done(InstallNow->isChecked() ? mrOk : mrCancel);
}

void TVDBBXHeaderWizard::done(int result)
{
    TakeBackWhatWasMade(true);
    QDialog::done(result);
}

// The package goes back to what it was, or away when the wizard made it,
// and so does the class description beside the class file.
void TVDBBXHeaderWizard::TakeBackWhatWasMade(bool tell)
{
    if (Made.Empty())
        return;
    const std::vector<std::string> left = Made.TakeBack();
    if (PlacedPackage) {
        PlacedPackage = false;
        if (VDJavaVM* machine = GetJavaVM())
            machine->UpdateClassPath();
    }
    if (left.empty() || !tell)
        return;
    std::string text = "What the wizard made could not all be taken back:";
    for (const std::string& name : left)
        text += "\n" + name;
    ShowError(text);
}

// As a save dialog does: what is already at the name is replaced only when
// the user agrees. A folder there is left to the save's own error.
bool TVDBBXHeaderWizard::MayWrite(const std::string& path) const
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)) || fs::is_directory(fs::status(path, error)))
        return true;
    if (path == AgreedOverwrite)
        return true;
    return AskYesNo(path + " already exists.\nDo you want to replace it?") == mrYes;
}

void TVDBBXHeaderWizard::BackBtnClick()
{
    if (Step != 1 || !ShowMethod(false))
        BackBtn->setEnabled(false);
}

void TVDBBXHeaderWizard::MethodNameChange()
{
    if (Shown)
        Shown->SetCaption(FromQString(MethodName->text()));
}

void TVDBBXHeaderWizard::MethodDescChange()
{
    if (Shown)
        Shown->SetThirdText(FromQString(MethodDesc->text()));
}

// The class and its inner and anonymous classes go into the package
// archive, named from the folder above the package folders (their file
// names alone without "Use path as package name"). A path that names
// anything but a JAR archive or nothing is refused before anything is made.
void TVDBBXHeaderWizard::PackClass()
{
    std::string package = JavaPackage->GetFileName();
    std::error_code unresolved;
    if (!package.empty())
        package = fs::absolute(package, unresolved).string();
    if (const std::string problem = PackageProblem(package); !problem.empty())
        throw Exception("The package " + package + problem);
    Made.Record(package, true);
    const TFileChanges::TClaimAtEnd claim(Made);
    std::error_code missing;
    if (!fs::exists(package, missing)) {
        // The proposed folder of the user's projects may not be made yet.
        std::error_code made;
        fs::create_directories(fs::path(package).parent_path(), made);
        // A dangling link at the name is replaced, never followed.
        if (!PlaceCopy(InstallationDirectory() + "/EmptyZip.jar", package))
            throw Exception("Cannot create the package " + package + ": " + std::generic_category().message(errno));
        PlacedPackage = true;
        if (VDJavaVM* machine = GetJavaVM())
            machine->UpdateClassPath();
    }
    if (!UsePackage->isChecked())
        JarFile->SetAddOptions(JarFile->GetAddOptions().Exclude(AddDirNames));
    JarFile->SetZipFilename(package);
    JarFile->GetFSpecArgs()->Clear();

    const fs::path classFile = fs::absolute(ClassFilename->GetFileName()).lexically_normal();
    const fs::path folder = classFile.parent_path();
    const fs::path root = UsePackage->isChecked() ? fs::path(ClassPackageRoot(classFile.string())) : folder;
    const std::string stem = classFile.stem().string();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (IsClassFile(entry.path()) && name.rfind(stem, 0) == 0 && name.find('$') != std::string::npos)
            JarFile->GetFSpecArgs()->Add(entry.path().lexically_relative(root).string());
    }
    JarFile->GetFSpecArgs()->Add(classFile.lexically_relative(root).string());
    if (::chdir(root.c_str()) != 0)
        throw Exception("Cannot open the folder " + root.string());
    JarFile->Add();
}

bool TVDBBXHeaderWizard::ReadClassDescription()
{
    const std::string classFile = ClassFilename->GetFileName();
    Made.Record(ForceExtensionL(classFile, "jmf"), true);
    bool described = false;
    {
        const TFileChanges::TClaimAtEnd claim(Made);
        described = RunClassDescriptionTool(classFile, UsePackage->isChecked());
    }
    if (!described)
        return false;
    Reader.reset();
    MethodPosition = 0;
    try {
        Converter->Read(ForceExtensionL(classFile, "jmf"));
    } catch (const EJMFError& e) {
        ShowException(e);
        return false;
    }
    if (!Converter->GetUnit())
        return false;
    std::string title = WizardCaption;
    title.append(": ").append(Converter->GetClassName());
    setWindowTitle(ToQString(title));
    if (const std::string source = SourceFileName->GetFileName(); !source.empty()) {
        std::unique_ptr<TMosUnit> unit = Converter->ReleaseUnit();
        Reader = std::make_unique<JMHParam>(source, unit, Converter->GetJavaTypes());
        Reader->Parse();
    }
    ShowMethod(true);
    return true;
}

bool TVDBBXHeaderWizard::ShowMethod(bool forward)
{
    const auto& procedures = GetUnit()->GetProcedures();
    const int shownIndex = MethodPosition - 1;
    const int next = forward ? shownIndex + 1 : shownIndex - 1;
    if (next < 0 || next >= static_cast<int>(procedures.size()))
        return false;
    MethodPosition = next + 1;
    Display(procedures[static_cast<std::size_t>(next)]);
    return true;
}

void TVDBBXHeaderWizard::Display(TMosProcedure* procedure)
{
    Shown = nullptr;
    MethodName->setText(ToQString(procedure->GetCaption()));
    MethodDesc->setText(ToQString(procedure->GetThirdText()));
    Shown = procedure;

    for (QLineEdit* field : ParamFields)
        delete field;
    ParamFields.clear();
    QWidget* content = ParamView->widget();
    const auto parameters = procedure->GetLocals()->FilterByScope(scParameter);
    int k = 0;
    for (const auto& [id, symbol] : parameters->GetSymbolList()) {
        auto* field = new QLineEdit(ToQString(symbol->GetCaption()), content);
        field->show();
        TSymbol* tied = symbol;
        connect(field, &QLineEdit::textChanged, this,
                [tied](const QString& text) { tied->SetCaption(FromQString(text)); });
        ParamFields.push_back(field);
        ++k;
    }
    LayOutParameterFields();
}

// The fields take the scroll box's client width as it is now; a page that
// was not yet shown has no laid-out width, so they follow its resizes.
void TVDBBXHeaderWizard::LayOutParameterFields()
{
    const int width = ParamView->viewport()->width();
    int k = 0;
    for (QLineEdit* field : ParamFields)
        field->setGeometry(25, 15 + 40 * k++, width - 50, 25);
    ParamView->widget()->resize(width, 15 + 40 * k);
}

bool TVDBBXHeaderWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == ParamView->viewport())
        LayOutParameterFields();
    return QDialog::eventFilter(watched, event);
}
