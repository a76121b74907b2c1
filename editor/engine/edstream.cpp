#include "editor/engine/edstream.h"

#include <algorithm>
#include <cstring>

#include "editor/engine/smbase.h"
#include "editor/engine/textstore.h"

TEdStream::TEdStream(const TTextStore* store) : Store(store) { NumChars = store ? store->GetNumChars() : 0; }

void TEdStream::ReadCount()
{
    NumChars = Store ? Store->GetNumChars() : 0;
    LastIndex = NumChars > 0 ? NumChars - 1 : 0;
}

void TEdStream::UseBuffer(const TLine* line, std::int32_t lineOffset, std::int32_t lineStart)
{
    Line = line;
    LineOffset = lineOffset;
    Position = lineStart + lineOffset;
    Actual = Position;
    ReadCount();
}

void TEdStream::AdvanceRecord()
{
    if (!Line)
        return;
    if (Line->Next) {
        Line = Line->Next;
        LineOffset = 0;
        ++Position;
        ++Actual;
        return;
    }
    if (LineOffset == Line->Len - 1) {
        ++Position;
        ++Actual;
    }
    LineOffset = Line->Len;
}

void TEdStream::yyretard()
{
    if (!Line)
        return;
    if (LineOffset > 0) {
        --Position;
        --Actual;
        --LineOffset;
        return;
    }
    if (Line->Prev) {
        Line = Line->Prev;
        LineOffset = Line->Len - 1;
        --Position;
        --Actual;
    }
}

void TEdStream::MoveTo(std::int32_t pos)
{
    if (!Line)
        return;
    // Measured from where the cursor really stands, which differs from
    // Position after a move past either end was clamped.
    std::int64_t d = static_cast<std::int64_t>(pos) - Actual;
    std::int64_t moved = 0;
    if (d < 0) {
        d = -d;
        while (d > 0) {
            if (d <= LineOffset) {
                LineOffset -= static_cast<std::int32_t>(d);
                moved -= d;
                break;
            }
            if (!Line->Prev) {
                moved -= LineOffset;
                LineOffset = 0;
                break;
            }
            d -= LineOffset + 1;
            moved -= LineOffset + 1;
            Line = Line->Prev;
            LineOffset = Line->Len - 1;
        }
    } else {
        while (d > 0) {
            const std::int32_t rest = Line->Len - LineOffset;
            if (rest > d) {
                LineOffset += static_cast<std::int32_t>(d);
                moved += d;
                break;
            }
            moved += rest;
            if (!Line->Next) {
                LineOffset = Line->Len;
                break;
            }
            d -= rest;
            LineOffset = 0;
            Line = Line->Next;
        }
    }
    Actual += static_cast<std::int32_t>(moved);
    Position = pos;
}

std::int64_t TEdStream::Read(void* buffer, std::int64_t count)
{
    auto* out = static_cast<char*>(buffer);
    std::int64_t total = 0;
    while (count > 0 && Position < NumChars && Line) {
        const std::int32_t available = std::max(0, Line->Len - LineOffset);
        if (available < count) {
            std::memcpy(out + total, Line->Text.get() + LineOffset, static_cast<size_t>(available));
            Position += available;
            Actual += available;
            total += available;
            count -= available;
            // At the end the cursor stays after the last character, bound.
            if (Line->Next) {
                LineOffset = 0;
                Line = Line->Next;
            } else {
                LineOffset = Line->Len;
                break;
            }
        } else {
            std::memcpy(out + total, Line->Text.get() + LineOffset, static_cast<size_t>(count));
            Position += static_cast<std::int32_t>(count);
            Actual += static_cast<std::int32_t>(count);
            LineOffset += static_cast<std::int32_t>(count);
            total += count;
            count = 0;
        }
    }
    return total;
}

std::int64_t TEdStream::Write(const void*, std::int64_t) { throw EStreamError(SMLoadStr(SM_READ_ONLY_STREAM)); }

void TEdStream::SetSize(std::int64_t) { throw EStreamError(SMLoadStr(SM_READ_ONLY_STREAM)); }

std::int64_t TEdStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case soFromBeginning:
        SetYYpos(static_cast<std::int32_t>(offset));
        break;
    case soFromCurrent:
        if (offset != 0)
            SetYYpos(Position + static_cast<std::int32_t>(offset));
        break;
    case soFromEnd:
        if (Store)
            SetYYpos(NumChars - static_cast<std::int32_t>(offset));
        break;
    }
    return Position;
}
