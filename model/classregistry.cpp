#include "model/classregistry.h"

#include <filesystem>

#include "foundation/stdict.h"
#include "foundation/ststrl.h"
#include "javatools/debuglog/debuglog.h"
#include "model/classinfo.h"
#include "model/interfacelist.h"
#include "model/mosunit.h"
#include "model/userfolders.h"
#include "model/tempclassregistry.h"
#include "model/treeutils.h"
#include "model/vdoptions.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/treeview.h"
#include "platform/win/fixedpath.h"
#include "platform/win/pathcase.h"

const char* const SGeneralException = "General Exception! Contact Vardane if this occurs please.";

namespace {

constexpr int IndexBins = 1999;
const char* const TypeRootNames[] = {"Boolean", "Byte", "Character", "Short", "Integer", "Float", "String", "Array"};
constexpr int TypeRootCount = 8;

std::string LastWord(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string DefaultClassesFolder()
{
    return AddBackSlashL(FindPathIgnoringCase(AddBackSlashL(InstallationDirectory()) + "classes"));
}

} // namespace

TClassRegistry::TClassRegistry(TfrmMain* owner)
    : Owner(owner),
      Options(GetOptions()),
      Tree(std::make_unique<TTreeNodes>()),
      SmallImages(std::make_unique<TImageList>(16, 16)),
      LargeImages(std::make_unique<TImageList>(32, 32))
{
    ClassesFolder = Options ? Options->ClassPath : std::string();
    if (!ClassesFolder.empty()) {
        ClassesFolder = AddBackSlashL(ClassesFolder);
    } else {
        ClassesFolder = DefaultClassesFolder();
        std::error_code error;
        std::filesystem::create_directories(ClassesFolder, error);
        if (Options)
            Options->ClassPath = ClassesFolder;
    }
    // An installation's classes folder is only read: what the user adds
    // goes into the user's own data folder, read beside it.
    OwnFolder = ClassesFolder;
    std::error_code unresolved;
    if (std::filesystem::equivalent(ClassesFolder, DefaultClassesFolder(), unresolved))
        OwnFolder = AddBackSlashL(UserClassesFolder());
    SmallImages->Masked = false;
    LargeImages->Masked = false;
    Tree->Images = SmallImages.get();
    AddTypeRoots();
    ClassIndex = std::make_unique<TStDictionary>(IndexBins);
    ClassIndex->dySetHash(AnsiHashText);
    ClassIndex->dySetEqual(CompareText);
    InterfaceListExtension = "itfl";
    Interfaces = std::make_unique<VDInterfaceList>(ClassesFolder, true);
    LoadIndexes();
    SetClassTreeSort(Tree.get());
    Temp = std::make_unique<VDTempClassRegistry>();
}

TClassRegistry::~TClassRegistry()
{
    Temp.reset();
    try {
        SaveIndexes();
    } catch (const std::exception& e) {
        TheDebugLog().Log(std::string("TClassRegistry: the index files were not all written: ") + e.what());
    }
    UnloadClassInfos(false);
    SortOff(Tree.get());
    Tree->Clear();
    Records.clear();
}

TClassNodeInfo* TClassRegistry::NewRecord()
{
    auto record = std::make_unique<TClassNodeInfo>();
    TClassNodeInfo* added = record.get();
    Records[added] = std::move(record);
    return added;
}

void TClassRegistry::AddTypeRoots()
{
    for (int i = 0; i < TypeRootCount; ++i) {
        TClassNodeInfo* record = NewRecord();
        record->Position = npTypeRoot;
        record->Name = record->Text = TypeRootNames[i];
        record->Image = i;
        TTreeNode* node = Tree->AddChildObject(nullptr, TypeRootNames[i], record);
        node->SetImageIndex(i);
        node->SetSelectedIndex(i);
    }
}

// ------------------------------------------------------------ lookups

TTreeNode* TClassRegistry::FindNode(const std::string& className) const
{
    void* data = nullptr;
    if (className.empty() || !ClassIndex->Exists(className, data))
        return nullptr;
    return static_cast<TTreeNode*>(data);
}

TClassInfo* TClassRegistry::FindOwnClass(const std::string& className)
{
    TTreeNode* node = FindNode(className);
    return node ? GetClassInfo(node) : nullptr;
}

TClassInfo* TClassRegistry::FindClass(const std::string& className)
{
    if (className.empty())
        return nullptr;
    if (TClassInfo* own = FindOwnClass(className))
        return own;
    return Temp ? Temp->FindClass(className) : nullptr;
}

TClassInfo* TClassRegistry::GetClassInfo(TTreeNode* node)
{
    TClassNodeInfo* record = NodeInfo(node);
    if (!record || record->Position == npFolder || record->Position == npTypeRoot)
        return nullptr;
    if (record->LiveClass) // a node of the temporary registry, shown with ours
        return record->LiveClass.get();
    const auto loaded = ClassInfos.find(record->Key);
    if (loaded != ClassInfos.end())
        return loaded->second.get();
    return LoadClassInfo(node);
}

TFileStream* TClassRegistry::RecordFile(TTreeNode* root)
{
    TClassNodeInfo* rootRecord = NodeInfo(root);
    if (!rootRecord)
        return nullptr;
    if (rootRecord->RootStream)
        return rootRecord->RootStream.get();
    const std::string path = FindPathIgnoringCase(FolderOf(root) + root->GetText() + ".reg");
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    try {
        rootRecord->RootStream = std::make_unique<TFileStream>(path, fmOpenReadWrite);
    } catch (const Exception&) {
        // An installation's classes folder may be read-only: lookups still work.
        try {
            rootRecord->RootStream = std::make_unique<TFileStream>(path, fmOpenRead);
        } catch (const Exception&) {
            return nullptr;
        }
    }
    return rootRecord->RootStream.get();
}

TClassInfo* TClassRegistry::LoadClassInfo(TTreeNode* node)
{
    TClassNodeInfo* record = NodeInfo(node);
    TFileStream* stream = RecordFile(record->RootNode);
    if (!stream)
        return nullptr;
    std::unique_ptr<TClassInfo> info;
    try {
        if (record->Position > stream->GetSize())
            throw Exception("the record lies beyond the end of the file");
        stream->SetPosition(record->Position);
        info = std::make_unique<TClassInfo>(stream);
    } catch (const Exception& e) {
        TheDebugLog().Log("TClassRegistry: the class record of " + record->Name + " in " + stream->GetFileName() +
                          " could not be read: " + e.GetMessage());
        return nullptr;
    }
    info->SetKey(record->Key);
    info->SetPosition(record->Position);
    info->SetImage(record->Image);
    TClassInfo* loaded = info.get();
    ClassInfos[record->Key] = std::move(info);
    return loaded;
}

TTreeNode* TClassRegistry::FindPackageNode(const std::string& path) const
{
    std::vector<std::string> words = SplitDots(path);
    if (words.size() == 1 && words[0].empty())
        words.clear();
    TTreeNode* node = Tree->GetFirstNode();
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string wanted = UpperCase(words[i]);
        while (node && !(NodeInfo(node) && NodeInfo(node)->Position == npFolder && UpperCase(node->GetText()) == wanted))
            node = node->GetNextSibling();
        if (!node)
            return nullptr;
        if (i + 1 < words.size())
            node = node->GetFirstChild();
    }
    return node;
}

