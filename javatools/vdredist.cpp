#include "javatools/vdredist.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "foundation/ststrl.h"
#include "foundation/zipmstr.h"
#include "javatools/codedebugfactory.h"
#include "javatools/vdjavac.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/userfolders.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/findfile.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/fixedpath.h"
#include "platform/win/pathcase.h"

namespace fs = std::filesystem;

namespace {

const char* const ManifestFolder = "C:\\meta-inf";

// The text with each character the table names replaced by its text.
std::string WithReplaced(const std::string& text, std::initializer_list<std::pair<char, const char*>> table)
{
    std::string replaced;
    for (const char c : text) {
        const auto* entry = std::find_if(table.begin(), table.end(), [c](const auto& e) { return e.first == c; });
        if (entry == table.end())
            replaced += c;
        else
            replaced += entry->second;
    }
    return replaced;
}

std::string UrlName(const std::string& name) { return WithReplaced(name, {{' ', "%20"}, {'%', "%25"}}); }

// The class files of the unit's nested classes ("<class>$*.class") in the
// folder, by name.
std::vector<std::string> NestedClassFiles(const std::string& folder, const std::string& className)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(className + "$", 0) == 0 && SameText(JustExtensionL(name), "class") &&
            entry.is_regular_file(error))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string HtmlText(const std::string& text)
{
    return WithReplaced(text, {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}});
}

// A file name of the file system's bytes as a relative URL the page can
// hold whatever its script: every byte but a letter, a digit and "-._~"
// escaped.
std::string UrlOfFileName(const std::string& name)
{
    static const char* const Hex = "0123456789ABCDEF";
    std::string url;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x80 && std::isalnum(u)) || c == '-' || c == '.' || c == '_' || c == '~') {
            url += c;
            continue;
        }
        url += '%';
        url += Hex[u >> 4];
        url += Hex[u & 15];
    }
    return url;
}

// The page beside the JAR, in the Latin-1 the viewer reads.
std::string AppletPage(const TMosApplication& project, const std::string& archive)
{
    return "<HTML>\r\n<HEAD><TITLE>" + HtmlText(project.GetTitle()) + "</TITLE></HEAD>\r\n<BODY>\r\n" +
           AppletTag(&project, archive) + "\r\n</BODY>\r\n</HTML>\r\n";
}

} // namespace

std::string RedistClassPath()
{
    std::vector<std::string> listed;
    // The user's own archives after the installation's; a name once.
    for (const std::string& redist :
         {FindPathIgnoringCase(InstallationDirectory() + "/Redist"), UserRedistFolder()}) {
        TStringList names;
        ListFolderFiles(AddBackSlashL(redist), &names, false, [](const TSearchRec& entry) {
            return (entry.Attr & faDirectory) == 0 && SameText(JustExtensionL(entry.Name), "jar");
        });
        for (int i = 0; i < names.GetCount(); ++i)
            if (std::find(listed.begin(), listed.end(), names.Get(i)) == listed.end())
                listed.push_back(names.Get(i));
    }
    std::string line;
    for (const std::string& name : listed)
        line += " " + UrlName(name);
    return line;
}

