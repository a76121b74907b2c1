#include "ide/startup.h"

#include <QApplication>
#include <QSessionManager>
#include <QStringList>
#include <memory>

#include "controls/provcl.h"
#include "editor/javatables/javatables.h"
#include "editordialogs/optionsdialog.h"
#include "flowchart/chartservices.h"
#include "flowchart/flowchartclipboard.h"
#include "flowchart/inlinecodecache.h"
#include "foundation/browsefolder.h"
#include "foundation/ststrl.h"
#include "ide/mainform.h"
#include "ide/settingswrite.h"
#include "ide/shutdownsignals.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/embeddedjavaservices.h"
#include "javatools/javahelp.h"
#include "javatools/javapanelcraft.h"
#include "javatools/vdformcache.h"
#include "javatools/vdjavavm.h"
#include "language/applicationbuilder.h"
#include "model/inlinecodestore.h"
#include "model/objectmanager.h"
#include "model/splash.h"
#include "model/vdoptions.h"
#include "platform/rtl/params.h"
#include "platform/rtl/processheap.h"
#include "platform/ui/application.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/windowhandle.h"
#include "platform/win/namemap.h"

void TProcessObjects::Step(const std::function<void()>& make, std::function<void()> release)
{
    make();
    if (release)
        Releases.push_back(std::move(release));
}

TProcessObjects::TProcessObjects()
{
    try {
        // The old blackbox class names and the chart peer list come with
        // the pieces that hold them.
        Step([] { TheDebugLog(); }, {});
        Step(CreateOptions, WriteBackOptions);
        Step(CreateJavaVM, DestroyJavaVM);
        Step([] { GetFlowChartClipBoard(); }, [] { GetFlowChartClipBoard().Reset(); });
        Step([] { ObjectManager(); }, {});
        Step(CreateSystem, DestroySystem);
        Step(InstallJavaServices, RemoveJavaServices);
        Step(InstallChartServices, RemoveChartServices);
        // Units keep their inline code in editors from the first unit on.
        Step(InstallInlineCodeCache, [] { SetInlineCodeStoreFactory({}); });
        Step(InstallJavaGeneration, RemoveJavaGeneration);
        Step(InstallFormCacheFactory, RemoveFormCacheFactory);
        // Form files load and save, Java generation gets each form's code
        // and the main window makes its designers.
        Step(InstallJavaFormDesignerService, RemoveJavaFormDesignerService);
        Step(RegisterJavaParserResource, {});
        // A parser asked for its properties opens the editor options dialog.
        Step(InstallOptionsDialog, RemoveOptionsDialog);
        // The help documents have no context numbers: a dialog's Help
        // button opens the user manual.
        Step([] { SetHelpContextHandler([](int) { ShowUserManual(); }); }, [] { SetHelpContextHandler({}); });
        // The screen's cursor table lives as long as the process.
        Step(RegisterProCursors, {});
    } catch (...) {
        ReleaseAll();
        throw;
    }
}

void WriteBackOptions()
{
    try {
        DestroyOptions();
    } catch (const std::exception& e) {
        ReportSettingsWriteFailure(e.what());
    }
}

TProcessObjects::~TProcessObjects()
{
    ReleaseAll();
}

void TProcessObjects::ReleaseAll()
{
    while (!Releases.empty()) {
        const std::function<void()> release = std::move(Releases.back());
        Releases.pop_back();
        release();
    }
}

std::string RemoteConsoleProgram(const std::string& jreFolder)
{
    return MapInstallationPath(AddBackSlashL(jreFolder) + "bin\\java.exe");
}

std::string RemoteConsoleArguments(const std::string& classPath)
{
    // Quoted as one word: installation paths may hold blanks.
    return "\"-Djava.class.path=" + classPath + "\" vardane.tools.VDRemoteConsole";
}

int KorvexMain(int argc, char** argv)
{
    KeepFreedHeapForReuse();
    TApplication application(argc, argv);
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments())
        arguments.push_back(PathFromQString(argument));
    SetProgramArguments(std::move(arguments));
    // A termination signal that comes during start-up (the splash handles
    // events) ends the program instead of its loop.
    TfrmMain* shown = nullptr;
    bool ending = false;
    // Nobody is asked at a signal: the unsaved work is kept first, here on
    // the main thread, before the windows go.
    const TShutdownSignals endingSignals([&](int number) {
        ending = true;
        if (!shown)
            return;
        shown->KeepUnsavedWork(EndingSignalText(number));
        shown->CloseWithoutAsking();
    });
    // The desktop's session ends: asked as File > Exit asks where the
    // session allows a question, else the unsaved work is kept.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [&](QSessionManager& manager) {
                         if (!shown)
                             return;
                         const bool mayAsk = manager.allowsInteraction();
                         const bool go = shown->CommitSessionData(mayAsk);
                         if (mayAsk)
                             manager.release();
                         if (!go)
                             manager.cancel();
                     });
    try {
        TProcessObjects objects;
        SetApplicationTitle("Korvex");
        ShowSplash(3);
        auto window = std::make_unique<TfrmMain>();
        FreeSplash();
        SetMainForm(window.get());
        window->showMaximized();
        shown = window.get();
        if (!ending)
            QApplication::exec();
        shown = nullptr;
        SetMainForm(nullptr);
        window.reset();
    } catch (...) {
        FreeSplash();
        HandleException();
    }
    return 0;
}
