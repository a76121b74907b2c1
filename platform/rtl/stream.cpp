#include "platform/rtl/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

#include "platform/rtl/exception.h"
#include "platform/rtl/filedescriptor.h"
#include "platform/rtl/format.h"
#include "platform/rtl/tempfile.h"

namespace {

template <typename T>
T ReadValue(TStream& s)
{
    unsigned char bytes[sizeof(T)];
    s.ReadBuffer(bytes, sizeof(T));
    std::uint64_t raw = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        raw |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    T value;
    if constexpr (sizeof(T) == 1) {
        value = static_cast<T>(raw);
    } else {
        using U = std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                     std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
        const U narrow = static_cast<U>(raw);
        std::memcpy(&value, &narrow, sizeof(T));
    }
    return value;
}

template <typename T>
void WriteValue(TStream& s, T value)
{
    std::uint64_t raw = 0;
    std::memcpy(&raw, &value, sizeof(T));
    unsigned char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(raw >> (8 * i));
    s.WriteBuffer(bytes, sizeof(T));
}

std::string SystemReason() { return std::strerror(errno); }

// A short transfer without a system error is one that ran out of data.
std::string TransferReason(int error) { return error != 0 ? std::strerror(error) : "Unexpected end of file"; }

} // namespace

std::string TStream::ErrorText(const std::string& text, const std::string& reason) const
{
    const std::string origin = Origin();
    if (origin.empty())
        return text;
    const std::string named = text + " in file \"" + origin + "\"";
    return reason.empty() ? named : named + ". " + reason;
}

