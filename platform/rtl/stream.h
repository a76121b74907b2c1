#pragma once
// Streams of the class library: little-endian fixed-width values and the
// stored string form (32-bit length counting the terminating NUL, the bytes,
// the NUL).
#include <cstdint>
#include <cstdio>
#include <limits>
#include <functional>
#include <string>
#include <vector>

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

// File-stream modes: the open mode in the low bits, sharing in 0x10-0x40
// (sharing has no effect here), fmCreate on its own.
constexpr std::uint16_t fmOpenRead = 0x0000;
constexpr std::uint16_t fmOpenWrite = 0x0001;
constexpr std::uint16_t fmOpenReadWrite = 0x0002;
constexpr std::uint16_t fmShareCompat = 0x0000;
constexpr std::uint16_t fmShareExclusive = 0x0010;
constexpr std::uint16_t fmShareDenyWrite = 0x0020;
constexpr std::uint16_t fmShareDenyRead = 0x0030;
constexpr std::uint16_t fmShareDenyNone = 0x0040;
constexpr std::uint16_t fmCreate = 0xFFFF;

class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Raw transfer: the number of bytes moved, which may be short.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t GetPosition() { return Seek(0, soFromCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, soFromBeginning); }
    virtual std::int64_t GetSize();
    virtual void SetSize(std::int64_t size) = 0;
    std::int64_t Remaining() { return GetSize() - GetPosition(); }

    // Whole transfers: a short read raises EReadError "Stream read error",
    // a short write EWriteError "Stream write error"; a stream of a file
    // adds the file's name and the reason.
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    std::int64_t CopyFrom(TStream& source, std::int64_t count); // count 0: all of source

    std::int8_t ReadInt8();
    std::uint8_t ReadUInt8();
    std::int16_t ReadInt16();
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    std::int64_t ReadInt64();
    float ReadFloat();
    double ReadDouble();
    bool ReadBool(); // one byte, non-zero is true
    // The stored string form; a negative length, or one larger than what
    // remains, raises EReadError before anything is allocated.
    std::string ReadString();
    std::string ReadBytes(std::int64_t count);

    void WriteInt8(std::int8_t v);
    void WriteUInt8(std::uint8_t v);
    void WriteInt16(std::int16_t v);
    void WriteUInt16(std::uint16_t v);
    void WriteInt32(std::int32_t v);
    void WriteUInt32(std::uint32_t v);
    void WriteInt64(std::int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteBool(bool v);
    void WriteString(const std::string& s);
    void WriteBytes(const std::string& bytes);

    // The file the bytes come from or go to; empty for a stream of no file.
    virtual std::string Origin() const { return {}; }

protected:
    // The error text alone for a stream of no file, else with the file's
    // name and the reason.
    std::string ErrorText(const std::string& text, const std::string& reason) const;
};

class THandleStream : public TStream {
public:
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;
    int GetHandle() const { return Handle; }

protected:
    int Handle = -1;
};

// A file opened by name; failures raise EFOpenError or EFCreateError with
// the file name and the system's reason.
class TFileStream : public THandleStream {
public:
    TFileStream(const std::string& fileName, std::uint16_t mode);
    ~TFileStream() override;
    const std::string& GetFileName() const { return FileName; }
    std::string Origin() const override { return FileName; }

private:
    std::string FileName;
};

// What a file may be before it is read whole: at most MaxSize bytes, and
// when Magic is given, a file that does not start with it is read no
// further than those bytes (its reader then refuses it).
struct TFileBounds {
    std::int64_t MaxSize = std::numeric_limits<std::int64_t>::max();
    std::string Magic;
};

class TMemoryStream : public TStream {
public:
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() override { return static_cast<std::int64_t>(Data.size()); }
    void SetSize(std::int64_t size) override;

    void Clear();
    void* Memory() { return Data.data(); }
    const std::vector<std::uint8_t>& Bytes() const { return Data; }
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream);
    // Remembers the file, so that a damaged file's read errors name it.
    // Anything but a regular file, or a file over the bound, is refused
    // with EFOpenError naming the file.
    void LoadFromFile(const std::string& fileName, const TFileBounds& bounds = {});
    void SaveToFile(const std::string& fileName);
    std::string Origin() const override { return LoadedFrom; }

private:
    std::vector<std::uint8_t> Data;
    std::string LoadedFrom;
    std::int64_t Position = 0;
};

// What a save does with a symbolic link at the file's name: replace the
// link by the new file (never writing through it), or keep the link and
// replace its target (a file the user opened through a link).
enum class TLinkAtName { Replace, SaveTarget };

// The file's whole contents written through a temporary file beside it that
// then replaces it, so a failure never leaves a half-written file. The
// replaced file keeps its permission bits and a file without write
// permission is refused with EFCreateError. A save killed midway leaves its
// temporary file: nothing here removes a file for its name.
void SaveFileAtomically(const std::string& fileName, const std::string& contents,
                        TLinkAtName links = TLinkAtName::Replace);
// Its first half: the new file written and made durable under its temporary
// name, which is returned; target receives the name to rename it over. The
// caller renames it, or removes it. made, when given, is told the temporary
// file's path once it exists, before a byte is written; what it raises
// fails the stage and removes the file.
std::string StageFileAtomically(const std::string& fileName, const std::string& contents, TLinkAtName links,
                                std::string* target,
                                const std::function<void(const std::string&)>& made = {});