std::string TClassRegistry::FindAliasName(const std::string& className) const
{
    const std::vector<std::string> words = SplitDots(className);
    const std::string& simple = words.back();
    TTreeNode* root = FindPackageNode(words.front());
    if (!root || words.front().empty())
        return {};
    for (TTreeNode* node = root->GetNext(); node && node->GetParent(); node = node->GetNext()) {
        const TClassNodeInfo* record = NodeInfo(node);
        if (record && LastWord(record->Name) == simple)
            return record->Name;
    }
    return {};
}

TClassInfo* TClassRegistry::FindClassByAlias(const std::string& className)
{
    const std::string alias = FindAliasName(className);
    return alias.empty() ? nullptr : FindOwnClass(alias);
}

TMethodInfo* TClassRegistry::FindMethod(const std::string& className, const std::string& caption)
{
    TClassInfo* info = FindClass(className);
    if (!info)
        return nullptr;
    for (const auto& method : info->GetMethods()) {
        if (method->GetCaption() == caption)
            return method.get();
    }
    return nullptr;
}

TMethodInfo* TClassRegistry::FindMethodById(const std::string& className, std::int32_t id)
{
    TClassInfo* info = FindClass(className);
    if (!info)
        return nullptr;
    for (const auto& method : info->GetMethods()) {
        if (method->GetId() == id)
            return method.get();
    }
    return nullptr;
}

