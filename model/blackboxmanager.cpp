#include "model/blackboxmanager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "foundation/ststrl.h"
#include "foundation/zipmstr.h"
#include "model/classregistry.h"
#include "model/identifiers.h"
#include "model/mosunit.h"
#include "platform/rtl/filechanges.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialogs.h"

namespace {

// The extraction moves the process into its folder: the caller's current
// directory comes back afterwards.
class TCurrentDirectoryKeeper {
public:
    TCurrentDirectoryKeeper()
    {
        std::error_code error;
        Saved = std::filesystem::current_path(error);
    }
    ~TCurrentDirectoryKeeper()
    {
        std::error_code error;
        if (!Saved.empty())
            std::filesystem::current_path(Saved, error);
    }

private:
    std::filesystem::path Saved;
};

// A folder of our own for the package's descriptor, removed afterwards.
class TScratchFolder {
public:
    TScratchFolder()
    {
        std::error_code error;
        std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        if (error)
            folder = "/tmp";
        std::string pattern = (folder / "korvex-package-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            Path = pattern;
    }
    ~TScratchFolder()
    {
        std::error_code error;
        if (!Path.empty())
            std::filesystem::remove_all(Path, error);
    }
    std::string Path;
};

class EPackageError : public Exception {
public:
    using Exception::Exception;
};

// The descriptor: a member named like the package, two stream strings.
void ReadDescriptor(TZipMaster& zip, const std::string& packageName)
{
    TScratchFolder scratch;
    if (scratch.Path.empty())
        throw EPackageError("no temporary folder could be made");
    zip.SetExtrBaseDir(scratch.Path);
    TStringList fileSpecs;
    fileSpecs.Add(packageName);
    zip.SetFSpecArgs(fileSpecs);
    zip.SetExtrOptions(ExtrOpts{ExtrDirNames});
    zip.Extract();
    const std::string member = scratch.Path + "/" + packageName;
    std::error_code missing;
    if (!std::filesystem::is_regular_file(member, missing))
        throw EPackageError("it has no member \"" + packageName + "\"");
    try {
        TMemoryStream data;
        data.LoadFromFile(member);
        ReadStringFromStream(&data);
        ReadStringFromStream(&data);
    } catch (const Exception&) {
        throw EPackageError("its member \"" + packageName + "\" is damaged");
    }
}

// Extracts one member into the classes folder; true when its file is there
// now (extracted, or an existing file the engine kept). A member the engine
// refused (a name that leads outside the folder) is not, whatever a file of
// that name may hold.
bool ExtractMember(TZipMaster& zip, const std::string& name, std::string& refusal)
{
    refusal.clear();
    bool kept = false;
    zip.OnMessage = [&](TObject*, int code, const std::string& message) {
        if (code == zeSkipped)
            kept = true;
        else if (refusal.empty())
            refusal = message;
    };
    TStringList fileSpecs;
    fileSpecs.Add(name);
    zip.SetFSpecArgs(fileSpecs);
    zip.Extract();
    zip.OnMessage = nullptr;
    return refusal.empty() && (zip.SuccessCount > 0 || kept);
}

bool InsideFolder(const std::string& folder, const std::string& name)
{
    std::filesystem::path base = std::filesystem::path(folder).lexically_normal();
    if (base.filename().empty())
        base = base.parent_path(); // a trailing separator
    const std::filesystem::path file = (base / name).lexically_normal();
    const auto [end, ignored] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    return end == base.end() && file != base;
}

// A regular file reached from the folder without passing a symbolic link:
// a link there (the engine's or anyone's) could lead anywhere.
bool IsPlainFileInside(const std::string& folder, const std::string& name)
{
    std::string path = folder;
    const std::filesystem::path parts = std::filesystem::path(name).lexically_normal();
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        path = AddBackSlashL(path) + part->string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return false;
        const bool last = std::next(part) == parts.end();
        if (last ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

// Every name a member's extraction may write: the engine matches a member's
// name ignoring case and takes '\\' for '/', so one member's extraction may
// also write another's file.
void RecordClassFiles(TFileChanges& changes, const std::vector<ZipDirEntry>& entries,
                      const std::string& classesFolder)
{
    for (const ZipDirEntry& entry : entries) {
        std::string name = entry.FileName;
        std::replace(name.begin(), name.end(), '\\', '/');
        while (!name.empty() && name.back() == '/')
            name.pop_back();
        if (UpperCase(JustExtensionL(name)) == "CLS" && InsideFolder(classesFolder, name))
            changes.Record(AddBackSlashL(classesFolder) + name);
    }
}

std::vector<std::unique_ptr<TMosUnit>> ExtractClasses(TZipMaster& zip, const std::string& classesFolder,
                                                      TFileChanges& changes)
{
    std::vector<std::unique_ptr<TMosUnit>> units;
    zip.SetExtrBaseDir(classesFolder);
    const std::vector<ZipDirEntry> entries = zip.GetDirEntries();
    RecordClassFiles(changes, entries, classesFolder);
    for (const ZipDirEntry& entry : entries) {
        if (JustExtensionL(entry.FileName) != "cls")
            continue;
        std::string refusal;
        bool extracted = false;
        if (InsideFolder(classesFolder, entry.FileName)) {
            const TFileChanges::TClaimAtEnd claim(changes);
            extracted = ExtractMember(zip, entry.FileName, refusal);
        }
        if (!extracted)
            throw EPackageError("its member \"" + entry.FileName + "\" was refused" +
                                (refusal.empty() ? std::string() : ": " + refusal));
        const std::string file = AddBackSlashL(classesFolder) + entry.FileName;
        if (!IsPlainFileInside(classesFolder, entry.FileName))
            throw EPackageError("its member \"" + entry.FileName + "\" is not a file in the classes folder");
        try {
            units.push_back(std::make_unique<TMosUnit>(file, nullptr, 0.0f));
        } catch (const Exception& e) {
            throw EPackageError(e.GetMessage());
        }
        if (units.back()->GetClassName().empty())
            throw EPackageError("\"" + entry.FileName + "\" is not a class file");
        const std::string problem =
            TClassRegistry::ClassNameProblem(units.back()->GetClassName(), units.back()->GetName());
        if (!problem.empty())
            throw EPackageError("its member \"" + entry.FileName + "\" cannot be registered: " + problem);
    }
    return units;
}

} // namespace

std::string ClassRefusedError(const std::string& className, const std::string& file, const std::string& reason)
{
    std::string shown = className.substr(0, 80);
    if (className.size() > shown.size())
        shown += "...";
    return "The class " + shown + " of " + file + " cannot be registered: " + reason + ".";
}

std::string PackageImportError(const std::string& path, const std::string& reason)
{
    return "The package " + path + " cannot be imported: " + reason;
}

// Every class of the package is read before the first is registered: a
// package that cannot be imported whole registers nothing and leaves none
// of its files in the classes folder.
bool TClassRegistry::ImportPackage(const std::string& path)
{
    const TCurrentDirectoryKeeper keeper;
    TFileChanges changes;
    const auto refuse = [&](const std::string& reason) {
        std::string text = PackageImportError(path, reason);
        if (const std::vector<std::string> left = changes.TakeBack(); !left.empty()) {
            text += "\nThese of its files could not be removed from the classes folder:";
            for (const std::string& name : left)
                text += "\n" + name;
        }
        ShowErrorAbort(text);
        return false;
    };
    try {
        std::error_code missing;
        if (!std::filesystem::is_regular_file(path, missing))
            throw EPackageError("the file does not exist");
        TZipMaster zip(nullptr);
        zip.SetZipFilename(path);
        zip.List();
        if (zip.GetCount() == 0)
            throw EPackageError("it is not a ZIP archive of classes");
        ReadDescriptor(zip, JustFilenameL(path));
        std::error_code unmade;
        std::filesystem::create_directories(OwnFolder, unmade);
        const auto units = ExtractClasses(zip, OwnFolder, changes);
        for (const auto& unit : units) {
            if (const std::string problem = RegistrationProblem(unit.get()); !problem.empty())
                throw EPackageError("its class " + unit->GetClassName() + " cannot be registered: " + problem);
        }
        for (const auto& unit : units) {
            std::string refusal;
            if (!RegisterUnit(unit.get(), false, &refusal))
                ShowError(ClassRefusedError(unit->GetClassName(), path, refusal));
        }
    } catch (const Exception& e) {
        return refuse(e.GetMessage());
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    return true;
}

int AddClassFiles(TClassRegistry* registry, const std::vector<std::string>& files,
                  const std::function<void(int done)>& progress)
{
    int registered = 0;
    int done = 0;
    for (const std::string& file : files) {
        std::error_code missing;
        if (std::filesystem::is_regular_file(file, missing)) {
            try {
                TMosUnit unit(file, nullptr, 0.0f);
                std::string refusal;
                if (registry->RegisterUnit(&unit, false, &refusal))
                    ++registered;
                else
                    ShowError(ClassRefusedError(unit.GetClassName(), file, refusal));
            } catch (const Exception& e) {
                ShowError(e.GetMessage());
            }
        }
        if (progress)
            progress(++done);
    }
    return registered;
}
