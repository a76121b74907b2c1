// The registry's index files: every one read when the registry is built,
// the changed ones written when it goes.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "foundation/stdict.h"
#include "foundation/ststrl.h"
#include "javatools/debuglog/debuglog.h"
#include "model/classregistry.h"
#include "model/identifiers.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/treeview.h"

namespace {

const TIndexHeader FreshHeader;

// A file that is not a readable index file: what is wrong with it.
class EIndexFileError : public Exception {
public:
    using Exception::Exception;
};

struct TTextLine {
    std::string Text;
    int Level = 0;
};

// One line per node: a blank or tab per level, the text, CR LF. A line may
// go at most one level deeper than the one before; only the first is at
// level 0.
std::vector<TTextLine> ParseTreeText(const std::string& text)
{
    std::vector<TTextLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t level = 0;
        while (level < line.size() && (line[level] == ' ' || line[level] == '\t'))
            ++level;
        TTextLine parsed{line.substr(level), static_cast<int>(level)};
        const int previous = lines.empty() ? -1 : lines.back().Level;
        if (parsed.Level > previous + 1 || (!lines.empty() && parsed.Level == 0))
            throw EIndexFileError("the tree text is damaged");
        lines.push_back(std::move(parsed));
    }
    if (lines.empty())
        throw EIndexFileError("the tree text is empty");
    return lines;
}

bool ValidVersion(double version)
{
    return std::isfinite(version) && version > 0 && version <= FreshHeader.Version + 1e-9;
}

std::string RootNameOf(const std::string& fileName)
{
    return fileName.substr(0, fileName.find('.'));
}

} // namespace

// Node texts are package words and class names; the root's names the
// record file beside the index, so nothing else may pass.
bool IsPlainClassName(const std::string& name)
{
    if (name.empty() || name.size() > MaxClassNameLength || (name[0] >= '0' && name[0] <= '9'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || c == '_' || c == '$' || u >= 0xC0;
    });
}

bool IsIndexableUnitName(const std::string& name)
{
    return IsSafeUnitName(name) && name.size() <= MaxClassNameLength && name.front() != ' ';
}

void TClassRegistry::RefuseIndexFile(const std::filesystem::path& file, const std::string& reason)
{
    const std::string package = RootNameOf(file.filename().string());
    DamagedPackages.insert(UpperCase(package));
    TheDebugLog().Log("TClassRegistry: " + file.string() + " could not be read and stays as it is: " + reason);
    RefusedIndexes.push_back("The class index " + file.string() + " cannot be read: " + reason +
                             ". It stays as it is; the classes of the package " + package +
                             " are missing, and none can be registered into it.");
}

