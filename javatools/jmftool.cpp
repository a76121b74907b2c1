#include "javatools/jmftool.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "javatools/jniframe.h"
#include "javatools/vdjavavm.h"
#include "platform/ui/qtstring.h"

namespace fs = std::filesystem;

bool RunJMF(const std::string& classPath, const std::string& className, const std::string& folder)
{
    JNIEnv* env = GetJavaVM() ? GetJavaVM()->GetEnv() : nullptr;
    if (!env)
        return false;
    TJniLocalFrame frame(env);
    jclass tool = env->FindClass("vardane/tools/JMF");
    if (!tool) {
        ClearJavaException(env);
        return false;
    }
    jmethodID constructor =
        env->GetMethodID(tool, "<init>", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Z)V");
    if (!constructor) {
        ClearJavaException(env);
        return false;
    }
    jstring path = TextToJString(env, classPath);
    jstring name = TextToJString(env, className);
    jstring where = TextToJString(env, folder);
    if (!path || !name || !where) {
        ClearJavaException(env);
        return false;
    }
    jobject made = env->NewObject(tool, constructor, path, name, where, JNI_FALSE);
    if (ClearJavaException(env) || !made)
        return false;
    const std::string simple = className.substr(className.rfind('.') == std::string::npos ? 0 : className.rfind('.') + 1);
    std::error_code error;
    return fs::is_regular_file(fs::path(folder) / (simple + ".jmf"), error);
}

namespace {

class TClassFileReader {
public:
    explicit TClassFileReader(const std::string& path) : File(path, std::ios::binary) {}
    bool Ok() const { return static_cast<bool>(File); }
    std::uint32_t U(int bytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | static_cast<std::uint8_t>(File.get());
        return value;
    }
    void Skip(std::uint32_t bytes) { File.ignore(bytes); }
    std::string Text(std::uint32_t bytes)
    {
        std::string text(bytes, '\0');
        File.read(text.data(), bytes);
        return text;
    }

private:
    std::ifstream File;
};

// Bytes of a constant-pool entry after its tag; 0 for an unknown tag.
std::uint32_t ConstantSize(std::uint32_t tag)
{
    switch (tag) {
    case 7: case 8: case 16: case 19: case 20: return 2;
    case 15: return 3;
    case 3: case 4: case 9: case 10: case 11: case 12: case 17: case 18: return 4;
    case 5: case 6: return 8;
    default: return 0;
    }
}

} // namespace

std::string RecordedClassName(const std::string& classFile)
{
    TClassFileReader reader(classFile);
    if (!reader.Ok() || reader.U(4) != 0xCAFEBABEu)
        return "";
    reader.Skip(4);
    const std::uint32_t count = reader.U(2);
    std::vector<std::string> texts(count);
    std::vector<std::uint32_t> classNames(count);
    for (std::uint32_t i = 1; i < count && reader.Ok(); ++i) {
        const std::uint32_t tag = reader.U(1);
        if (tag == 1) {
            texts[i] = reader.Text(reader.U(2));
        } else if (tag == 7) {
            classNames[i] = reader.U(2);
        } else if (const std::uint32_t size = ConstantSize(tag)) {
            reader.Skip(size);
            if (tag == 5 || tag == 6)
                ++i; // eight-byte constants take two slots
        } else {
            return "";
        }
    }
    reader.Skip(2);
    const std::uint32_t self = reader.U(2);
    if (!reader.Ok() || self >= count || classNames[self] >= count)
        return "";
    std::string name = texts[classNames[self]];
    for (char& c : name)
        if (c == '/')
            c = '.';
    return name;
}

std::string ClassFileProblem(const std::string& classFile)
{
    if (classFile.empty())
        return "No Java class file is named.";
    std::error_code error;
    if (!fs::is_regular_file(classFile, error))
        return "The class file " + PathForMessage(classFile) + " does not exist.";
    if (RecordedClassName(classFile).empty())
        return "The file " + PathForMessage(classFile) +
               " is not a Java class file: choose the \".class\" file the Java compiler made.";
    return {};
}

namespace {

// The folder above the package folders the class file records; the file
// system's root when its folder does not end in them.
fs::path PackageRoot(const fs::path& folder, const std::string& recordedName)
{
    fs::path root = folder;
    std::string package = recordedName.substr(0, recordedName.rfind('.') == std::string::npos ? 0 : recordedName.rfind('.'));
    while (!package.empty()) {
        const auto dot = package.rfind('.');
        const std::string last = dot == std::string::npos ? package : package.substr(dot + 1);
        if (root.filename() != last)
            return folder.root_path();
        root = root.parent_path();
        package = dot == std::string::npos ? "" : package.substr(0, dot);
    }
    return root;
}

} // namespace

std::string ClassPackageRoot(const std::string& classFile)
{
    const fs::path file = fs::absolute(classFile).lexically_normal();
    return PackageRoot(file.parent_path(), RecordedClassName(file.string())).string();
}

bool RunClassDescriptionTool(const std::string& classFile, bool usePath)
{
    const fs::path file = fs::absolute(classFile).lexically_normal();
    const fs::path folder = file.parent_path();
    fs::path root = folder;
    std::string className = file.stem().string();
    if (usePath) {
        root = ClassPackageRoot(file.string());
        className = file.lexically_relative(root).replace_extension().generic_string();
        for (char& c : className)
            if (c == '/')
                c = '.';
    }
    if (::chdir(root.c_str()) != 0)
        return false;
    return GetJavaVM() && RunJMF(GetJavaVM()->GetClassPathOption(), className, folder.string());
}