std::int64_t TStream::GetSize()
{
    const std::int64_t pos = Seek(0, soFromCurrent);
    const std::int64_t size = Seek(0, soFromEnd);
    Seek(pos, soFromBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count)
{
    errno = 0;
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(ErrorText("Stream read error", TransferReason(errno)));
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count)
{
    errno = 0;
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError(ErrorText("Stream write error", TransferReason(errno)));
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    std::vector<char> buffer(static_cast<size_t>(std::clamp<std::int64_t>(count, 1, 64 * 1024)));
    std::int64_t left = count;
    while (left > 0) {
        const std::int64_t n = std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size()));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

std::int8_t TStream::ReadInt8() { return ReadValue<std::int8_t>(*this); }
std::uint8_t TStream::ReadUInt8() { return ReadValue<std::uint8_t>(*this); }
std::int16_t TStream::ReadInt16() { return ReadValue<std::int16_t>(*this); }
std::uint16_t TStream::ReadUInt16() { return ReadValue<std::uint16_t>(*this); }
std::int32_t TStream::ReadInt32() { return ReadValue<std::int32_t>(*this); }
std::uint32_t TStream::ReadUInt32() { return ReadValue<std::uint32_t>(*this); }
std::int64_t TStream::ReadInt64() { return ReadValue<std::int64_t>(*this); }
float TStream::ReadFloat() { return ReadValue<float>(*this); }
double TStream::ReadDouble() { return ReadValue<double>(*this); }
bool TStream::ReadBool() { return ReadUInt8() != 0; }

std::string TStream::ReadBytes(std::int64_t count)
{
    if (count < 0 || count > Remaining())
        throw EReadError(ErrorText("Stream read error", TransferReason(0)));
    std::string bytes(static_cast<size_t>(count), '\0');
    ReadBuffer(bytes.data(), count);
    return bytes;
}

std::string TStream::ReadString()
{
    const std::int32_t length = ReadInt32();
    if (length < 0 || length > Remaining())
        throw EReadError(ErrorText(Format("Stored string length %d is invalid", {length}), {}));
    if (length == 0)
        return {};
    std::string s = ReadBytes(length);
    s.pop_back(); // the terminating NUL
    return s;
}

void TStream::WriteInt8(std::int8_t v) { WriteValue(*this, v); }
void TStream::WriteUInt8(std::uint8_t v) { WriteValue(*this, v); }
void TStream::WriteInt16(std::int16_t v) { WriteValue(*this, v); }
void TStream::WriteUInt16(std::uint16_t v) { WriteValue(*this, v); }
void TStream::WriteInt32(std::int32_t v) { WriteValue(*this, v); }
void TStream::WriteUInt32(std::uint32_t v) { WriteValue(*this, v); }
void TStream::WriteInt64(std::int64_t v) { WriteValue(*this, v); }
void TStream::WriteFloat(float v) { WriteValue(*this, v); }
void TStream::WriteDouble(double v) { WriteValue(*this, v); }
void TStream::WriteBool(bool v) { WriteUInt8(v ? 1 : 0); }

void TStream::WriteString(const std::string& s)
{
    WriteInt32(static_cast<std::int32_t>(s.size() + 1));
    WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
    WriteUInt8(0);
}

void TStream::WriteBytes(const std::string& bytes)
{
    WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

std::int64_t THandleStream::Read(void* buffer, std::int64_t count)
{
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(Handle, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

std::int64_t THandleStream::Write(const void* buffer, std::int64_t count)
{
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(Handle, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

std::int64_t THandleStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == soFromBeginning ? SEEK_SET : origin == soFromCurrent ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(Handle, static_cast<off_t>(offset), whence);
    return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
}

void THandleStream::SetSize(std::int64_t size)
{
    const std::int64_t pos = GetPosition();
    if (::ftruncate(Handle, static_cast<off_t>(size)) != 0)
        throw EWriteError(ErrorText("Stream write error", SystemReason()));
    if (pos > size)
        Seek(size, soFromBeginning);
}

TFileStream::TFileStream(const std::string& fileName, std::uint16_t mode) : FileName(fileName)
{
    if (mode == fmCreate) {
        // A new file in place of the old: a link at the name is replaced,
        // and a file linked elsewhere keeps its bytes.
        Handle = CreateReplacingFile(fileName);
        if (Handle < 0)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemReason());
        return;
    }
    const int access = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    Handle = ::open(fileName.c_str(), access | O_CLOEXEC);
    if (Handle < 0)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + SystemReason());
    struct stat st {};
    if (::fstat(Handle, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(Handle);
        Handle = -1;
        throw EFOpenError("Cannot open file \"" + fileName + "\". Is a directory");
    }
}

TFileStream::~TFileStream()
{
    if (Handle >= 0)
        ::close(Handle);
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count)
{
    const std::int64_t n = std::max<std::int64_t>(0, std::min(count, GetSize() - Position));
    if (n > 0)
        std::memcpy(buffer, Data.data() + Position, static_cast<size_t>(n));
    Position += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (Position == GetSize()) {
        // Most writes append: no zeroed room to copy over.
        Data.insert(Data.end(), bytes, bytes + count);
        Position += count;
        return count;
    }
    if (Position + count > GetSize())
        Data.resize(static_cast<size_t>(Position + count));
    std::memcpy(Data.data() + Position, bytes, static_cast<size_t>(count));
    Position += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const std::int64_t base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? Position : GetSize();
    Position = std::max<std::int64_t>(0, base + offset);
    return Position;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    Data.resize(static_cast<size_t>(std::max<std::int64_t>(0, size)));
    if (Position > size)
        Position = size;
}

void TMemoryStream::Clear()
{
    Data.clear();
    Position = 0;
    LoadedFrom.clear();
}

void TMemoryStream::LoadFromStream(TStream& stream)
{
    stream.SetPosition(0);
    const std::int64_t size = stream.GetSize();
    SetSize(size);
    stream.ReadBuffer(Data.data(), size);
    Position = 0;
}

void TMemoryStream::SaveToStream(TStream& stream)
{
    stream.WriteBuffer(Data.data(), GetSize());
}

void TMemoryStream::LoadFromFile(const std::string& fileName, const TFileBounds& bounds)
{
    const auto refuse = [&fileName](const std::string& reason) -> void {
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
    };
    // Non-blocking, so that a FIFO's open never waits for a writer.
    TFileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid())
        refuse(SystemReason());
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        refuse(SystemReason());
    if (S_ISDIR(st.st_mode))
        refuse("Is a directory");
    if (!S_ISREG(st.st_mode))
        refuse("Not a regular file");
    // Into the stream's own block: a kept stream reuses its room.
    std::vector<std::uint8_t>& bytes = Data;
    bytes.clear();
    Position = 0;
    LoadedFrom.clear();
    const auto readUpTo = [&](std::int64_t wanted) {
        while (static_cast<std::int64_t>(bytes.size()) < wanted) {
            const std::size_t old = bytes.size();
            const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(wanted - old, 1 << 20));
            bytes.resize(old + chunk);
            const ssize_t n = ::read(fd.Get(), bytes.data() + old, chunk);
            if (n < 0 && errno == EINTR) {
                bytes.resize(old);
                continue;
            }
            if (n < 0) {
                const std::string reason = SystemReason();
                refuse(reason);
            }
            bytes.resize(old + static_cast<std::size_t>(n));
            if (n == 0)
                return;
        }
    };
    const std::int64_t magicSize = static_cast<std::int64_t>(bounds.Magic.size());
    readUpTo(magicSize);
    const bool foreign = !bounds.Magic.empty() && std::string(bytes.begin(), bytes.end()) != bounds.Magic;
    // A file of another kind is left to the reader to refuse by its first bytes.
    if (!foreign) {
        if (st.st_size > bounds.MaxSize)
            refuse("File too large");
        bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
        // Past the size it had: a file that grows (or a system file that
        // tells no size) is still read within the bound.
        readUpTo(std::max<std::int64_t>(st.st_size, magicSize) + 1);
        if (static_cast<std::int64_t>(bytes.size()) > st.st_size) {
            readUpTo(bounds.MaxSize == std::numeric_limits<std::int64_t>::max() ? bounds.MaxSize : bounds.MaxSize + 1);
            if (static_cast<std::int64_t>(bytes.size()) > bounds.MaxSize)
                refuse("File too large");
        }
    }
    LoadedFrom = fileName;
}

void TMemoryStream::SaveToFile(const std::string& fileName)
{
    SaveFileAtomically(fileName, std::string(Data.begin(), Data.end()));
}

namespace {

[[noreturn]] void RaiseCannotCreate(const std::string& fileName, int error)
{
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(error));
}

} // namespace

std::string LinkedFileTarget(const std::string& fileName)
{
    std::filesystem::path path(fileName);
    std::error_code error;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(path, error); ++hops) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path.string();
}

