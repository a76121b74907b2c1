#include "javatools/componentwizards.h"

#include <unistd.h>

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "controls/rxchecklistbox.h"
#include "foundation/ststrl.h"
#include "foundation/zipmstr.h"
#include "javatools/jartool.h"
#include "javatools/jmftool.h"
#include "model/userfolders.h"
#include "model/vdoptions.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/tempfile.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/win/fixedpath.h"
#include "platform/win/pathcase.h"
#include "platform/ui/formposition.h"

namespace fs = std::filesystem;

namespace {

// The name a file is stored under: its path below the root, as a class's
// files sit under their package folders.
std::string StoredName(const fs::path& file, const fs::path& root)
{
    const fs::path relative = fs::absolute(file).lexically_normal().lexically_relative(root);
    return relative.empty() ? fs::absolute(file).string() : relative.string();
}

// Puts the current directory back when left.
class TDirectoryScope {
public:
    explicit TDirectoryScope(const fs::path& folder)
    {
        Saved = fs::current_path(Error);
        fs::current_path(folder, Error);
        if (Error)
            throw Exception("Cannot open the folder " + folder.string() + ": " + Error.message());
    }
    ~TDirectoryScope()
    {
        if (!Saved.empty())
            fs::current_path(Saved, Error);
    }
    TDirectoryScope(const TDirectoryScope&) = delete;
    TDirectoryScope& operator=(const TDirectoryScope&) = delete;

private:
    fs::path Saved;
    std::error_code Error;
};

QToolButton* SelectButton(QWidget* owner, const char* name)
{
    auto* button = new QToolButton(owner);
    button->setObjectName(name);
    button->setText("...");
    return button;
}

QLineEdit* Edit(QWidget* owner, const char* name)
{
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(name);
    return edit;
}

// The installation's folder is only read: the user's packages go into the
// user's own classes folder, which is on the class path beside it.
std::string ClassesFolder() { return UserClassesFolder(); }

} // namespace

std::string ComponentClassName(const std::string& classFile)
{
    const fs::path file = fs::absolute(classFile).lexically_normal();
    std::string name = file.lexically_relative(ClassPackageRoot(file.string())).generic_string();
    std::replace(name.begin(), name.end(), '/', '.');
    if (const std::size_t at = name.find(".class"); at != std::string::npos)
        name.erase(at, 6);
    return name;
}

// Add Design Component -------------------------------------------------------

