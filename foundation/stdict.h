#pragma once
// TStDictionary: names to untyped data pointers in a fixed number of hash
// bins, each a chain that a successful lookup reorders (found node first).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/stbase.h"

class TStrings;

// Bin index 0 to size - 1 of a name.
using TDictHashFunc = int (*)(const std::string& s, int size);

int AnsiHashStr(const std::string& s, int size);
int AnsiHashText(const std::string& s, int size); // case-blind
int AnsiELFHashStr(const std::string& s, int size);
int AnsiELFHashText(const std::string& s, int size);

class TStDictNode : public TStNode {
public:
    TStDictNode(const std::string& name, void* data) : TStNode(data), Name(name) {}

    static TStNodeClass StaticClass();
    TStNodeClass ClassType() const override { return StaticClass(); }
    const std::string& GetName() const { return Name; }

private:
    friend class TStDictionary;
    TStDictNode* Next = nullptr;
    std::string Name;
};

class TStDictionary : public TStContainer {
public:
    explicit TStDictionary(int hashSize);
    ~TStDictionary() override;

    std::string ClassName() const override { return "TStDictionary"; }
    // From another dictionary (names and data, not the bins or hooks); the
    // rest goes to the base, which refuses.
    void Assign(const TPersistent* source) override;
    void Assign(const TStrings& source);
    void Clear() override;
    // A failed load leaves the dictionary empty, its loaded data disposed.
    void LoadFromStream(TStream& stream) override;
    void StoreToStream(TStream& stream) override;
    // Lookups pass the searched name first; 0 means equal.
    virtual int DoEqual(const std::string& string1, const std::string& string2);

    void Add(const std::string& name, void* data);
    bool Exists(const std::string& name, void*& data);
    void Update(const std::string& name, void* data);
    void Delete(const std::string& name);
    bool Find(void* data, std::string& name);
    // Action may free the node it is given (its next link is read first).
    TStNode* Iterate(TIterateFunc action, void* otherData);
    // 0 for an index outside the bins.
    int BinCount(int index);
    void GetItems(TStrings& strings);
    void SetItems(const TStrings& strings);
    // Moves every node of d here and frees d (d becomes null). A duplicate
    // without ignoreDups raises 54 and leaves both dictionaries as they were,
    // d still the caller's. With ignoreDups a duplicate's node is freed, its
    // data left alone.
    void Join(std::unique_ptr<TStDictionary>& d, bool ignoreDups);

    // The hash and the equality change only while the dictionary is empty.
    void dySetEqual(TStringCompareFunc func);
    void dySetHash(TDictHashFunc func);
    void dySetHashSize(int size);
    int GetHashSize() const { return HashSize; }
    TStringCompareFunc GetEqual() const { return Equal; }
    TDictHashFunc GetHash() const { return Hash; }

    TStStringCompareEvent OnEqual;

private:
    struct TLookup {
        TStDictNode* Node = nullptr;
        TStDictNode* Prev = nullptr;
        int Bin = 0;
    };
    TLookup Lookup(const std::string& name);
    void LinkAtHead(TStDictNode* node, int bin);
    void LoadEntries(TReader& reader);
    void MoveNodesFrom(TStDictionary& d, bool ignoreDups);

    int HashSize = 0;
    TStringCompareFunc Equal;
    TDictHashFunc Hash;
    std::vector<TStDictNode*> Bins;
    bool IgnoreDups = false;
};