std::string StageFileAtomically(const std::string& fileName, const std::string& contents, TLinkAtName links,
                                std::string* target, const std::function<void(const std::string&)>& made)
{
    const std::string path = links == TLinkAtName::SaveTarget ? LinkedFileTarget(fileName) : fileName;
    struct stat old {};
    const bool exists = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // Root may write anything; a file without any write bit is still the
    // user's "leave this alone".
    if (exists && (::access(path.c_str(), W_OK) != 0 || (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        RaiseCannotCreate(fileName, EACCES);
    TTemporaryFile temp(path);
    if (!temp.Valid())
        RaiseCannotCreate(fileName, temp.Error());
    if (made)
        made(temp.Path());
    if (exists) {
        // The owner first: a change of owner may clear the set-id bits.
        if (::fchown(temp.Handle(), old.st_uid, old.st_gid) != 0) {
            // Not ours to give away; the file stays the saver's.
        }
        ::fchmod(temp.Handle(), old.st_mode & 07777);
    }
    if (!temp.Write(contents.data(), contents.size()) || !temp.Release())
        throw EWriteError("Stream write error in file \"" + fileName + "\". " + SystemReason());
    if (target)
        *target = path;
    return temp.Path();
}

void SaveFileAtomically(const std::string& fileName, const std::string& contents, TLinkAtName links)
{
    std::string target;
    const std::string staged = StageFileAtomically(fileName, contents, links, &target);
    if (::rename(staged.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(staged.c_str());
        RaiseCannotCreate(fileName, error);
    }
}
