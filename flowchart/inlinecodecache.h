#pragma once
// A unit's inline-code pages by page id and their ".ilc" file beside the
// unit file. A page read from the file stays plain text until it is shown:
// a unit may hold many pages, and an editor is a widget.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/inlinecodestore.h"
#include "platform/rtl/stringlist.h"

class VDSyntaxMemo;

class VDInlineCodeCache : public TInlineCodeStore {
public:
    VDInlineCodeCache();
    ~VDInlineCodeCache() override;
    VDInlineCodeCache(const VDInlineCodeCache&) = delete;
    VDInlineCodeCache& operator=(const VDInlineCodeCache&) = delete;

    // The cache owns the editor from now on; its page id.
    std::int32_t AddMemo(std::unique_ptr<VDSyntaxMemo> memo);
    std::int32_t GetLastID() const { return LastID; }

    std::size_t GetCount() const { return Pages.size(); }

    int AddPage(const TStrings& lines) override;
    // Makes the page's editor on first use.
    VDSyntaxMemo* GetMemo(int id) override;
    // The page's lines; until the page is shown they are not its editor's,
    // and the list is good until then.
    TStrings* GetLines(int id) override;
    int SaveToFile(const std::string& unitPath) override;
    // A missing file reads as an empty cache. A damaged file raises and
    // leaves the cache as it was.
    void LoadFromFile(const std::string& unitPath, TStringList* filesRead) override;
    std::size_t TextDigest() override;

private:
    // One page: the text as read, then a list once asked for, then the
    // editor once shown.
    struct TPage {
        std::vector<std::string> Text;
        std::unique_ptr<TStringList> List;
        std::unique_ptr<VDSyntaxMemo> Memo;
    };
    static TStrings& LinesOf(TPage& page);

    std::int32_t LastID = 0;
    std::map<std::int32_t, TPage> Pages;
};

// Makes every unit created from now on keep its inline code in a
// VDInlineCodeCache.
void InstallInlineCodeCache();
