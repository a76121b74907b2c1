#pragma once
// The character stream that the lexer, keyword matcher, searches and
// template keys read: a read-only cursor over a document's records, one
// flat sequence of characters in which each line break is one CR.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "editor/engine/smbase.h"
#include "editor/engine/textstore.h"
#include "platform/rtl/stream.h"

class TCustomEdStream : public TStream {
public:
    virtual char GetYYchar() const = 0;
    virtual std::int32_t GetYYpos() const = 0;
    virtual void SetYYpos(std::int32_t pos) = 0;
    virtual bool yyeof() const = 0;
    virtual void yyadvance() = 0;
    virtual void yyretard() = 0;
};

// Final, with the per-character steps inline: the lexer calls them for
// every character of the text.
class TEdStream final : public TCustomEdStream {
public:
    // Reads the document the editor shows (nil: no text).
    explicit TEdStream(const TTextStore* store);

    // Binds the stream to a record and the offset in it; lineStart is the
    // record's first character index.
    void UseBuffer(const TLine* line, std::int32_t lineOffset, std::int32_t lineStart);

    char GetYYchar() const override
    {
        // One unsigned comparison also rules out a negative offset.
        if (!Line || static_cast<std::uint32_t>(LineOffset) > static_cast<std::uint32_t>(Line->Len))
            return '\0';
        return Line->Text[LineOffset];
    }
    std::int32_t GetYYpos() const override { return Position; }
    void SetYYpos(std::int32_t pos) override
    {
        const std::int64_t d = static_cast<std::int64_t>(pos) - Actual;
        if (Line && (d <= 0 ? -d <= LineOffset : d < Line->Len - LineOffset)) {
            LineOffset += static_cast<std::int32_t>(d); // within the record
            Actual = pos;
            Position = pos;
            return;
        }
        MoveTo(pos);
    }
    bool yyeof() const override { return Position > LastIndex; }
    void yyadvance() override
    {
        if (Line && LineOffset < Line->Len - 1) {
            ++Position;
            ++Actual;
            ++LineOffset;
            return;
        }
        AdvanceRecord();
    }
    void yyretard() override;
    // Moves on over the characters flagged, within the record and never
    // onto its last character; returns how many it passed.
    std::int32_t SkipInRecord(const TCharFlags& chars)
    {
        if (!Line || LineOffset < 0)
            return 0;
        const char* text = Line->Text.get();
        const std::int32_t last = Line->Len - 1;
        std::int32_t i = LineOffset;
        while (i < last && chars[static_cast<unsigned char>(text[i])])
            ++i;
        return Moved(i - LineOffset);
    }
    // The same over all characters but stop, a word at a time (the inside
    // of a comment).
    std::int32_t SkipInRecordTo(char stop)
    {
        if (!Line || LineOffset < 0 || LineOffset >= Line->Len - 1)
            return 0;
        const char* from = Line->Text.get() + LineOffset;
        const auto rest = static_cast<std::size_t>(Line->Len - 1 - LineOffset);
        const void* found = std::memchr(from, stop, rest);
        return Moved(found ? static_cast<std::int32_t>(static_cast<const char*>(found) - from)
                           : static_cast<std::int32_t>(rest));
    }

    // How many characters from the cursor on can be read and stepped over
    // one at a time without reaching the record's last character or
    // passing the end of the text: a scan over RecordText() may take them
    // and then StepInRecord. 0 when a step there is no plain move.
    std::int32_t RoomInRecord() const
    {
        if (!Line || LineOffset < 0 || Position != Actual)
            return 0;
        const std::int64_t room = std::min<std::int64_t>(Line->Len - 1 - LineOffset,
                                                         static_cast<std::int64_t>(LastIndex) - Position + 1);
        return room > 0 ? static_cast<std::int32_t>(room) : 0;
    }
    const char* RecordText() const { return Line->Text.get(); }
    void StepInRecord(std::int32_t n) { Moved(n); }

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() override { return NumChars; }
    void SetSize(std::int64_t size) override;

    std::int32_t GetLineOffset() const { return LineOffset; }
    const TLine* GetLine() const { return Line; }
    std::int32_t GetNumChars() const { return NumChars; }

private:
    std::int32_t Moved(std::int32_t n)
    {
        LineOffset += n;
        Position += n;
        Actual += n;
        return n;
    }
    void ReadCount();
    // yyadvance from a record's last character or past the text's end.
    void AdvanceRecord();
    void MoveTo(std::int32_t pos);

    const TTextStore* Store = nullptr;
    std::int32_t LastIndex = 0;
    std::int32_t NumChars = 0;
    const TLine* Line = nullptr;
    std::int32_t Position = 0;
    std::int32_t LineOffset = 0;
    std::int32_t Actual = 0; // where the cursor really is
};