TfrmAddCompWizard::TfrmAddCompWizard(QWidget* owner)
    : QDialog(owner), ZipFile(std::make_unique<TZipMaster>(nullptr)), Tabs(std::make_unique<TStringList>())
{
    setObjectName("frmAddCompWizard");
    setWindowTitle("Add Design Component");
    auto* grid = new QGridLayout;
    const auto row = [this, grid](int at, const char* caption, QWidget* control, QToolButton* button) {
        grid->addWidget(new QLabel(caption, this), at, 0);
        grid->addWidget(control, at, 1);
        if (button)
            grid->addWidget(button, at, 2);
    };
    CompName = Edit(this, "CompName");
    SelectComponent = SelectButton(this, "SelectComponent");
    CompIcon = Edit(this, "CompIcon");
    SelectIcon = SelectButton(this, "SelectIcon");
    CompDesc = Edit(this, "CompDesc");
    ePackageName = Edit(this, "ePackageName");
    SelectPackage = SelectButton(this, "SelectPackage");
    PalleteTabs = new QComboBox(this);
    PalleteTabs->setObjectName("PalleteTabs");
    PalleteTabs->setEditable(true);
    PalleteTabs->setEditText("Samples");
    row(0, "Component Name", CompName, SelectComponent);
    row(1, "Icon", CompIcon, SelectIcon);
    row(2, "Description", CompDesc, nullptr);
    row(3, "Package Name:", ePackageName, SelectPackage);
    row(4, "Component Tab", PalleteTabs, nullptr);

    CancelBtn = new QPushButton("&Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    OKBtn = new QPushButton("&OK", this);
    OKBtn->setObjectName("OKBtn");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    OKBtn->setDefault(true);
    layout->addLayout(OkCancelRow(*this, *OKBtn, *CancelBtn, [this] { OKBtnClick(); }));

    OpenClass.SetTitle("Select Java Class for Component");
    OpenClass.SetFilter("Java Class Files (*.class)|*.class|Java Package Files (*.jar, *.zip)|*.jar;*.zip");
    OpenClass.SetOptions(OpenOption(ofHideReadOnly) | OpenOption(ofPathMustExist) | OpenOption(ofFileMustExist));
    OpenIcon.SetTitle("Select Icon File");
    OpenIcon.SetFilter("All (*.gif;*.jpg;*.jpeg)|*.gif;*.jpg;*.jpeg|CompuServe GIF Image (*.gif)|*.gif|"
                       "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg");
    OpenPackage.SetTitle("Select pacakge for component");
    OpenPackage.SetDefaultExt("JAR");
    OpenPackage.SetFilter("JAR Files (*.jar)|*.jar|ZIP Files (*.zip)|*.zip");
    OpenPackage.SetOptions(OpenOption(ofHideReadOnly) | OpenOption(ofNoChangeDir) | OpenOption(ofCreatePrompt));
    ZipFile->SetAddCompLevel(9);
    ZipFile->SetAddOptions({AddDirNames, AddRecurseDirs, AddFreshen, AddUpdate, AddZipTime, AddHiddenFiles});

    connect(SelectComponent, &QToolButton::clicked, this, [this] { Select(OpenClass, CompName); });
    connect(SelectIcon, &QToolButton::clicked, this, [this] { Select(OpenIcon, CompIcon); });
    connect(SelectPackage, &QToolButton::clicked, this, [this] { Select(OpenPackage, ePackageName); });
    resize(440, 230);
    FormCreate();
}

TfrmAddCompWizard::~TfrmAddCompWizard() = default;

void TfrmAddCompWizard::FormCreate()
{
    Options = GetOptions();
    const std::string classes = ClassesFolder();
    OpenPackage.SetInitialDir(classes);
    ePackageName->setText(ToQString(classes + "/MyComponents.jar"));
}

void TfrmAddCompWizard::SetPaletteTabs(const TStrings* tabs)
{
    if (!tabs)
        return;
    const QString text = PalleteTabs->currentText();
    for (int i = 0; i < tabs->GetCount(); ++i) {
        Tabs->Add(tabs->Get(i));
        PalleteTabs->addItem(ToQString(tabs->Get(i)));
    }
    PalleteTabs->setEditText(text);
}

void TfrmAddCompWizard::Select(TOpenDialog& dialog, QLineEdit* edit)
{
    if (dialog.Execute(this))
        edit->setText(PathToQString(dialog.GetFileName()));
}

void TfrmAddCompWizard::OKBtnClick()
{
    // The palette's tab and the description stay 8-bit text.
    if (PalleteTabs->lineEdit() && !TypedTextsFit({PalleteTabs->lineEdit()}, "name"))
        return;
    if (!TypedTextsFit({CompDesc}, "description"))
        return;
    try {
        PackComponent();
    } catch (const Exception& e) {
        ShowMessage(e.GetMessage());
        return;
    } catch (const std::exception& e) {
        ShowMessage(e.what());
        return;
    }
    done(mrOk);
}

void TfrmAddCompWizard::PackComponent()
{
    // Refused before the package is touched: the header wizard that
    // follows could not describe it.
    const std::string typed = PathFromQString(CompName->text());
    if (typed.empty())
        throw Exception("Name the component's Java class file under \"Component Name\".");
    const fs::path classFile = fs::absolute(typed).lexically_normal();
    if (const std::string problem = ClassFileProblem(classFile.string()); !problem.empty())
        throw Exception(problem);
    std::error_code missing;
    const std::string icon = PathFromQString(CompIcon->text());
    if (!icon.empty() && !fs::is_regular_file(icon, missing))
        throw Exception("The icon file " + PathForMessage(icon) + " does not exist.");
    const std::string package = PathFromQString(ePackageName->text());
    if (package.empty())
        throw Exception("Name the package the component goes into under \"Package Name:\".");
    if (!fs::exists(package, missing)) {
        // The user's own classes folder may not be made yet; another
        // folder is the user's to make.
        std::error_code unmade;
        if (fs::absolute(package, unmade).parent_path() == fs::path(UserClassesFolder()))
            fs::create_directories(UserClassesFolder(), unmade);
        const std::string folder = Options ? Options->InstallationPath : InstallationDirectory();
        // A dangling link at the name is replaced, never followed.
        if (!PlaceCopy(AddBackSlashL(folder) + "EmptyZip.jar", package))
            throw Exception("Cannot create the package " + package + ": " + std::generic_category().message(errno));
    }
    ZipFile->SetZipFilename(fs::absolute(package).string());
    TStrings* files = ZipFile->GetFSpecArgs();
    files->Clear();
    const fs::path root = ClassPackageRoot(classFile.string());
    files->Add(StoredName(classFile, root));
    const std::string stem = classFile.stem().string();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(classFile.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = JustExtensionL(name);
        if (name.find(stem) != std::string::npos && (SameText(extension, "class") || SameText(extension, "gif")))
            files->Add(StoredName(entry.path(), root));
    }
    if (!icon.empty())
        files->Add(StoredName(icon, root));
    {
        TDirectoryScope directory(root);
        ZipFile->Add();
    }
    if (ZipFile->SuccessCount == 0)
        throw Exception("The component could not be added to the package " + package + ".");
    files->Clear();
    files->Add("Nothing.txt");
    ZipFile->Delete();
}

// Add Component Package ------------------------------------------------------

TfrmAddPackage::TfrmAddPackage(QWidget* owner, const std::string& archivePath) : QDialog(owner)
{
    SetFormBorder(*this, TFormBorder::Dialog, false);
    setObjectName("frmAddPackage");
    setWindowTitle("Add Component Package");
    tabName = new QComboBox(this);
    tabName->setObjectName("tabName");
    tabName->setEditable(true);
    tabName->setEditText("My Components");
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* splitter = new QSplitter(Qt::Horizontal, panel);
    BeanList = new TRxCheckListBox(splitter);
    BeanList->setObjectName("BeanList");
    TabInfo = new QListWidget(splitter);
    TabInfo->setObjectName("TabInfo");
    splitter->addWidget(BeanList);
    splitter->addWidget(TabInfo);
    splitter->setStretchFactor(1, 1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(splitter);
    BitBtn1 = new QPushButton("Cancel", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton("OK", this);
    BitBtn2->setObjectName("BitBtn2");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Component Palette Tab Name", this));
    layout->addWidget(tabName);
    layout->addWidget(panel, 1);
    BitBtn2->setDefault(true);
    layout->addLayout(OkCancelRow(*this, *BitBtn2, *BitBtn1));
    connect(tabName, &QComboBox::editTextChanged, this, [this] { tabNameChange(); });
    resize(420, 320);

    // The tool would make an empty archive for a missing name.
    std::error_code missing;
    if (!fs::is_regular_file(archivePath, missing))
        throw Exception("The component package " + archivePath + " does not exist.");
    JarTool = std::make_unique<VDJarTool>(nullptr, archivePath);
    const std::unique_ptr<TStrings> entries = JarTool->GetEntries();
    if (!entries)
        throw Exception("The component package " + archivePath + " is not a JAR archive that can be opened.");
    for (int i = 0; i < entries->GetCount(); ++i)
        if (SameText(JustExtensionL(entries->Get(i)), "class"))
            AddBean(entries->Get(i));
    if (BeanList->Items().GetCount() == 0)
        throw Exception("The component package " + PathForMessage(archivePath) +
                        " holds no component: it has no Java class file.");
}

TfrmAddPackage::~TfrmAddPackage() = default;

void TfrmAddPackage::AddBean(const std::string& entry)
{
    const int index = BeanList->Items().Add(entry);
    BeanList->SetChecked(index, true);
    TabInfo->addItem(tabName->currentText());
}

void TfrmAddPackage::tabNameChange()
{
    const QString text = tabName->currentText();
    for (int row = 0; row < TabInfo->count(); ++row)
        TabInfo->item(row)->setText(text);
}

int TfrmAddPackage::GetCheckedCount() const
{
    int count = 0;
    for (int i = 0; i < BeanList->Items().GetCount(); ++i)
        if (BeanList->GetChecked(i))
            ++count;
    return count;
}

TBeanInfo* TfrmAddPackage::GetCheckedBean(int n)
{
    LastBean.reset();
    int seen = 0;
    for (int i = 0; i < BeanList->Items().GetCount(); ++i) {
        if (!BeanList->GetChecked(i))
            continue;
        if (seen++ < n)
            continue;
        LastBean = std::make_unique<TBeanInfo>(
            TBeanInfo{BeanList->Items().Get(i), FromQString(TabInfo->item(i)->text())});
        return LastBean.get();
    }
    return nullptr;
}
