#pragma once
// A unit's store of inline-code pages by numeric id (the flowchart editor's
// cache of code editors and its ".ilc" file). The editor installs a factory
// at start-up; until then a unit has no store: it makes no pages, answers
// no lines and leaves the ".ilc" file alone.
#include <functional>
#include <memory>
#include <string>

class TMosUnit;
class TStringList;
class TStrings;
// The code editor of the editor control library, only passed on.
class VDSyntaxMemo;

class TInlineCodeStore {
public:
    virtual ~TInlineCodeStore() = default;

    // A new page holding the lines, under counter + 1; its id.
    virtual int AddPage(const TStrings& lines) = 0;
    virtual VDSyntaxMemo* GetMemo(int id) = 0;
    virtual TStrings* GetLines(int id) = 0;
    // The unit file's path: the store writes beside it with the extension
    // "ilc". 1 when done.
    virtual int SaveToFile(const std::string& unitPath) = 0;
    virtual void LoadFromFile(const std::string& unitPath, TStringList* filesRead) = 0;
    // A digest of every page's id and text, as the editors hold it now.
    virtual std::size_t TextDigest() { return 0; }
};

using TInlineCodeStoreFactory = std::function<std::unique_ptr<TInlineCodeStore>(TMosUnit* unit)>;
// An empty factory removes it.
void SetInlineCodeStoreFactory(TInlineCodeStoreFactory factory);
std::unique_ptr<TInlineCodeStore> CreateInlineCodeStore(TMosUnit* unit);
