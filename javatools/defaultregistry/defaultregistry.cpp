// Makes the installation's default class registry: every class of the list
// is described by the class-description tool in the installation's own
// embedded machine, read by the converter, completed from its Java source
// when the source root holds one, and registered; the index and record
// files of the packages then replace those of the installation's classes
// folder whole. A class listed with the word "inherited" after its name
// (the window controls, whose useful methods their ancestors declare) is
// described with the public methods and fields of its ancestors below
// java.lang.Object that it does not override or hide, deprecated methods
// left out. Any failure names the class and ends with exit code 1.
//
// defaultregistry <installation> <class list> <source root> <work folder>
#include <algorithm>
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

constexpr const char* InheritedWord = "inherited";

struct TListedClass {
    std::string Name;
    bool Inherited = false;
};

class TRegistryOwner : public TMainWindowProvider {
public:
    TClassRegistry* GetClassRegistry() override { return Registry; }
    TClassLookup* GetClassLookup() override { return Registry; }
    TClassRegistry* Registry = nullptr;
};

std::vector<TListedClass> ReadClassList(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw TFailure{"cannot read the class list " + path};
    std::vector<TListedClass> classes;
    for (std::string line; std::getline(file, line);) {
        line = TrimL(line);
        if (line.empty() || line[0] == '#')
            continue;
        TListedClass listed;
        const std::size_t blank = line.find(' ');
        listed.Name = line.substr(0, blank);
        if (blank != std::string::npos) {
            if (TrimL(line.substr(blank)) != InheritedWord)
                throw TFailure{"the class list " + path + " has an unknown word in: " + line};
            listed.Inherited = true;
        }
        classes.push_back(listed);
    }
    return classes;
}

std::string SimpleName(const std::string& className) { return className.substr(className.rfind('.') + 1); }

// A class description's parts: the header line and its three counted sections.
struct TDescription {
    std::string Header;
    std::vector<std::string> Constructors;
    std::vector<std::string> Fields;
    std::vector<std::string> Methods;
};

std::vector<std::string> ReadSection(std::istream& in, const std::string& path)
{
    std::string line;
    if (!std::getline(in, line))
        throw TFailure{path + " is cut short"};
    const int count = std::atoi(line.c_str());
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        if (!std::getline(in, line))
            throw TFailure{path + " is cut short"};
        lines.push_back(line);
    }
    return lines;
}

TDescription ReadDescription(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    TDescription description;
    if (!in || !std::getline(in, description.Header))
        throw TFailure{"cannot read " + path};
    description.Constructors = ReadSection(in, path);
    description.Fields = ReadSection(in, path);
    description.Methods = ReadSection(in, path);
    return description;
}

void WriteSection(std::ostream& out, const std::vector<std::string>& lines)
{
    out << lines.size() << '\n';
    for (const std::string& line : lines)
        out << line << '\n';
}

void WriteDescription(const std::string& path, const TDescription& description)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << description.Header << '\n';
    WriteSection(out, description.Constructors);
    WriteSection(out, description.Fields);
    WriteSection(out, description.Methods);
    if (!out)
        throw TFailure{"cannot write " + path};
}

// The parent named by a header "[abstract ]class : super" or "class:super".
std::string ParentOf(const TDescription& description)
{
    const std::size_t colon = description.Header.rfind(':');
    return colon == std::string::npos ? std::string() : TrimL(description.Header.substr(colon + 1));
}

// What makes a method line one method: its name and parameter types.
std::string MethodKey(const std::string& line)
{
    const std::size_t open = line.find('(');
    const std::size_t start = line.rfind(' ', open);
    return start == std::string::npos ? line : line.substr(start + 1);
}

std::string FieldKey(const std::string& line) { return line.substr(line.rfind(' ') + 1); }

