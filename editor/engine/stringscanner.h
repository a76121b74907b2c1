#pragma once
// Small readers that the text-form parsers share: a character scanner over
// a string, a read-only stream over a caller's buffer, byte comparison and
// ASCII lower-casing.
#include <cstdint>
#include <string>

#include "platform/rtl/persistent.h"
#include "platform/rtl/stream.h"

class TStringScanner : public TObject {
public:
    TStringScanner() = default;
    explicit TStringScanner(const std::string& text) { Init(text); }
    std::string ClassName() const override { return "TStringScanner"; }

    void Init(const std::string& text);
    void Setyypos(std::int32_t n) { Pos = n; }
    std::int32_t Getyypos() const { return Pos; }
    bool yyeof() const { return Len == 0 || Pos > Len; }
    bool yybof() const { return Len == 0 || Pos == 1; }
    char yychar() const;
    void yyadvance();
    void yyretard();

    std::string Text;
    std::int32_t Len = 0;
    std::int32_t Pos = 0; // 1-based
};

// Reads a NUL-terminated buffer in place; the buffer stays the caller's.
class TFastMemoryStream : public TStream {
public:
    explicit TFastMemoryStream(const char* buffer = nullptr) { Initialize(buffer); }
    void Initialize(const char* buffer);

    std::int64_t Read(void* buffer, std::int64_t count) override;
    // EStreamError "Cannot write to a read-only stream".
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() override { return Size; }
    void SetSize(std::int64_t size) override;

private:
    const char* Memory = nullptr;
    std::int64_t Size = 0;
    std::int64_t Position = 0;
};

bool TSM_CompareMem(const void* p1, const void* p2, std::int32_t len);
char TSM_lower(char c);
char LowerChar(char c);
