#include "editor/control/syntaxmemostrings.h"

#include <cstring>
#include <vector>

#include "editor/control/syntaxmemo.h"
#include "platform/rtl/stream.h"
#include "platform/win/messages.h"

namespace {

constexpr int LineBufferSize = 4096;

// Line breaks made CR LF, whatever they were.
std::string CRLFLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            const char other = c == '\r' ? '\n' : '\r';
            if (i + 1 < text.size() && text[i + 1] == other)
                ++i;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

int TSyntaxMemoStrings::GetCount() const
{
    const auto count = static_cast<int>(Memo->Perform(EM_GETLINECOUNT, 0, 0));
    if (count == 1 && Memo->GetNumChars() == 0)
        return 0;
    return count;
}

std::string TSyntaxMemoStrings::Get(int index) const
{
    std::vector<char> buffer(LineBufferSize + 1, '\0');
    const std::uint16_t size = LineBufferSize;
    std::memcpy(buffer.data(), &size, sizeof size);
    const auto copied = static_cast<size_t>(Memo->Perform(EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data())));
    return std::string(buffer.data(), copied);
}

std::int32_t TSyntaxMemoStrings::LineStart(int index) const
{
    if (index < 0 || index >= static_cast<int>(Memo->Perform(EM_GETLINECOUNT, 0, 0)))
        return -1;
    return static_cast<std::int32_t>(Memo->Perform(EM_LINEINDEX, static_cast<WPARAM>(index), 0));
}

std::int32_t TSyntaxMemoStrings::LineLength(std::int32_t start) const
{
    return static_cast<std::int32_t>(Memo->Perform(EM_LINELENGTH, static_cast<WPARAM>(start), 0));
}

void TSyntaxMemoStrings::ReplaceRange(std::int32_t from, std::int32_t to, const std::string& text)
{
    Memo->Perform(EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
    Memo->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TSyntaxMemoStrings::Put(int index, const std::string& s)
{
    const std::int32_t start = LineStart(index);
    if (start < 0)
        return;
    ReplaceRange(start, start + LineLength(start), s);
}

void TSyntaxMemoStrings::Insert(int index, const std::string& s)
{
    if (index < 0)
        return;
    const std::int32_t start = LineStart(index);
    if (start >= 0) {
        ReplaceRange(start, start, s + "\r\n");
        return;
    }
    // Past the last line: the line before is continued or filled.
    const std::int32_t before = LineStart(index - 1);
    if (before < 0)
        return;
    const std::int32_t length = LineLength(before);
    if (length > 0)
        ReplaceRange(before + length, before + length, "\r" + s);
    else
        ReplaceRange(before, before, s.empty() ? std::string("\r") : s);
}

void TSyntaxMemoStrings::Delete(int index)
{
    const std::int32_t start = LineStart(index);
    if (start < 0)
        return;
    const std::int32_t next = LineStart(index + 1);
    ReplaceRange(start, next >= 0 ? next : start + LineLength(start), std::string());
}

void TSyntaxMemoStrings::Clear() { Memo->Clear(); }

void TSyntaxMemoStrings::BeginUpdate()
{
    if (UpdateCount++ == 0)
        SetUpdateState(true);
}

void TSyntaxMemoStrings::EndUpdate()
{
    if (UpdateCount > 0 && --UpdateCount == 0)
        SetUpdateState(false);
}

void TSyntaxMemoStrings::SetUpdateState(bool updating)
{
    Memo->Perform(WM_SETREDRAW, updating ? 0 : 1, 0);
    if (updating)
        return;
    Memo->Perform(CM_SHOWINGCHANGED, 0, 0);
    Memo->Invalidate();
}

std::string TSyntaxMemoStrings::GetTextStr() const
{
    const std::int32_t length = Memo->GetTextLen();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const auto copied = Memo->Perform(WM_GETTEXT, static_cast<WPARAM>(length) + 1, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

void TSyntaxMemoStrings::SetTextStr(const std::string& value)
{
    const std::string text = CRLFLineBreaks(value);
    if (static_cast<std::int32_t>(text.size()) == Memo->GetTextLen() && text == GetTextStr())
        return;
    Memo->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    Memo->Perform(CM_TEXTCHANGED, 0, 0);
}

void TSyntaxMemoStrings::AddStrings(const TStrings& strings)
{
    TMemoryStream stream;
    strings.SaveToStream(stream);
    stream.SetPosition(0);
    Memo->LoadFromStream(stream);
}

void TSyntaxMemoStrings::Assign(const TStrings& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    struct TEnd {
        TSyntaxMemoStrings& Lines;
        ~TEnd() { Lines.EndUpdate(); }
    } end{*this};
    Clear();
    AddStrings(source);
}

void TSyntaxMemoStrings::LoadFromStream(TStream& stream) { Memo->LoadFromStream(stream); }

void TSyntaxMemoStrings::SaveToStream(TStream& stream) const { Memo->SaveToStream(stream); }
