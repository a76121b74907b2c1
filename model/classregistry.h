#pragma once
// TClassRegistry: the catalogue of every Java class that programs built
// with the IDE can use, grouped in packages. Each top-level package keeps an
// index file (".idx", its subtree of the registry tree) and a record file
// (".reg", its class records) in the classes folder; class records are read
// on first use and kept. The open project's classes live in the temporary
// registry, asked after the registry's own index. The registry answers the
// model's class lookups (TClassLookup).
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/classlookup.h"
#include "model/classnodeinfo.h"

class TClassInfo;
class TFileStream;
class TImageList;
class TMethodInfo;
class TMosUnit;
class TStDictionary;
class TTreeNode;
class TTreeNodes;
class TfrmMain;
class VDInterfaceList;
class VDTempClassRegistry;
class VDOptions;
struct TOpStruct;

// FillTreeView modes.
enum : int { fmRegistry = 0, fmTemporary = 1, fmBoth = 2 };

class TClassRegistry : public TClassLookup {
public:
    // Reads the classes folder ("Class Path" of the options, else the
    // installation's "classes", made when missing): the interface lists and
    // every index file. A damaged index file is left out (and untouched) and
    // named in the debug log. When that folder is the installation's, it is
    // only read: the packages the user adds or adds classes to are written
    // to, and read from, the user's own folder (UserClassesFolder), whose
    // index of a package stands for the installation's.
    explicit TClassRegistry(TfrmMain* owner);
    // Writes the index files of the changed packages; a failure there is
    // written to the debug log (call SaveIndexes first to see it).
    ~TClassRegistry() override;
    TClassRegistry(const TClassRegistry&) = delete;
    TClassRegistry& operator=(const TClassRegistry&) = delete;

    // Lookups.
    TClassInfo* FindClass(const std::string& className) override;
    TTreeNode* FindNode(const std::string& className) const;
    TClassInfo* GetClassInfo(TTreeNode* node);
    TTreeNode* FindPackageNode(const std::string& path) const;
    std::string FindAliasName(const std::string& className) const;
    TClassInfo* FindClassByAlias(const std::string& className);
    TMethodInfo* FindMethod(const std::string& className, const std::string& caption);
    TMethodInfo* FindMethodById(const std::string& className, std::int32_t id);
    TOpStruct* GetClassOperators(const std::string& className);
    bool IsInterface(const std::string& name) override;
    bool Implements(const std::string& interfaceName, TClassInfo* info) override;
    bool DescribeClass(TClassInfo* info, TClassView& view) override;
    double GetVersion() const { return Header.Version; }
    std::string GetNodeName(TTreeNode* node) const;
    TImageList* GetSmallImages() const { return SmallImages.get(); }
    TImageList* GetLargeImages() const { return LargeImages.get(); }

    // Changes. A class of the registry's own (not temporary) needs a package
    // and a package whose index file could be read; false when refused,
    // with why in refusal when given (also written to the debug log). A
    // class already registered is replaced, never listed twice.
    bool RegisterUnit(TMosUnit* unit, bool temporary, std::string* refusal = nullptr);
    // Why a class of that name cannot be one of the registry's own (its
    // package words name files, and they, its class word and the unit's
    // name, the class's text, are read back from the index); empty when it
    // can.
    static std::string ClassNameProblem(const std::string& className, const std::string& unitName);
    // The same, and a package whose index file could not be read.
    std::string RegistrationProblem(const TMosUnit* unit) const;
    bool UnregisterTemporary(const std::string& className);
    void UnloadClassInfos(bool temporaryOnly);
    void FillTreeView(TTreeNodes* view, int mode, bool dropTypeRoots);
    // Imports the classes of a component package (a ZIP archive); false,
    // with the reason shown, when it cannot be imported.
    bool ImportPackage(const std::string& path);
    // Writes the index file of every changed package (each replaced whole)
    // and closes its record file. A file that cannot be made writable
    // raises program string 3; later packages are then not written.
    void SaveIndexes();

    TTreeNodes* GetTree() const { return Tree.get(); }
    VDTempClassRegistry* GetTempRegistry() const { return Temp.get(); }
    VDInterfaceList* GetInterfaceList() const { return Interfaces.get(); }
    const std::string& GetClassesFolder() const { return ClassesFolder; }
    // Where what the user adds is written (with a trailing separator).
    const std::string& GetOwnFolder() const { return OwnFolder; }
    const TIndexHeader& GetHeader() const { return Header; }
    TfrmMain* GetOwner() const { return Owner; }
    // What the user is told of each index file left out when the registry
    // was made (the file and why), in the order read.
    const std::vector<std::string>& GetRefusedIndexes() const { return RefusedIndexes; }

private:
    TClassNodeInfo* NewRecord();
    void AddTypeRoots();
    void LoadIndexes();
    void LoadIndexFile(const std::string& path);
    void RefuseIndexFile(const std::filesystem::path& file, const std::string& reason);
    void WriteIndexFile(TTreeNode* root);
    TTreeNode* AddPackagePath(const std::string& className);
    TTreeNode* AddRoot(const std::string& word);
    TFileStream* RecordFile(TTreeNode* root);
    TClassInfo* LoadClassInfo(TTreeNode* node);
    TClassInfo* FindOwnClass(const std::string& className);
    void IndexClass(const std::string& className, TTreeNode* node);
    bool IsDamagedPackage(const std::string& word) const;
    // The folder of a top-level package's files.
    std::string FolderOf(TTreeNode* root) const;
    // Empty, or why the package's files cannot be moved to the own folder.
    std::string TakeIntoOwnFolder(TTreeNode* root);

    TIndexHeader Header;
    TfrmMain* Owner;
    VDOptions* Options = nullptr;
    std::unique_ptr<TTreeNodes> Tree;
    std::unique_ptr<TImageList> SmallImages;
    std::unique_ptr<TImageList> LargeImages;
    std::map<std::string, std::unique_ptr<TClassInfo>> ClassInfos;
    std::string ClassesFolder;
    std::string OwnFolder;
    std::map<std::string, std::string> RootFolders; // upper-case package word -> folder
    std::unique_ptr<VDTempClassRegistry> Temp;
    std::unique_ptr<TStDictionary> ClassIndex;
    std::unique_ptr<VDInterfaceList> Interfaces;
    std::map<const TClassNodeInfo*, std::unique_ptr<TClassNodeInfo>> Records;
    std::set<std::string> DamagedPackages; // upper case
    std::vector<std::string> RefusedIndexes;
};

// What an index file holds as a node text: a package word or a class name
// of letters, digits, '_' and '$', at most MaxClassNameLength bytes.
constexpr std::size_t MaxClassNameLength = 200;
bool IsPlainClassName(const std::string& name);
// A class node's text, its unit's name: a unit name may hold blanks ("Demo
// Constants"), but not first (the index's lines are indented by blanks), and
// at most MaxClassNameLength bytes.
bool IsIndexableUnitName(const std::string& name);

// Program string 3.
extern const char* const SGeneralException;
