#include "javatools/codedebugfactory.h"

#include "javatools/codedebugmenu.h"
#include "javatools/javadebug.h"
#include "javatools/javadebug2.h"
#include "javatools/vdjavavm.h"
#include "language/flowchartpeer.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"

namespace {
std::string AppletPageName(const TMosApplication* project)
{
    return SanitizeIdentifier(project->GetTitle()) + ".html";
}
} // namespace

bool UsesSocketDebugger(const std::string& javaVersion) { return javaVersion.compare("1.3") >= 0; }

std::string AppletTag(const TMosApplication* project, const std::string& archive)
{
    const TMosUnit* main = project->GetMainUnit();
    return "<APPLET CODE=" + SanitizeIdentifier(main ? main->GetName() : std::string()) + ".class " +
           (archive.empty() ? std::string() : "ARCHIVE=\"" + archive + "\" ") +
           "CODEBASE=. WIDTH=" + std::to_string(project->GetAppletWidth()) +
           " HEIGHT=" + std::to_string(project->GetAppletHeight()) + "></APPLET>";
}

void WriteAppletPage(const TMosApplication* project)
{
    SaveFileAtomically(project->GetProjectFolder() + AppletPageName(project), AppletTag(project, {}));
}

void CreateCodeDebug(TMosApplication* project, const std::string& mainClassName, VDCodeDebugMenu* menu,
                     const std::string& javaVersion, TStrings*)
{
    project->SetCodeDebug(nullptr);
    std::string target = mainClassName;
    if (project->GetKind() == akApplet) {
        WriteAppletPage(project);
        target = AppletPageName(project);
    }
    VDFlowElementPeer::ForgetCurrent();
    if (!UsesSocketDebugger(javaVersion)) {
        project->SetCodeDebug(std::make_unique<VDJavaDebug>(target, project->GetKind(), menu, project));
        return;
    }
    auto debugger = std::make_unique<VDJavaDebug2>(target, project->GetKind(), menu);
    debugger->SetProject(project);
    project->SetCodeDebug(std::move(debugger));
}

void CreateCodeDebug(TMosApplication* project, const std::string& mainClassName, VDCodeDebugMenu* menu,
                     TStrings* messages)
{
    CreateCodeDebug(project, mainClassName, menu, GetJavaVM()->GetJavaVersion(), messages);
}

void EndDebugRun(TMosApplication* project)
{
    if (!project)
        return;
    if (auto* debugger = dynamic_cast<VDJavaDebug2*>(project->GetCodeDebug()))
        debugger->EndRun();
    else if (auto* inProcess = dynamic_cast<VDJavaDebug*>(project->GetCodeDebug()))
        inProcess->EndRun();
}