VDRedist::VDRedist(TComponent* owner, const std::string& archivePath)
    : TComponent(owner), ArchivePath(archivePath), ManifestLines(std::make_unique<TStringList>())
{
    TMosApplication* project = GetCurrentApp();
    if (!project || !project->GetMainUnit())
        throw Exception("There is no project to distribute.");
    // An applet has no main method: a viewer opens its page.
    if (project->GetKind() == akApplet)
        PageText = AppletPage(*project, UrlOfFileName(fs::path(ArchivePath).filename().string()));
    else
        ManifestLines->Add("Main-Class: " + SanitizeIdentifier(project->GetMainUnit()->GetName()));
    const std::string folder = MapFixedLocation(ManifestFolder);
    std::error_code error;
    fs::create_directories(folder, error);
    ManifestPath = AddBackSlashL(folder) + "Manifest.mf";

    const std::string projectFolder = project->GetProjectFolder();
    // Build may have put the classes beside the project folder.
    const std::string classFolder = AddBackSlashL(ClassOutputFolder(projectFolder));
    CommandWords = {"-cfm", ArchivePath, ManifestPath};
    const auto pack = [&](const std::string& folder, const std::string& name) {
        CommandWords.insert(CommandWords.end(), {"-C", folder, name});
    };
    pack(projectFolder, project->GetResourceFileName());
    PackedFiles.push_back({projectFolder, project->GetResourceFileName()});
    const std::unique_ptr<TStringList> units = project->GetUnitNames();
    for (int i = 0; i < units->GetCount(); ++i) {
        const std::string className = SanitizeIdentifier(units->Get(i));
        pack(classFolder, className + ".class");
        PackedFiles.push_back({classFolder, className + ".class"});
        for (const std::string& nested : NestedClassFiles(classFolder, className))
            pack(classFolder, nested);
    }
}

VDRedist::~VDRedist()
{
    std::error_code error;
    fs::remove(ManifestPath, error);
}

// The manifest reader refuses a header without ": ", so a line with no
// archives keeps its blank.
void VDRedist::AddClassPathLine()
{
    const std::string archives = RedistClassPath();
    ManifestLines->Add("Class-Path:" + (archives.empty() ? std::string(" ") : archives));
}

void VDRedist::Build()
{
    CheckProjectFiles();
    AddClassPathLine();
    ManifestLines->SaveToFile(ManifestPath);
    // The tool may leave an earlier archive of that name behind when it
    // fails; the user already agreed to replace it.
    std::error_code error;
    fs::remove(ArchivePath, error);
    RunJar(CommandWords);
    CheckArchive();
    if (!PageText.empty())
        SaveFileAtomically(GetPagePath(), PageText);
}

std::string VDRedist::GetPagePath() const
{
    if (PageText.empty())
        return {};
    fs::path page = fs::path(ArchivePath).replace_extension(".html");
    if (page == fs::path(ArchivePath))
        page += ".html";
    return page.string();
}

// A program never built (or built elsewhere) is refused before the tool
// runs, so an earlier archive of the target's name stays.
void VDRedist::CheckProjectFiles() const
{
    // Per folder, in the order the folders come: "<folder> lacks a, b".
    std::vector<std::pair<std::string, std::string>> missing;
    std::error_code unreadable;
    for (const TPackedFile& file : PackedFiles) {
        if (fs::is_regular_file(file.Folder + file.Name, unreadable))
            continue;
        const auto folder = std::find_if(missing.begin(), missing.end(),
                                         [&](const auto& entry) { return entry.first == file.Folder; });
        if (folder == missing.end())
            missing.emplace_back(file.Folder, file.Name);
        else
            folder->second += ", " + file.Name;
    }
    if (missing.empty())
        return;
    std::string text;
    for (const auto& [folder, names] : missing)
        text += (text.empty() ? "" : "; ") + folder + " lacks " + names;
    throw Exception("The program cannot be distributed: " + text + ". Build the project first.");
}

void VDRedist::CheckArchive() const
{
    std::error_code unreadable;
    if (!fs::is_regular_file(ArchivePath, unreadable))
        throw Exception("The archive " + ArchivePath + " was not made.");
    TZipMaster zip(nullptr);
    zip.SetZipFilename(ArchivePath);
    std::vector<std::string> stored;
    for (const ZipDirEntry& entry : zip.GetDirEntries())
        stored.push_back(entry.FileName);
    std::string missing;
    for (const TPackedFile& file : PackedFiles)
        if (std::find(stored.begin(), stored.end(), file.Name) == stored.end())
            missing += (missing.empty() ? "" : ", ") + file.Name;
    if (missing.empty())
        return;
    std::error_code error;
    fs::remove(ArchivePath, error);
    throw Exception("The archive " + ArchivePath + " was not made: it lacks " + missing + ".");
}
