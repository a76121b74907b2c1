#pragma once
// A unit's inline-code editors by page id and their ".ilc" file beside the
// unit file.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "model/inlinecodestore.h"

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
    std::size_t GetCount() const { return Memos.size(); }

    int AddPage(const TStrings& lines) override;
    VDSyntaxMemo* GetMemo(int id) override;
    TStrings* GetLines(int id) override;
    int SaveToFile(const std::string& unitPath) override;
    // A missing file reads as an empty cache.
    void LoadFromFile(const std::string& unitPath, TStringList* filesRead) override;

private:
    std::int32_t LastID = 0;
    std::map<std::int32_t, std::unique_ptr<VDSyntaxMemo>> Memos;
};

// Makes every unit created from now on keep its inline code in a
// VDInlineCodeCache.
void InstallInlineCodeCache();