namespace {

std::vector<std::filesystem::path> IndexFilesOf(const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_directory(error) && LowerCase(entry.path().extension().string()) == ".idx")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// The user's own folder first: a package the user added classes to is read
// from there, whole, in place of the installation's.
void TClassRegistry::LoadIndexes()
{
    std::vector<std::filesystem::path> files;
    if (OwnFolder != ClassesFolder)
        files = IndexFilesOf(OwnFolder);
    std::set<std::string> own;
    for (const auto& file : files)
        own.insert(UpperCase(RootNameOf(file.filename().string())));
    for (const auto& file : IndexFilesOf(ClassesFolder))
        if (own.count(UpperCase(RootNameOf(file.filename().string()))) == 0)
            files.push_back(file);
    for (const auto& file : files) {
        try {
            LoadIndexFile(file.string());
        } catch (const Exception& e) {
            RefuseIndexFile(file, e.GetMessage());
        } catch (const std::exception& e) {
            RefuseIndexFile(file, e.what());
        }
    }
}

// Everything is read and checked before the first node enters the tree, so
// a damaged file adds nothing.
void TClassRegistry::LoadIndexFile(const std::string& path)
{
    const std::string rootName = RootNameOf(std::filesystem::path(path).filename().string());
    TMemoryStream data;
    data.LoadFromFile(path);
    if (data.GetSize() < IndexRecordsStart)
        throw EIndexFileError("the file ends early");
    TIndexHeader header;
    ReadIndexHeader(header, &data);
    if (header.Signature != FreshHeader.Signature)
        throw EIndexFileError("it is not an index file");
    if (!ValidVersion(header.Version))
        throw EIndexFileError("unknown version");
    const std::int32_t textOffset = data.ReadInt32();
    if (textOffset < IndexRecordsStart || textOffset > data.GetSize())
        throw EIndexFileError("the tree text lies outside the file");
    const auto& bytes = data.Bytes();
    const std::vector<TTextLine> lines =
        ParseTreeText(std::string(bytes.begin() + textOffset, bytes.end()));
    std::vector<std::unique_ptr<TClassNodeInfo>> read;
    data.SetPosition(IndexRecordsStart);
    try {
        for (size_t i = 0; i < lines.size(); ++i) {
            auto record = std::make_unique<TClassNodeInfo>();
            record->LoadFromStream(&data, rootName);
            if (data.GetPosition() > textOffset)
                throw EIndexFileError("the node records run into the tree text");
            read.push_back(std::move(record));
        }
    } catch (const EReadError&) {
        throw EIndexFileError("the node records end early");
    }
    // A class's text is its unit's name; the root's names the record file.
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = lines[i].Text;
        const bool isClass = i > 0 && read[i]->Position >= 0;
        if (!(isClass ? IsIndexableUnitName(text) : IsPlainClassName(text)))
            throw EIndexFileError("\"" + text.substr(0, MaxClassNameLength) + "\" is not a plain " +
                                  (isClass ? "unit" : "class") + " name");
    }
    Header = header;
    RootFolders[UpperCase(rootName)] = AddBackSlashL(std::filesystem::path(path).parent_path().string());
    std::vector<TTreeNode*> parents; // by level
    Tree->BeginUpdate();
    for (size_t i = 0; i < lines.size(); ++i) {
        TClassNodeInfo* record = read[i].get();
        Records[record] = std::move(read[i]);
        record->Flags.Assign(nfRootFile, i == 0);
        record->Flags.Reset(nfChanged); // only what changes from now on is written back
        const size_t level = static_cast<size_t>(lines[i].Level);
        parents.resize(level);
        TTreeNode* node = Tree->AddChildObject(level == 0 ? nullptr : parents[level - 1], lines[i].Text, record);
        parents.push_back(node);
        node->SetImageIndex(record->Image);
        node->SetSelectedIndex(record->Image);
        record->RootNode = parents.front();
        if (record->Position >= 0)
            IndexClass(record->Name, node);
    }
    Tree->EndUpdate();
}

void TClassRegistry::SaveIndexes()
{
    for (TTreeNode* root = Tree->GetFirstNode(); root; root = root->GetNextSibling()) {
        TClassNodeInfo* record = NodeInfo(root);
        if (record && !record->IsBuiltInType() && record->Flags.Test(nfChanged))
            WriteIndexFile(root);
    }
}

void TClassRegistry::WriteIndexFile(TTreeNode* root)
{
    const std::string path = FolderOf(root) + root->GetText() + ".idx";
    DebugLog& log = TheDebugLog();
    std::error_code missing;
    if (std::filesystem::exists(path, missing)) {
        log.Log("TClassRegistry: " + path + " exists!  Getting file Attributes.");
        if (::access(path.c_str(), R_OK | W_OK) != 0) {
            log.Log("TClassRegistry: Changing attributes in " + path);
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0 || ::chmod(path.c_str(), st.st_mode | S_IRUSR | S_IWUSR) != 0 ||
                ::access(path.c_str(), R_OK | W_OK) != 0) {
                log.Log("TClassRegistry: " + path + " attributes can't be changed :(");
                throw Exception(SGeneralException);
            }
        }
    }
    TIndexHeader header;
    header.CreationTime = Now();
    TMemoryStream data;
    WriteIndexHeader(header, &data);
    data.WriteInt32(0);
    std::string text;
    const int rootLevel = root->GetLevel();
    for (TTreeNode* node = root; node && (node == root || node->GetLevel() > rootLevel); node = node->GetNext()) {
        NodeInfo(node)->SaveToStream(&data);
        text.append(static_cast<size_t>(node->GetLevel() - rootLevel), '\t');
        text += node->GetText() + "\r\n";
    }
    const std::int64_t textOffset = data.GetPosition();
    data.WriteBytes(text);
    data.SetPosition(IndexHeaderSize);
    data.WriteInt32(static_cast<std::int32_t>(textOffset));
    const auto& bytes = data.Bytes();
    SaveFileAtomically(path, std::string(bytes.begin(), bytes.end()));
    Header = header;
    TClassNodeInfo* record = NodeInfo(root);
    record->RootStream.reset();
    record->Flags.Reset(nfChanged);
}
