#pragma once
// The editor's Lines: a TStrings that reads and changes an editor control
// through its edit-control messages, so that string-list code drives it.
#include <string>

#include "platform/rtl/stringlist.h"

class TCustomSyntaxMemo;
class TStream;

class TCustomSyntaxMemoStrings : public TStrings {
protected:
    bool FKeepUpdate = false;
};

class TSyntaxMemoStrings : public TCustomSyntaxMemoStrings {
public:
    explicit TSyntaxMemoStrings(TCustomSyntaxMemo* memo) : Memo(memo) {}

    int GetCount() const override;
    // A line longer than 4096 characters is cut there.
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    void* GetObject(int) const override { return nullptr; }
    void PutObject(int, void*) override {}
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    void BeginUpdate() override;
    void EndUpdate() override;

    // The TStrings base does not dispatch these: they reach the editor
    // when called on the adapter itself.
    std::string GetText() const { return GetTextStr(); }
    void SetText(const std::string& value) { SetTextStr(value); }
    std::string GetTextStr() const;
    void SetTextStr(const std::string& value);
    void AddStrings(const TStrings& strings);
    void Assign(const TStrings& source);
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;

    TCustomSyntaxMemo* Memo;

private:
    void SetUpdateState(bool updating);
    // The start of line index, or -1 when there is no such line.
    std::int32_t LineStart(int index) const;
    std::int32_t LineLength(std::int32_t start) const;
    void ReplaceRange(std::int32_t from, std::int32_t to, const std::string& text);
    int UpdateCount = 0;
};
