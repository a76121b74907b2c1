// The Help menu's documents, tutorials and update page, and the Blackbox
// Manager. A help item whose page is missing is disabled at start-up and
// says why, so that no item does nothing silently.
#include <QAction>
#include <QStatusBar>

#include "flowchart/charthooks.h"
#include "foundation/ststrl.h"
#include "ide/mainform.h"
#include "ide/tutselect.h"
#include "controls/rxchecklistbox.h"
#include "javatools/javahelp.h"
#include "model/classinfo.h"
#include "model/classmanager.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbolutils.h"
#include "model/identifiers.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/findfile.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/desktopopen.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/win/fixedpath.h"
#include "platform/win/pathcase.h"

#ifndef KORVEX_UPDATE_PAGE
#define KORVEX_UPDATE_PAGE ""
#endif

namespace {

struct THelpItem {
    const char* Item;
    const char* Document;
    const char* Page;  // empty: the document's front page
    const char* What;  // "the user manual"
    const char* Where; // where its page comes from
    bool (*Show)();
};

const THelpItem HelpItems[] = {
    {"Contents1", "Korvex_API", "TOC", "the Korvex API contents page", "help/Korvex_API/TOC.html", ShowApiContents},
    {"Index1", "Korvex_API", "Index", "the Korvex API index", "help/Korvex_API/Index.html", ShowApiIndex},
    {"SearchforHelpOn1", "Main", "Search", "the help keyword index", "help/Main/Search.html", ShowHelpSearch},
    {"UserManual1", "UserManual", "Search", "the user manual", "help/UserManual/Search.html", ShowUserManual},
    {"JavaAPI1", "jdk_API", "", "the Java API documentation", "package openjdk-17-doc", ShowJdkApiHelp},
};

std::string Capitalised(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string NotInstalled(const THelpItem& item)
{
    return std::string(item.What) + " is not installed (" + item.Where + ").";
}

bool PagePresent(const THelpItem& item)
{
    try {
        return HelpPageExists(item.Document, item.Page);
    } catch (const Exception&) {
        return false;
    }
}

// A tutorial is a PDF file of the folder, not a folder named like one.
bool IsTutorialFile(const TSearchRec& entry)
{
    return (entry.Attr & faDirectory) == 0 && !entry.Name.empty() && LowerCase(JustExtensionL(entry.Name)) == "pdf";
}

const char* const JdkPackage = "openjdk-17-doc";

bool JdkDocumentationInstalled()
{
    try {
        return HelpPageExists("jdk_API", "");
    } catch (const Exception&) {
        return false;
    }
}

// Why F1 found no page for the class (or a member of it).
std::string NoPageReason(const std::string& className)
{
    const bool javaClass = className.rfind("java.", 0) == 0 || className.rfind("javax.", 0) == 0;
    if (javaClass && !JdkDocumentationInstalled())
        return ": the Java API documentation is not installed (package " + std::string(JdkPackage) + ").";
    return ": it has no documentation.";
}

// The class as the user knows it, and the class its help is asked for (a
// project's class is documented by its super class).
std::string TypeText(const TMosType& type) { return JavaSourceTypeName(type.TypeCode, type.ClassName); }
std::string HelpText(const TMosType& type) { return HelpTypeClassName(type.TypeCode, type.ClassName); }

} // namespace

void TfrmMain::InstallHelpHooks(bool helpStarted)
{
    TChartHooks& hooks = ChartHooks();
    // Each F1 either shows a page or says on the status line why it cannot.
    static const std::string NoPageLine = "No help page for ";
    const auto noPage = [this](const std::string& subject, const std::string& className) {
        ShowStatusLine(NoPageLine + subject + NoPageReason(className));
    };
    // A page shown takes back what an earlier F1 said it could not find.
    const auto shown = [this] {
        if (StatusBar1->currentMessage().startsWith(QString::fromStdString(NoPageLine)))
            StatusBar1->clearMessage();
    };
    if (!helpStarted) {
        const auto notStarted = [this] { ShowStatusLine("No help: the help system did not start."); };
        hooks.ShowHelpOnType = [notStarted](const TMosType&) { notStarted(); };
        hooks.ShowHelpOnMember = [notStarted](const std::string&, const TMosType&) { notStarted(); };
        hooks.ShowHelpOnConstructor = [notStarted](TMethodInfo*, const TMosType&) { notStarted(); };
        hooks.ShowHelpOnMethod = [notStarted](TMethodInfo*, const TMosType&) { notStarted(); };
        hooks.ShowHelpOnProcedure = [notStarted](TMosProcedure*) { notStarted(); };
        hooks.ShowHelpOnElement = [notStarted](const std::string&) { notStarted(); };
        return;
    }
    hooks.ShowHelpOnType = [noPage, shown](const TMosType& t) {
        if (ShowHelpOnType(t.TypeCode, t.ClassName, t.IsArray))
            shown();
        else
            noPage(TypeText(t), HelpText(t));
    };
    hooks.ShowHelpOnMember = [noPage, shown](const std::string& member, const TMosType& t) {
        if (ShowHelpOnMember(member, t.TypeCode, t.ClassName, t.IsArray))
            shown();
        else
            noPage(TypeText(t) + "." + member, HelpText(t));
    };
    hooks.ShowHelpOnConstructor = [noPage, shown](TMethodInfo* constructor, const TMosType& t) {
        if (ShowHelpOnConstructor(t.ClassName, constructor))
            shown();
        else
            noPage("the constructor of " + TypeText(t), HelpText(t));
    };
    hooks.ShowHelpOnMethod = [noPage, shown](TMethodInfo* method, const TMosType& t) {
        if (ShowHelpOnMethod(method, t.TypeCode, t.ClassName, t.IsArray))
            shown();
        else
            noPage(TypeText(t) + (method ? "." + method->GetName() : std::string()), HelpText(t));
    };
    hooks.ShowHelpOnProcedure = [noPage, shown](TMosProcedure* procedure) {
        if (ShowHelpOnProcedure(procedure)) {
            shown();
            return;
        }
        if (!procedure)
            return;
        const std::string className = procedure->GetUnit() ? HelpText(procedure->GetUnit()->GetClassType()) : "";
        noPage("the procedure " + procedure->GetCaption(), className);
    };
    hooks.ShowHelpOnElement = [this, shown](const std::string& page) {
        // As F1 on a class: a page found is shown, whatever the window answers.
        bool found = false;
        try {
            found = HelpPageExists("UserManual", page);
            if (found)
                DisplayHelp("UserManual", page);
        } catch (const Exception&) {
        }
        if (found)
            shown();
        else
            ShowStatusLine(NoPageLine + "this element (help/UserManual/" + page.substr(0, page.find('#')) +
                           ".html).");
    };
}

void TfrmMain::RemoveHelpHooks()
{
    TChartHooks& hooks = ChartHooks();
    hooks.ShowHelpOnType = {};
    hooks.ShowHelpOnMember = {};
    hooks.ShowHelpOnConstructor = {};
    hooks.ShowHelpOnMethod = {};
    hooks.ShowHelpOnProcedure = {};
    hooks.ShowHelpOnElement = {};
}

std::string& TfrmMain::UpdatePageAddress()
{
    static std::string address = KORVEX_UPDATE_PAGE;
    return address;
}

void TfrmMain::AttachHelpCommands()
{
    for (const THelpItem& help : HelpItems) {
        AttachCommand(help.Item, [help] {
            if (!help.Show())
                ShowError(Capitalised(help.What) + " (" + help.Where + ") cannot be shown.");
        });
    }
    AttachCommand("Tutorial1", [this] { Tutorial1Click(); });
    AttachCommand("LiveUpdates1", [this] { LiveUpdates1Click(); });
    if (UpdatePageAddress().empty()) {
        Item("LiveUpdates1")->setEnabled(false);
        Item("LiveUpdates1")->setStatusTip(QStringLiteral("No update page is set for this build."));
    }
    AttachCommand("Manager1", [this] { Manager1Click(); });
    AttachCommand("ToolButton6", [this] { Item("Manager1")->trigger(); });
}

void TfrmMain::CheckHelpItems(bool helpStarted)
{
    for (const THelpItem& help : HelpItems) {
        QAction* item = Item(help.Item);
        if (!helpStarted) {
            item->setEnabled(false);
            item->setStatusTip(QStringLiteral("The help system did not start."));
            continue;
        }
        if (PagePresent(help))
            continue;
        item->setEnabled(false);
        item->setStatusTip(ToQString(Capitalised(NotInstalled(help))));
        AddMessage("Help: " + NotInstalled(help));
    }
}

void TfrmMain::Tutorial1Click()
{
    const std::string folder =
        AddBackSlashL(FindPathIgnoringCase(AddBackSlashL(InstallationDirectory()) + "Tutorials"));
    TStringList files;
    ListFolderFiles(folder, &files, false, IsTutorialFile);
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(files.GetCount()));
    for (int i = 0; i < files.GetCount(); ++i)
        paths.push_back(folder + files.Get(i));
    TfrmTutSelect form(this);
    for (std::string& path : paths)
        form.TutorialList->Items().AddObject(JustNameL(path), &path);
    if (ShowModal(form) != mrOk)
        return;
    // OK with no tutorial chosen is Cancel.
    const int index = form.TutorialList->GetItemIndex();
    if (index < 0 || index >= form.TutorialList->Items().GetCount())
        return;
    OpenWithDesktop(*static_cast<const std::string*>(form.TutorialList->Items().GetObject(index)));
}

void TfrmMain::LiveUpdates1Click()
{
    if (!UpdatePageAddress().empty())
        OpenWithDesktop(UpdatePageAddress());
}

void TfrmMain::Manager1Click()
{
    TfrmClassManager form(this);
    ShowModal(form);
}