// "name(type,type)" of the public methods of a class that are deprecated.
std::set<std::string> DeprecatedMethods(const std::string& className)
{
    std::set<std::string> keys;
    JNIEnv* env = GetJavaVM()->GetEnv();
    std::string jniName = className;
    for (char& c : jniName)
        if (c == '.')
            c = '/';
    const jclass cls = env->FindClass(jniName.c_str());
    const jclass classClass = env->FindClass("java/lang/Class");
    const jclass methodClass = env->FindClass("java/lang/reflect/Method");
    const jclass deprecated = env->FindClass("java/lang/Deprecated");
    if (!cls || !classClass || !methodClass || !deprecated) {
        env->ExceptionClear();
        throw TFailure{"cannot look at the methods of " + className};
    }
    const jmethodID getMethods = env->GetMethodID(classClass, "getMethods", "()[Ljava/lang/reflect/Method;");
    const jmethodID typeName = env->GetMethodID(classClass, "getTypeName", "()Ljava/lang/String;");
    const jmethodID isAnnotated = env->GetMethodID(methodClass, "isAnnotationPresent", "(Ljava/lang/Class;)Z");
    const jmethodID getName = env->GetMethodID(methodClass, "getName", "()Ljava/lang/String;");
    const jmethodID getParameters = env->GetMethodID(methodClass, "getParameterTypes", "()[Ljava/lang/Class;");
    const auto text = [env](jobject string) {
        const char* chars = env->GetStringUTFChars(static_cast<jstring>(string), nullptr);
        std::string copy = chars ? chars : "";
        env->ReleaseStringUTFChars(static_cast<jstring>(string), chars);
        env->DeleteLocalRef(string);
        return copy;
    };
    const auto methods = static_cast<jobjectArray>(env->CallObjectMethod(cls, getMethods));
    for (jsize i = 0; methods && i < env->GetArrayLength(methods); ++i) {
        const jobject method = env->GetObjectArrayElement(methods, i);
        if (env->CallBooleanMethod(method, isAnnotated, deprecated)) {
            std::string key = text(env->CallObjectMethod(method, getName)) + "(";
            const auto types = static_cast<jobjectArray>(env->CallObjectMethod(method, getParameters));
            for (jsize t = 0; t < env->GetArrayLength(types); ++t) {
                const jobject type = env->GetObjectArrayElement(types, t);
                key += (t > 0 ? "," : "") + text(env->CallObjectMethod(type, typeName));
                env->DeleteLocalRef(type);
            }
            env->DeleteLocalRef(types);
            keys.insert(key + ")");
        }
        env->DeleteLocalRef(method);
    }
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        throw TFailure{"cannot look at the methods of " + className};
    }
    return keys;
}

// The class's own description completed with what its ancestors below
// java.lang.Object declare and it neither overrides nor hides.
void AddInherited(const std::string& className, const std::string& jmfFolder)
{
    const std::string path = jmfFolder + "/" + SimpleName(className) + ".jmf";
    TDescription own = ReadDescription(path);
    const std::set<std::string> deprecated = DeprecatedMethods(className);
    std::set<std::string> methods;
    std::set<std::string> fields;
    const auto keep = [&](const TDescription& from) {
        for (const std::string& line : from.Methods)
            if (methods.insert(MethodKey(line)).second && !deprecated.count(MethodKey(line)) && &from != &own)
                own.Methods.push_back(line);
        for (const std::string& line : from.Fields)
            if (fields.insert(FieldKey(line)).second && &from != &own)
                own.Fields.push_back(line);
    };
    keep(own);
    own.Methods.erase(std::remove_if(own.Methods.begin(), own.Methods.end(),
                                     [&](const std::string& line) { return deprecated.count(MethodKey(line)) > 0; }),
                      own.Methods.end());
    int depth = 0;
    for (std::string parent = ParentOf(own); !parent.empty() && parent != "java.lang.Object";) {
        const std::string folder = jmfFolder + "/ancestors/" + std::to_string(++depth);
        fs::create_directories(folder);
        if (!RunJMF(GetJavaVM()->GetClassPathOption(), parent, folder))
            throw TFailure{"the class-description tool did not describe its ancestor " + parent};
        const TDescription ancestor = ReadDescription(folder + "/" + SimpleName(parent) + ".jmf");
        keep(ancestor);
        parent = ParentOf(ancestor);
    }
    WriteDescription(path, own);
}

std::string SourcePath(const std::string& sourceRoot, const std::string& className)
{
    std::string relative = className;
    for (char& c : relative)
        if (c == '.')
            c = '/';
    return sourceRoot + "/" + relative + ".java";
}

void RegisterClass(TClassRegistry& registry, const TListedClass& listed, const std::string& jmfFolder,
                   const std::string& sourceRoot)
{
    const std::string& className = listed.Name;
    const std::string failed = "cannot register " + className + ": ";
    if (!RunJMF(GetJavaVM()->GetClassPathOption(), className, jmfFolder))
        throw TFailure{failed + "the class-description tool did not describe it"};
    if (listed.Inherited)
        AddInherited(className, jmfFolder);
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
        reader = std::make_unique<JMHParam>(source, unit, converter.GetJavaTypes());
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
    const std::vector<TListedClass> classes = ReadClassList(listPath);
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
        for (const TListedClass& listed : classes) {
            try {
                RegisterClass(registry, listed, (work / "jmf").string(), sourceRoot);
            } catch (const std::exception& e) {
                throw TFailure{"cannot register " + listed.Name + ": " + e.what()};
            }
            packages.insert(listed.Name.substr(0, listed.Name.find('.')));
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