TOpStruct* TClassRegistry::GetClassOperators(const std::string& className)
{
    TClassInfo* info = FindClass(className);
    return info ? info->GetOperators() : nullptr;
}

bool TClassRegistry::IsInterface(const std::string& name) { return Interfaces->HasInterface(name); }

bool TClassRegistry::Implements(const std::string& interfaceName, TClassInfo* info)
{
    if (!info)
        return false;
    if (Interfaces->IsImplementedBy(interfaceName, info->GetClassName()))
        return true;
    std::vector<std::string> ancestors(1);
    for (const char c : info->GetAncestorList()) {
        if (c == ',')
            ancestors.emplace_back();
        else
            ancestors.back() += c;
    }
    for (auto a = ancestors.rbegin(); a != ancestors.rend(); ++a) {
        if (!a->empty() && Interfaces->IsImplementedBy(interfaceName, *a))
            return true;
    }
    return false;
}

bool TClassRegistry::DescribeClass(TClassInfo* info, TClassView& view)
{
    if (!info)
        return false;
    view.ClassName = info->GetClassName();
    view.AncestorList = info->GetAncestorList();
    view.Members = info->GetMembers();
    view.Methods.clear();
    for (const auto& method : info->GetMethods()) {
        TClassMethodView m;
        m.Method = method.get();
        m.Name = method->GetName();
        m.Caption = method->GetCaption();
        m.Flags = method->GetFlags();
        m.Result = method->GetResult();
        m.Parameters = method->GetParameters();
        view.Methods.push_back(std::move(m));
    }
    return true;
}

std::string TClassRegistry::GetNodeName(TTreeNode* node) const
{
    const TClassNodeInfo* record = NodeInfo(node);
    return record ? record->Name : std::string();
}

// ------------------------------------------------------------ changes

bool TClassRegistry::IsDamagedPackage(const std::string& word) const
{
    return DamagedPackages.count(UpperCase(word)) != 0;
}

TTreeNode* TClassRegistry::AddRoot(const std::string& word)
{
    // A record file already there (its index lost) is appended to, never
    // emptied: whatever it holds stays.
    std::error_code missing;
    std::filesystem::create_directories(OwnFolder, missing);
    const std::string path = FindPathIgnoringCase(OwnFolder + word + ".reg");
    auto stream = std::filesystem::is_regular_file(path, missing) ? std::make_unique<TFileStream>(path, fmOpenReadWrite)
                                                         : std::make_unique<TFileStream>(path, fmCreate);
    RootFolders[UpperCase(word)] = OwnFolder;
    TClassNodeInfo* record = NewRecord();
    record->Position = npFolder;
    record->Name = record->Text = word;
    record->Image = niFolder;
    record->SetKey(word);
    record->Flags.Set(nfRootFile);
    record->RootStream = std::move(stream);
    TTreeNode* root = Tree->AddChildObject(nullptr, word, record);
    record->RootNode = root;
    root->SetImageIndex(niFolder);
    root->SetSelectedIndex(niFolder);
    return root;
}

