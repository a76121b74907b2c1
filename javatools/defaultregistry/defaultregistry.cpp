// Makes the installation's default class registry: every class of the list
// is described by the class-description tool in the installation's own
// embedded machine, read by the converter, completed from its Java source
// when the source root holds one, and registered; the index and record
// files of the packages then replace those of the installation's classes
// folder whole. Any failure names the class and ends with exit code 1.
//
// defaultregistry <installation> <class list> <source root> <work folder>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/ststrl.h"
#include "javatools/jmfconv.h"
#include "javatools/jmftool.h"
#include "javatools/jmhparam.h"
#include "javatools/vdjavavm.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/mosunit.h"
#include "model/vdoptions.h"

namespace fs = std::filesystem;

namespace {

struct TFailure {
    std::string Text;
};

class TRegistryOwner : public TMainWindowProvider {
public:
    TClassRegistry* GetClassRegistry() override { return Registry; }
    TClassLookup* GetClassLookup() override { return Registry; }
    TClassRegistry* Registry = nullptr;
};

std::vector<std::string> ReadClassList(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw TFailure{"cannot read the class list " + path};
    std::vector<std::string> names;
    for (std::string line; std::getline(file, line);) {
        line = TrimL(line);
        if (!line.empty() && line[0] != '#')
            names.push_back(line);
    }
    return names;
}

std::string SimpleName(const std::string& className) { return className.substr(className.rfind('.') + 1); }

std::string SourcePath(const std::string& sourceRoot, const std::string& className)
{
    std::string relative = className;
    for (char& c : relative)
        if (c == '.')
            c = '/';
    return sourceRoot + "/" + relative + ".java";
}

void RegisterClass(TClassRegistry& registry, const std::string& className, const std::string& jmfFolder,
                   const std::string& sourceRoot)
{
    const std::string failed = "cannot register " + className + ": ";
    if (!RunJMF(GetJavaVM()->GetClassPathOption(), className, jmfFolder))
        throw TFailure{failed + "the class-description tool did not describe it"};
    TJMFConv converter;
    try {
        converter.Read(jmfFolder + "/" + SimpleName(className) + ".jmf");
    } catch (const Exception& e) {
        throw TFailure{failed + e.GetMessage()};
    }
    std::unique_ptr<TMosUnit> unit = converter.ReleaseUnit();
    if (!unit)
        throw TFailure{failed + "its description cannot be read"};
    std::unique_ptr<JMHParam> reader;
    if (const std::string source = SourcePath(sourceRoot, className); fs::is_regular_file(source)) {
        reader = std::make_unique<JMHParam>(source, unit);
        reader->Parse();
    }
    TMosUnit* registered = reader ? reader->GetUnit() : unit.get();
    if (!registry.RegisterUnit(registered, false))
        throw TFailure{failed + "the registry refused it"};
}

// Copies beside the target, then renames over it: the folder never holds
// half a file.
void ReplaceWhole(const fs::path& from, const fs::path& to)
{
    const fs::path temporary = to.string() + ".new";
    std::error_code error;
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(temporary, to, error);
    if (error)
        throw TFailure{"cannot write " + to.string() + ": " + error.message()};
}

void Build(const std::string& installation, const std::string& listPath, const std::string& sourceRoot,
           const fs::path& work)
{
    const std::vector<std::string> classes = ReadClassList(listPath);
    fs::remove_all(work);
    for (const char* sub : {"registry", "c", "classes", "jmf"})
        fs::create_directories(work / sub);
    ::setenv("KORVEX_INSTALL_DIR", installation.c_str(), 1);
    ::setenv("KORVEX_REGISTRY_DIR", (work / "registry").c_str(), 1);
    ::setenv("KORVEX_DRIVE_C", (work / "c").c_str(), 1);
    CreateOptions();
    GetOptions()->ClassPath = (work / "classes").string();
    CreateJavaVM();
    if (!GetJavaVM()->GetEnv())
        throw TFailure{"the Java machine of " + installation + " did not start"};

    TRegistryOwner owner;
    SetMainWindowProvider(&owner);
    std::set<std::string> packages;
    {
        TClassRegistry registry(nullptr);
        owner.Registry = &registry;
        for (const std::string& className : classes) {
            try {
                RegisterClass(registry, className, (work / "jmf").string(), sourceRoot);
            } catch (const std::exception& e) {
                throw TFailure{"cannot register " + className + ": " + e.what()};
            }
            packages.insert(className.substr(0, className.find('.')));
        }
        registry.SaveIndexes();
        owner.Registry = nullptr;
    }
    SetMainWindowProvider(nullptr);
    for (const std::string& package : packages)
        for (const char* extension : {".idx", ".reg"})
            ReplaceWhole(work / "classes" / (package + extension),
                         fs::path(installation) / "classes" / (package + extension));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: defaultregistry <installation> <class list> <source root> <work folder>\n";
        return 2;
    }
    try {
        Build(argv[1], argv[2], argv[3], fs::absolute(argv[4]));
    } catch (const TFailure& failure) {
        std::cerr << "default class registry: " << failure.Text << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "default class registry: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
