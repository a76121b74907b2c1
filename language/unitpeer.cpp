#include "language/unitpeer.h"

#include "foundation/ststrl.h"
#include "model/identifiers.h"
#include "model/javaservices.h"
#include "model/mosunit.h"
#include "platform/rtl/stringlist.h"

const char* const SCompilerNotAvailable = "The Java compiler is not available in this build";

void TMosUnitPeer::SetOutputFolder(const std::string& folder)
{
    const std::string name = SanitizeIdentifier(Unit->GetName());
    JavaFileName = folder + name + ".java";
    ClassFileName = folder + name + ".class";
}

void TMosUnitPeer::Compile(TStrings* log, TStrings* messages)
{
    log->Add("Executing JavaC: " + Unit->GetName());
    // A folder that has no short form (it does not exist) is passed as it is,
    // never as an empty folder that would name a file of the current directory.
    const std::string longFolder = JustPathnameL(JavaFileName);
    const std::string shortFolder = GetShortPath(longFolder);
    const std::string folder = AddBackSlashL(shortFolder.empty() ? longFolder : shortFolder);
    const std::string source = folder + JustFilenameL(JavaFileName);
    TStringList lines;
    const int result = GetJavaServices().CompileJava(source, folder, &lines);
    // Without a compiler nothing was compiled: say so rather than report success.
    if (result != 0 && lines.GetCount() == 0)
        lines.Add(SCompilerNotAvailable);
    for (int i = 0; i < lines.GetCount(); ++i) {
        messages->Add(lines.Get(i));
        log->Add(lines.Get(i));
    }
    if (messages->GetCount() == 0)
        log->Add("JavaC Completed: " + Unit->GetName());
}

VDFlowElementPeer* TMosUnitPeer::GetElementAtLine(std::int32_t) { return nullptr; }