TTreeNode* TClassRegistry::AddPackagePath(const std::string& className)
{
    const std::vector<std::string> words = SplitDots(className);
    if (words.size() < 2)
        return nullptr;
    TTreeNode* current = nullptr;
    TTreeNode* currentRoot = nullptr;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string& word = words[i];
        TTreeNode* found = current ? current->GetFirstChild() : Tree->GetFirstNode();
        while (found && !(NodeInfo(found)->Position == npFolder && CompareText(found->GetText(), word) == 0))
            found = found->GetNextSibling();
        if (found) {
            current = found;
            if (!currentRoot)
                currentRoot = NodeInfo(found)->RootNode ? NodeInfo(found)->RootNode : found;
            continue;
        }
        if (!current) {
            current = currentRoot = AddRoot(word);
            continue;
        }
        TClassNodeInfo* record = NewRecord();
        record->Position = npFolder;
        record->Name = record->Text = word;
        record->Image = niFolder;
        record->SetKey(currentRoot->GetText());
        record->RootNode = currentRoot;
        current = Tree->AddChildObjectFirst(current, word, record);
        current->SetImageIndex(niFolder);
        current->SetSelectedIndex(niFolder);
    }
    return current;
}

void TClassRegistry::IndexClass(const std::string& className, TTreeNode* node)
{
    void* existing = nullptr;
    if (ClassIndex->Exists(className, existing))
        ClassIndex->Update(className, node);
    else
        ClassIndex->Add(className, node);
}

std::string TClassRegistry::ClassNameProblem(const std::string& className, const std::string& unitName)
{
    const std::vector<std::string> words = SplitDots(className);
    const auto shown = [](const std::string& name) {
        return name.size() > 80 ? name.substr(0, 80) + "... (" + std::to_string(name.size()) + " characters)" : name;
    };
    const std::string plain = " is not a plain name of at most " + std::to_string(MaxClassNameLength) + " characters";
    if (words.size() < 2)
        return "the class " + shown(className) + " has no package";
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (!IsPlainClassName(words[i]))
            return "the package name \"" + shown(words[i]) + "\" of the class " + shown(className) + plain;
    if (!IsPlainClassName(words.back()))
        return "the class word \"" + shown(words.back()) + "\" of the class " + shown(className) + plain;
    if (!IsIndexableUnitName(unitName))
        return "the unit name \"" + shown(unitName) + "\" of the class " + shown(className) +
               " is not a file name of at most " + std::to_string(MaxClassNameLength) +
               " characters that begins with no blank";
    return {};
}

std::string TClassRegistry::RegistrationProblem(const TMosUnit* unit) const
{
    const std::string& className = unit->GetClassName();
    if (std::string problem = ClassNameProblem(className, unit->GetName()); !problem.empty())
        return problem;
    if (IsDamagedPackage(SplitDots(className).front()))
        return "the index file of its package could not be read";
    return {};
}

bool TClassRegistry::RegisterUnit(TMosUnit* unit, bool temporary, std::string* refusal)
{
    if (temporary)
        return Temp->AddClass(unit);
    const std::string& className = unit->GetClassName();
    const auto refuse = [&](const std::string& problem) {
        TheDebugLog().Log("TClassRegistry: " + className.substr(0, 300) + " was not registered: " + problem);
        if (refusal)
            *refusal = problem;
        return false;
    };
    if (const std::string problem = RegistrationProblem(unit); !problem.empty())
        return refuse(problem);
    TTreeNode* package = AddPackagePath(className);
    if (!package)
        return refuse("its package could not be made");
    TTreeNode* root = NodeInfo(package)->RootNode;
    TClassNodeInfo* rootRecord = NodeInfo(root);
    if (const std::string problem = TakeIntoOwnFolder(root); !problem.empty())
        return refuse(problem);
    TFileStream* stream = RecordFile(root);
    if (!stream)
        return refuse("the record file " + FolderOf(root) + root->GetText() + ".reg cannot be opened");
    auto info = std::make_unique<TClassInfo>(unit, false);
    const std::int64_t position = stream->Seek(0, soFromEnd);
    info->SetPosition(static_cast<std::int32_t>(position));
    info->SetKey(rootRecord->Name + std::to_string(position));
    try {
        info->WriteToStream(stream);
    } catch (...) {
        stream->SetSize(position); // no half record stays behind
        throw;
    }
    rootRecord->Flags.Set(nfChanged);
    if (TTreeNode* installed = FindNode(className)) {
        // The class keeps its one entry, which now reads the new record. The
        // old description stays loaded: charts may still hold it.
        TClassNodeInfo* record = NodeInfo(installed);
        record->Text = unit->GetName();
        record->Position = static_cast<std::int32_t>(position);
        record->Key = info->GetKey();
        installed->SetText(unit->GetName());
        ClassInfos[record->Key] = std::move(info);
        return true;
    }
    TClassNodeInfo* record = NewRecord();
    record->Name = className;
    record->Text = unit->GetName();
    record->Position = static_cast<std::int32_t>(position);
    record->Image = niClass;
    record->Key = info->GetKey();
    record->RootNode = root;
    TTreeNode* node = Tree->AddChildObject(package, unit->GetName(), record);
    node->SetImageIndex(niClass);
    node->SetSelectedIndex(niClass);
    IndexClass(className, node);
    ClassInfos[record->Key] = std::move(info);
    return true;
}

