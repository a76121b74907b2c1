#include "platform/rtl/stringlist.h"

#include <algorithm>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"

namespace {

[[noreturn]] void RaiseIndexError(int index)
{
    throw EStringListError(Format("List index out of bounds (%d)", {index}));
}

bool NeedsQuotes(const std::string& s)
{
    if (s.empty())
        return true;
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"'; });
}

std::string QuoteText(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

void TStrings::Put(int index, const std::string& s)
{
    void* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

int TStrings::IndexOf(const std::string& s) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (AnsiCompareText(Get(i), s) == 0)
            return i;
    return -1;
}

int TStrings::Add(const std::string& s)
{
    const int index = GetCount();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const std::string& s, void* object)
{
    const int index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const std::string& s, void* object)
{
    Insert(index, s);
    PutObject(index, object);
}

void TStrings::AddStrings(const TStrings& strings)
{
    BeginUpdate();
    for (int i = 0; i < strings.GetCount(); ++i)
        AddObject(strings.Get(i), strings.GetObject(i));
    EndUpdate();
}

void TStrings::Assign(const TStrings& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    Clear();
    AddStrings(source);
    EndUpdate();
}

int TStrings::IndexOfObject(const void* object) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

int TStrings::IndexOfName(const std::string& name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const std::string line = Get(i);
        const size_t eq = line.find('=');
        if (eq != std::string::npos && AnsiCompareText(line.substr(0, eq), name) == 0)
            return i;
    }
    return -1;
}

void TStrings::Exchange(int index1, int index2)
{
    const std::string s1 = Get(index1);
    void* o1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s1);
    PutObject(index2, o1);
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    const std::string s = Get(curIndex);
    void* object = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, object);
}

bool TStrings::Equals(const TStrings& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i)
        if (Get(i) != other.Get(i))
            return false;
    return true;
}

std::string TStrings::GetName(int index) const
{
    const std::string line = Get(index);
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStrings::GetValue(const std::string& name) const
{
    const int index = IndexOfName(name);
    if (index < 0)
        return {};
    const std::string line = Get(index);
    return line.substr(line.find('=') + 1);
}

void TStrings::SetValue(const std::string& name, const std::string& value)
{
    const int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    if (index >= 0)
        Put(index, name + "=" + value);
    else
        Add(name + "=" + value);
}

std::string TStrings::GetText() const
{
    std::string text;
    for (int i = 0; i < GetCount(); ++i)
        text += Get(i) + "\r\n";
    return text;
}

void TStrings::SetText(const std::string& text)
{
    BeginUpdate();
    Clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        Add(text.substr(pos, end - pos));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        pos = end + 1;
    }
    EndUpdate();
}

std::string TStrings::GetCommaText() const
{
    std::string text;
    for (int i = 0; i < GetCount(); ++i) {
        if (i > 0)
            text += ',';
        const std::string s = Get(i);
        text += NeedsQuotes(s) ? QuoteText(s) : s;
    }
    return text;
}

void TStrings::SetCommaText(const std::string& text)
{
    BeginUpdate();
    Clear();
    size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ')
            ++pos;
    };
    skipBlanks();
    while (pos < text.size()) {
        std::string item;
        if (text[pos] == '"') {
            ++pos;
            while (pos < text.size()) {
                if (text[pos] == '"') {
                    if (pos + 1 < text.size() && text[pos + 1] == '"') {
                        item += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                item += text[pos++];
            }
        } else {
            while (pos < text.size() && static_cast<unsigned char>(text[pos]) > ' ' && text[pos] != ',')
                item += text[pos++];
        }
        Add(item);
        skipBlanks();
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            skipBlanks();
        }
    }
    EndUpdate();
}

void TStrings::LoadFromStream(TStream& stream)
{
    SetText(stream.ReadBytes(stream.Remaining()));
}

void TStrings::SaveToStream(TStream& stream) const
{
    stream.WriteBytes(GetText());
}

void TStrings::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TStrings::SaveToFile(const std::string& fileName) const
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

int TStringList::CompareStrings(const std::string& a, const std::string& b) const
{
    return CaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        RaiseIndexError(index);
}

void TStringList::Changing()
{
    if (UpdateCount == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed()
{
    if (UpdateCount == 0 && OnChange)
        OnChange(this);
}

void TStringList::EndUpdate()
{
    if (UpdateCount > 0 && --UpdateCount == 0)
        Changed();
}

std::string TStringList::Get(int index) const
{
    CheckIndex(index);
    return Items[index].first;
}

void TStringList::Put(int index, const std::string& s)
{
    if (Sorted)
        throw EStringListError("Operation not allowed on sorted string list");
    CheckIndex(index);
    Changing();
    Items[index].first = s;
    Changed();
}

void* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return Items[index].second;
}

void TStringList::PutObject(int index, void* object)
{
    CheckIndex(index);
    Changing();
    Items[index].second = object;
    Changed();
}

void TStringList::InsertItem(int index, const std::string& s, void* object)
{
    Changing();
    Items.insert(Items.begin() + index, {s, object});
    Changed();
}

void TStringList::Insert(int index, const std::string& s)
{
    if (Sorted)
        throw EStringListError("Operation not allowed on sorted string list");
    if (index < 0 || index > GetCount())
        RaiseIndexError(index);
    InsertItem(index, s, nullptr);
}

int TStringList::Add(const std::string& s)
{
    if (!Sorted) {
        InsertItem(GetCount(), s, nullptr);
        return GetCount() - 1;
    }
    int index = 0;
    if (Find(s, index)) {
        if (Duplicates == dupIgnore)
            return index;
        if (Duplicates == dupError)
            throw EStringListError("String list does not allow duplicates");
    }
    InsertItem(index, s, nullptr);
    return index;
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    Items.erase(Items.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    if (Items.empty())
        return;
    Changing();
    Items.clear();
    Changed();
}

int TStringList::IndexOf(const std::string& s) const
{
    if (!Sorted) {
        for (int i = 0; i < GetCount(); ++i)
            if (CompareStrings(Items[i].first, s) == 0)
                return i;
        return -1;
    }
    int index = 0;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(const std::string& s, int& index) const
{
    int lo = 0;
    int hi = GetCount() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareStrings(Items[mid].first, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (Duplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort()
{
    Changing();
    std::stable_sort(Items.begin(), Items.end(),
                     [this](const auto& a, const auto& b) { return CompareStrings(a.first, b.first) < 0; });
    Changed();
}

void TStringList::CustomSort(const std::function<int(TStringList&, int, int)>& compare)
{
    // Insertion sort keeps the compare function's view of indices honest.
    Changing();
    for (int i = 1; i < GetCount(); ++i)
        for (int j = i; j > 0 && compare(*this, j - 1, j) > 0; --j)
            std::swap(Items[j - 1], Items[j]);
    Changed();
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted && !Sorted)
        Sort();
    Sorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == CaseSensitive)
        return;
    CaseSensitive = caseSensitive;
    if (Sorted)
        Sort();
}
