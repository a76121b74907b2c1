#pragma once
// TClassNodeInfo: the record behind every node of the class registries'
// trees (type roots, package roots and folders, classes), and the stored
// forms of the registry's index files: the header and the node records.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/flag.h"

class TClassInfo;
class TFileStream;
class TMosUnit;
class TStream;
class TTreeNode;

// A dotted class or package name cut into its words ("a.b" -> a, b).
std::vector<std::string> SplitDots(const std::string& name);

// Record flags.
constexpr int nfTemporary = 0; // a record of the temporary registry
constexpr int nfRootFile = 1;  // a package root with a record file of its own
constexpr int nfChanged = 2;   // the package's index file must be written

// Record positions other than a class record's offset.
constexpr std::int32_t npFolder = -1;
constexpr std::int32_t npTypeRoot = -2;

// Image indexes of the registry trees.
constexpr std::int32_t niFolder = 8;
constexpr std::int32_t niClass = 9;

class TClassNodeInfo {
public:
    TClassNodeInfo();
    // Name: the unit's class name (useClassName) or its name; text: its
    // name. With a root node the image and key come from the root's record.
    TClassNodeInfo(std::int32_t position, bool useClassName, TTreeNode* rootNode, const TMosUnit* unit);
    ~TClassNodeInfo();
    TClassNodeInfo(const TClassNodeInfo&) = delete;
    TClassNodeInfo& operator=(const TClassNodeInfo&) = delete;

    void SetKey(const std::string& prefix);
    bool IsFolder() const { return Position == npFolder; }
    bool IsBuiltInType() const { return Position == npTypeRoot; }

    // The stored record; loading takes the key from the prefix and forgets
    // any root node and stream. A damaged record raises.
    bool LoadFromStream(TStream* stream, const std::string& keyPrefix);
    bool SaveToStream(TStream* stream) const;

    std::string Name;
    std::string Text;
    std::string ThirdText;
    TFlag Flags;
    std::int32_t Position = 0;
    std::int32_t Image = 0;
    std::string Key;
    TTreeNode* RootNode = nullptr;            // not owned
    std::unique_ptr<TFileStream> RootStream;  // a root's open record file
    std::unique_ptr<TClassInfo> LiveClass;    // a temporary registry's class
};

// The record of a node (its Data), or null.
TClassNodeInfo* NodeInfo(const TTreeNode* node);

// The index file's header: signature, version, creation time, reserved.
struct TIndexHeader {
    TIndexHeader() { Reserved.fill(0xDD); }
    std::array<char, 8> Signature{'r', 'e', 'g', ' ', ' ', ' ', ' ', '\0'};
    double Version = 5.07;
    double CreationTime = 0;
    std::array<std::uint8_t, 64> Reserved;
};

constexpr std::int64_t IndexHeaderSize = 88;
constexpr std::int64_t IndexRecordsStart = 92;
constexpr double IndexFileVersion = 5.07;

void WriteIndexHeader(const TIndexHeader& header, TStream* stream);
// Reads signature, version and time; skips the reserved bytes.
void ReadIndexHeader(TIndexHeader& header, TStream* stream);