std::string TClassRegistry::FolderOf(TTreeNode* root) const
{
    const auto found = RootFolders.find(UpperCase(root->GetText()));
    return found == RootFolders.end() ? ClassesFolder : found->second;
}

// A package of the installation gets a copy of its record file in the
// user's folder, where its index is written too: the records keep their
// places, and the installation's files stay as they are.
std::string TClassRegistry::TakeIntoOwnFolder(TTreeNode* root)
{
    const std::string folder = FolderOf(root);
    if (folder == OwnFolder)
        return {};
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(OwnFolder, error);
    const std::string target = OwnFolder + root->GetText() + ".reg";
    if (fs::exists(fs::symlink_status(target, error)))
        return "the record file " + target + " is in the way of the package's own copy";
    const std::string source = FindPathIgnoringCase(folder + root->GetText() + ".reg");
    if (fs::is_regular_file(source, error) && !fs::copy_file(source, target, error))
        return "the record file " + source + " cannot be copied to " + OwnFolder + ": " + error.message();
    NodeInfo(root)->RootStream.reset();
    RootFolders[UpperCase(root->GetText())] = OwnFolder;
    NodeInfo(root)->Flags.Set(nfChanged);
    return {};
}

bool TClassRegistry::UnregisterTemporary(const std::string& className) { return Temp->RemoveClass(className); }

void TClassRegistry::UnloadClassInfos(bool temporaryOnly)
{
    if (temporaryOnly)
        return;
    ClassInfos.clear();
    for (TTreeNode* node = Tree->GetFirstNode(); node; node = node->GetNextSibling())
        node->Collapse(true);
}

void TClassRegistry::FillTreeView(TTreeNodes* view, int mode, bool dropTypeRoots)
{
    if (mode == fmTemporary) {
        Temp->FillTreeView(view);
        return;
    }
    view->Assign(*Tree);
    view->Images = SmallImages.get();
    if (dropTypeRoots) {
        for (int i = 0; i < TypeRootCount; ++i) {
            TTreeNode* first = view->GetFirstNode();
            if (first && NodeInfo(first) && NodeInfo(first)->IsBuiltInType())
                view->Delete(first);
        }
    }
    if (mode != fmBoth)
        return;
    TTreeNodes project;
    Temp->FillTreeView(&project);
    view->BeginUpdate();
    for (TTreeNode* top = project.GetFirstNode(); top; top = top->GetNextSibling()) {
        TTreeNode* copy = view->AddChildObject(nullptr, top->GetText(), top->GetData());
        copy->SetImageIndex(top->GetImageIndex());
        copy->SetSelectedIndex(top->GetSelectedIndex());
        CopyTreeNodes(view, top->GetFirstChild(), copy);
    }
    view->EndUpdate();
}
