#include "editor/engine/stringscanner.h"

#include <algorithm>
#include <cstring>

#include "editor/engine/smbase.h"
#include "platform/rtl/exception.h"

void TStringScanner::Init(const std::string& text)
{
    Text = text;
    Len = static_cast<std::int32_t>(text.size());
    Pos = Len == 0 ? 0 : 1;
}

char TStringScanner::yychar() const
{
    if (Len == 0 || Pos < 1 || Pos > Len)
        return '\0';
    return Text[static_cast<size_t>(Pos - 1)];
}

void TStringScanner::yyadvance()
{
    if (Pos <= Len)
        ++Pos;
}

void TStringScanner::yyretard()
{
    if (Pos > 0)
        --Pos;
}

void TFastMemoryStream::Initialize(const char* buffer)
{
    Memory = buffer;
    Size = buffer ? static_cast<std::int64_t>(std::strlen(buffer)) : 0;
    Position = 0;
}

std::int64_t TFastMemoryStream::Read(void* buffer, std::int64_t count)
{
    const std::int64_t n = std::clamp<std::int64_t>(Size - Position, 0, std::max<std::int64_t>(count, 0));
    if (n > 0) {
        std::memcpy(buffer, Memory + Position, static_cast<size_t>(n));
        Position += n;
    }
    return n;
}

std::int64_t TFastMemoryStream::Write(const void*, std::int64_t) { throw EStreamError(SMLoadStr(SM_READ_ONLY_STREAM)); }

void TFastMemoryStream::SetSize(std::int64_t) { throw EStreamError(SMLoadStr(SM_READ_ONLY_STREAM)); }

std::int64_t TFastMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case soFromBeginning: Position = offset; break;
    case soFromCurrent: Position += offset; break;
    case soFromEnd: Position = Size + offset; break;
    }
    Position = std::max<std::int64_t>(Position, 0);
    return Position;
}

bool TSM_CompareMem(const void* p1, const void* p2, std::int32_t len)
{
    return len <= 0 || std::memcmp(p1, p2, static_cast<size_t>(len)) == 0;
}

char TSM_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

char LowerChar(char c) { return TSM_lower(c); }
