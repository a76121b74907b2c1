#pragma once
// An in-memory inline-code store, as the editor would install; it records
// the paths it was asked to save to and load from.
#include <map>
#include <string>
#include <vector>

#include "model/inlinecodestore.h"
#include "platform/rtl/stringlist.h"

class MemoryStore : public TInlineCodeStore {
public:
    int AddPage(const TStrings& lines) override
    {
        Pages[++Counter].Assign(lines);
        return Counter;
    }
    VDSyntaxMemo* GetMemo(int) override { return nullptr; }
    TStrings* GetLines(int id) override
    {
        const auto found = Pages.find(id);
        return found == Pages.end() ? nullptr : &found->second;
    }
    int SaveToFile(const std::string& path) override
    {
        Saved.push_back(path);
        return 1;
    }
    void LoadFromFile(const std::string& path, TStringList*) override { Loaded.push_back(path); }

    int Counter = 0;
    std::map<int, TStringList> Pages;
    std::vector<std::string> Saved;
    std::vector<std::string> Loaded;
};
