#include "foundation/zipmstr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "foundation/unzdll.h"
#include "platform/win/fixedpath.h"
#include "platform/win/module.h"
#include "platform/win/namemap.h"
#include "platform/rtl/filedescriptor.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/tempfile.h"
#include "platform/ui/dialogs.h"

namespace {

constexpr std::uint32_t LocalHeaderSig = 0x04034B50;
constexpr std::uint32_t CentralDirSig = 0x02014B50;
constexpr std::uint32_t EndOfCentralDirSig = 0x06054B50;
constexpr std::uint32_t DataDescriptorSig = 0x08074B50;
constexpr int LocalHeaderSize = 26;
constexpr std::int64_t EndRecordSize = 22;
constexpr int MaxSearchTries = 60000;
constexpr std::int64_t SfxStubSize = 14000; // skipped before searching an .EXE
constexpr size_t CopyBlockSize = 8192;
constexpr int SfxHeaderSize = 256;
constexpr size_t MaxSfxTexts = 249;
constexpr size_t MaxPasswordLength = 80;
constexpr std::uint16_t HasDataDescriptor = 0x0008;

// ---- files -------------------------------------------------------------

bool FileExists(const std::string& name)
{
    struct stat st {};
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& name)
{
    struct stat st {};
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t FileSizeOf(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

size_t ExtensionStart(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const size_t sep = name.find_last_of("/\\");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return name.size();
    return dot;
}

std::string ExtractFileExt(const std::string& name)
{
    return name.substr(ExtensionStart(name));
}

std::string ChangeFileExt(const std::string& name, const std::string& ext)
{
    return name.substr(0, ExtensionStart(name)) + ext;
}

// What the written file holds on disk, -1 when that cannot be told.
std::int64_t SizeOnDisk(const TTemporaryFile& out)
{
    struct stat st {};
    return ::fstat(out.Handle(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

void ProcessMessages()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
}

// The hourglass while a copy runs, when there is a screen to show it on.
class THourglass {
public:
    THourglass() : Active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (Active)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~THourglass()
    {
        if (Active)
            QGuiApplication::restoreOverrideCursor();
    }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

private:
    bool Active;
};

// Copies from the source's current position to its end in 8192-byte
// blocks: 0, -2 when a write fails, -3 when a read fails.
int CopyBlocks(int source, TTemporaryFile& out)
{
    std::vector<char> block(CopyBlockSize);
    for (;;) {
        const ssize_t n = ::read(source, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -3;
        if (n > 0 && !out.Write(block.data(), static_cast<size_t>(n)))
            return -2;
        ProcessMessages();
        if (static_cast<size_t>(n) < CopyBlockSize)
            return 0;
    }
}

// ---- the archive directory ----------------------------------------------

std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool ReadExact(TStream& s, void* buffer, std::int64_t count)
{
    return s.Read(buffer, count) == count;
}

ZipDirEntry ParseLocalHeader(const std::uint8_t* b)
{
    ZipDirEntry e;
    e.Version = Le16(b + 0);
    e.Flag = Le16(b + 2);
    e.CompressionMethod = Le16(b + 4);
    e.ModifTime = Le16(b + 6);
    e.ModifDate = Le16(b + 8);
    e.CRC32 = Le32(b + 10);
    e.CompressedSize = Le32(b + 14);
    e.UncompressedSize = Le32(b + 18);
    e.FileNameLength = Le16(b + 22);
    e.ExtraFieldLength = Le16(b + 24);
    return e;
}

// Reads byte by byte for 'P', 'K', 3, 4; after a mismatch the search goes
// on after the mismatching byte. Tries counts the bytes read as a possible
// 'P' over the whole listing. On a match, offset is where the 'P' was.
bool SearchLocalHeader(TStream& s, int& tries, std::int64_t& offset)
{
    static const std::uint8_t signature[4] = {'P', 'K', 3, 4};
    for (;;) {
        if (++tries > MaxSearchTries)
            return false;
        std::uint8_t b = 0;
        if (!ReadExact(s, &b, 1))
            return false;
        if (b != signature[0])
            continue;
        const std::int64_t start = s.GetPosition() - 1;
        int matched = 1;
        while (matched < 4) {
            if (!ReadExact(s, &b, 1))
                return false;
            if (b != signature[matched])
                break;
            ++matched;
        }
        if (matched == 4) {
            offset = start;
            return true;
        }
    }
}

// Sizes unknown in the local header (general purpose bit 3): they follow the
// data in a descriptor "PK\7\8", CRC, compressed size, size. It is the one
// whose compressed size equals its distance from the data start.
bool ReadDataDescriptor(TStream& s, std::int64_t dataStart, ZipDirEntry& e)
{
    constexpr std::int64_t Chunk = 65536;
    constexpr std::int64_t DescriptorSize = 16;
    const std::int64_t size = s.GetSize();
    std::vector<std::uint8_t> buffer;
    for (std::int64_t chunkStart = dataStart; chunkStart + DescriptorSize <= size; chunkStart += Chunk) {
        const std::int64_t count = std::min(Chunk + DescriptorSize - 1, size - chunkStart);
        buffer.resize(static_cast<size_t>(count));
        if (s.Seek(chunkStart, soFromBeginning) != chunkStart || !ReadExact(s, buffer.data(), count))
            return false;
        for (std::int64_t i = 0; i < Chunk && i + DescriptorSize <= count; ++i) {
            const std::uint8_t* p = buffer.data() + i;
            if (Le32(p) != DataDescriptorSig || Le32(p + 8) != static_cast<std::uint32_t>(chunkStart + i - dataStart))
                continue;
            e.CRC32 = Le32(p + 4);
            e.CompressedSize = Le32(p + 8);
            e.UncompressedSize = Le32(p + 12);
            return s.Seek(chunkStart + i + DescriptorSize, soFromBeginning) == chunkStart + i + DescriptorSize;
        }
    }
    return false;
}

enum class TEntryRead { Added, ShortRead, PastEnd };

TEntryRead ReadLocalEntry(TStream& s, std::vector<ZipDirEntry>& entries)
{
    std::uint8_t header[LocalHeaderSize];
    if (!ReadExact(s, header, LocalHeaderSize))
        return TEntryRead::ShortRead;
    ZipDirEntry e = ParseLocalHeader(header);
    // The whole name is kept, however long the header says it is.
    e.FileName.resize(e.FileNameLength);
    if (e.FileNameLength > 0 && !ReadExact(s, e.FileName.data(), e.FileNameLength))
        return TEntryRead::ShortRead;
    const std::int64_t position = s.GetPosition();
    if (s.GetSize() - EndRecordSize < position + e.ExtraFieldLength + static_cast<std::int64_t>(e.CompressedSize))
        return TEntryRead::PastEnd;
    const std::int64_t dataStart = position + e.ExtraFieldLength;
    if (s.Seek(e.ExtraFieldLength, soFromCurrent) != dataStart)
        throw Exception("Error 4 reading Zip file");
    if ((e.Flag & HasDataDescriptor) != 0 && e.CompressedSize == 0) {
        if (!ReadDataDescriptor(s, dataStart, e))
            return TEntryRead::PastEnd;
    } else if (s.Seek(e.CompressedSize, soFromCurrent) != dataStart + e.CompressedSize) {
        throw Exception("Error 5 reading Zip file");
    }
    entries.push_back(std::move(e));
    return TEntryRead::Added;
}

// ---- engine records -----------------------------------------------------

std::int32_t Flag(bool value)
{
    return value ? ZipTrue : ZipFalse;
}

// The text blocks of one engine call. A block has at least the size the
// engines expect and always room for the whole text: a long name is never
// cut into the name of another file.
class TParamBlocks {
public:
    char* Text(const std::string& text, size_t minimumSize)
    {
        Blocks.emplace_back(std::max(minimumSize, text.size() + 1), '\0');
        std::memcpy(Blocks.back().data(), text.data(), text.size());
        return Blocks.back().data();
    }

private:
    std::vector<std::vector<char>> Blocks;
};

// Runs the engine over the file patterns, at most MaxFilePatterns per
// call; the counts of the calls add up.
template <class Params, class Exec>
int RunEngine(Params& p, const TStrings& patternList, const std::string& archive, const std::string& password, Exec exec,
              const std::function<bool()>& stop)
{
    // Taken once: a handler may change the list while the engine runs.
    std::vector<std::string> patterns;
    for (int i = 0; i < patternList.GetCount(); ++i)
        patterns.push_back(patternList.Get(i));
    TParamBlocks blocks;
    p.ArchiveName = blocks.Text(archive, FileNameBlockSize);
    p.PasswordText = blocks.Text(password, PasswordBlockSize);
    int total = 0;
    size_t next = 0;
    do {
        const size_t count = std::min(patterns.size() - next, static_cast<size_t>(MaxFilePatterns));
        for (size_t i = 0; i < count; ++i)
            p.SpecList[i] = blocks.Text(patterns[next + i], FileNameBlockSize);
        p.SpecCount = static_cast<std::int32_t>(count);
        next += count;
        total += exec(&p);
    } while (next < patterns.size() && !stop());
    p.ArchiveName = nullptr;
    p.PasswordText = nullptr;
    std::fill(std::begin(p.SpecList), std::end(p.SpecList), nullptr);
    p.SpecCount = 0;
    return total;
}

// ---- engine loading ------------------------------------------------------

struct TEngineNames {
    const char* Library;
    const char* Exec;
    const char* Version;
    const char* NotFoundText;
    const char* LoadedText;
    const char* NoExecText;
    const char* NoVersionText;
};

const TEngineNames ZipEngine{"ZIPDLL.DLL",
                             "ZipDllExec",
                             "GetZipDllVersion",
                             "ZIPDLL.DLL not found",
                             "ZIP DLL Loaded",
                             "ZipDllExec function not found in ZIPDLL.DLL",
                             "GetZipDllVersion function not found in ZIPDLL.DLL"};
const TEngineNames UnzEngine{"UNZDLL.DLL",
                             "UnzDllExec",
                             "GetUnzDllVersion",
                             "UNZDLL.DLL not found",
                             "UNZ DLL Loaded",
                             "UnzDllExec function not found in UNZDLL.DLL",
                             "GetUnzDllVersion function not found in UNZDLL.DLL"};

template <class ExecProc>
void LoadEngine(const TEngineNames& names, const std::string& dllDirectory, bool trace, HMODULE& handle,
                ExecProc& exec, DllVersionProc& version)
{
    std::string path = names.Library;
    if (!dllDirectory.empty()) {
        std::string inDirectory = dllDirectory;
        inDirectory.append("\\").append(names.Library);
        if (!FindModuleFile(inDirectory).empty())
            path = inDirectory;
    }
    // No critical-error or fault boxes to switch off around the load here.
    handle = LoadLibrary(path);
    if (handle == nullptr) {
        ShowMessage(names.NotFoundText);
        return;
    }
    if (trace)
        ShowMessage(names.LoadedText);
    exec = reinterpret_cast<ExecProc>(GetProcAddress(handle, names.Exec));
    if (exec == nullptr)
        ShowMessage(names.NoExecText);
    version = reinterpret_cast<DllVersionProc>(GetProcAddress(handle, names.Version));
    if (version == nullptr)
        ShowMessage(names.NoVersionText);
}

void UnloadEngine(HMODULE& handle)
{
    if (handle != nullptr)
        FreeLibrary(handle);
    handle = nullptr;
}

int EngineVersion(TZipMaster& zip, HMODULE& handle, DllVersionProc& version, void (TZipMaster::*load)())
{
    const bool loadedHere = handle == nullptr;
    if (loadedHere)
        (zip.*load)();
    const int result = (handle != nullptr && version != nullptr) ? version() : 0;
    if (loadedHere)
        UnloadEngine(handle);
    return result;
}

} // namespace

// ---- the component --------------------------------------------------------

TZipMaster::TZipMaster(TComponent* owner, HWND__* ownerHandle)
    : TComponent(owner), OwnerHandle(ownerHandle), FSpecArgs(std::make_unique<TStringList>()),
      ZipParams(std::make_unique<ZipDllParams>()), UnzParams(std::make_unique<UnzDllParams>())
{
}

TZipMaster::~TZipMaster() = default;

void TZipMaster::SetZipFilename(const std::string& value)
{
    ZipFilename = value;
    if (!IsDesigning())
        List();
}

void TZipMaster::SetDLLDirectory(const std::string& value)
{
    std::string dir = value;
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    if (dir != DLLDirectory)
        DLLDirectory = dir;
}

void TZipMaster::DoDirUpdate()
{
    if (OnDirUpdate)
        OnDirUpdate(this);
}

void TZipMaster::List()
{
    if (IsDesigning())
        return;
    DirEntries.clear();
    if (!FileExists(ZipFilename)) {
        DoDirUpdate();
        return;
    }
    try {
        TFileStream stream(ZipFilename, fmOpenRead | fmShareDenyWrite);
        ReadDirectory(stream);
    } catch (...) {
        DoDirUpdate();
        throw;
    }
    DoDirUpdate();
}

void TZipMaster::ReadDirectory(TStream& s)
{
    SFXOffset = 0;
    if (UpperCase(ExtractFileExt(ZipFilename)) == ".EXE")
        s.Seek(SfxStubSize, soFromBeginning);
    int tries = 0;
    bool inStep = false;
    for (;;) {
        std::uint32_t signature = 0;
        if (!inStep) {
            if (!SearchLocalHeader(s, tries, SFXOffset)) {
                ShowMessage("No valid zip entries found");
                return;
            }
            inStep = true;
            signature = LocalHeaderSig;
        } else {
            std::uint8_t b[4];
            if (!ReadExact(s, b, 4))
                throw Exception("Error reading Zip File");
            signature = Le32(b);
        }
        if (signature == CentralDirSig || signature == EndOfCentralDirSig)
            return;
        if (signature != LocalHeaderSig)
            continue;
        const TEntryRead result = ReadLocalEntry(s, DirEntries);
        if (result == TEntryRead::Added)
            continue;
        if (!DirEntries.empty())
            throw Exception(result == TEntryRead::ShortRead ? "Error 2 reading Zip file" : "Error 3 reading Zip file");
        inStep = false;
    }
}

// ---- engine operations ------------------------------------------------------

void TZipMaster::Add()
{
    SuccessCount = 0;
    if (FSpecArgs->GetCount() == 0) {
        ShowMessage("Error - no files to zip");
        return;
    }
    if (ZipFilename.empty()) {
        ShowMessage("Error - no zip file specified");
        return;
    }
    ExecZipEngine(ZipAdd);
    if (SuccessCount > 0)
        List();
}

void TZipMaster::Delete()
{
    SuccessCount = 0;
    if (FSpecArgs->GetCount() == 0) {
        ShowMessage("Error - no files selected for deletion");
        return;
    }
    if (!FileExists(ZipFilename)) {
        ShowMessage("Error - no zip file specified");
        return;
    }
    ExecZipEngine(ZipDelete);
    if (SuccessCount > 0)
        List();
}

void TZipMaster::Extract()
{
    SuccessCount = 0;
    if (!FileExists(ZipFilename)) {
        ShowMessage("Error - no zip file specified");
        return;
    }
    ExecUnzEngine();
}

void TZipMaster::SetZipSwitches(ZipOpt operation)
{
    const bool adding = operation == ZipAdd;
    ZipDllParams& p = *ZipParams;
    p = ZipDllParams{};
    p.OwnerWindow = OwnerHandle;
    p.Caller = static_cast<TComponent*>(this);
    p.ParamsVersion = ZipParamsVersion;
    p.CallbackProc = &TZipMaster::ZCallback;
    p.TraceFlag = Flag(Trace);
    p.EncryptFlag = Flag(adding && AddOptions.Contains(AddEncrypt));
    p.HiddenFilesFlag = Flag(AddOptions.Contains(AddHiddenFiles));
    p.Constant44 = ZipTrue;
    p.VerboseFlag = Flag(Verbose || Trace);
    p.Constant56 = ZipTrue;
    p.CompressionLevel = AddCompLevel;
    p.StripPathsFlag = Flag(adding && !AddOptions.Contains(AddDirNames));
    p.RecurseFlag = Flag(adding && AddOptions.Contains(AddRecurseDirs));
    p.GrowFlag = Flag(adding);
    p.ForceDosFlag = Flag(AddOptions.Contains(AddForceDOS));
    p.MoveFlag = Flag(adding && AddOptions.Contains(AddMove));
    p.DeleteFlag = Flag(!adding);
    p.UpdateFlag = Flag(adding && AddOptions.Contains(AddUpdate));
    p.FreshenFlag = Flag(adding && AddOptions.Contains(AddFreshen) && !AddOptions.Contains(AddUpdate));
    p.LatestTimeFlag = Flag(AddOptions.Contains(AddZipTime));
    p.CheckValue = ZipParamsCheckValue;
}

void TZipMaster::SetUnZipSwitches()
{
    UnzDllParams& p = *UnzParams;
    p = UnzDllParams{};
    p.OwnerWindow = OwnerHandle;
    p.Caller = static_cast<TComponent*>(this);
    p.ParamsVersion = ZipParamsVersion;
    p.CallbackProc = &TZipMaster::ZCallback;
    p.TraceFlag = Flag(Trace);
    p.TestFlag = Flag(ExtrOptions.Contains(ExtrTest));
    p.Constant40 = ZipTrue;
    p.VerboseFlag = Flag(Verbose || Trace);
    p.UpdateFlag = Flag(ExtrOptions.Contains(ExtrUpdate));
    p.FreshenFlag = Flag(ExtrOptions.Contains(ExtrFreshen) && !ExtrOptions.Contains(ExtrUpdate));
    p.DirNamesFlag = Flag(ExtrOptions.Contains(ExtrDirNames));
    p.OverwriteFlag = Flag(ExtrOptions.Contains(ExtrOverWrite));
    p.CheckValue = ZipParamsCheckValue;
}

void TZipMaster::ExecZipEngine(ZipOpt operation)
{
    if (ZipBusy)
        return;
    ZipBusy = true;
    Cancel = false;
    const bool loadedHere = ZipDllHandle == nullptr;
    if (loadedHere)
        Load_Zip_Dll();
    if (ZipDllHandle == nullptr) {
        ZipBusy = false;
        return;
    }
    if (ZipDllExec != nullptr) {
        SetZipSwitches(operation);
        HandlerFailed = false;
        try {
            SuccessCount = RunEngine(*ZipParams, *FSpecArgs, ZipFilename, Password, ZipDllExec,
                                     [this] { return Cancel || HandlerFailed; });
        } catch (...) {
            HandlerFailed = true;
        }
        if (HandlerFailed)
            ShowMessage("Fatal DLL Error: abort exception");
    }
    FSpecArgs->Clear();
    if (loadedHere)
        Unload_Zip_Dll();
    Cancel = false;
    ZipBusy = false;
}

// A missing base directory is created: the files go where they were asked
// to go, never into whatever directory happens to be current.
bool TZipMaster::EnterExtractDirectory()
{
    if (ExtrBaseDir.empty())
        return true;
    std::error_code error;
    if (!DirectoryExists(ExtrBaseDir))
        std::filesystem::create_directories(ExtrBaseDir, error);
    if (!error && DirectoryExists(ExtrBaseDir) && ::chdir(ExtrBaseDir.c_str()) == 0)
        return true;
    ShowMessage("Cannot use the extraction directory " + ExtrBaseDir +
                (error ? ": " + error.message() : std::string()));
    return false;
}

void TZipMaster::ExecUnzEngine()
{
    if (UnzBusy)
        return;
    UnzBusy = true;
    Cancel = false;
    const bool loadedHere = UnzDllHandle == nullptr;
    if (loadedHere)
        Load_Unz_Dll();
    if (UnzDllHandle == nullptr) {
        UnzBusy = false;
        return;
    }
    if (UnzDllExec != nullptr && EnterExtractDirectory()) {
        SetUnZipSwitches();
        HandlerFailed = false;
        try {
            SuccessCount = RunEngine(*UnzParams, *FSpecArgs, ZipFilename, Password, UnzDllExec,
                                     [this] { return Cancel || HandlerFailed; });
        } catch (...) {
            HandlerFailed = true;
        }
        if (HandlerFailed)
            ShowMessage("Fatal DLL Error: abort exception");
    }
    FSpecArgs->Clear();
    if (loadedHere)
        Unload_Unz_Dll();
    Cancel = false;
    UnzBusy = false;
}

// ---- engine binding ------------------------------------------------------

void TZipMaster::Load_Zip_Dll()
{
    LoadEngine(ZipEngine, DLLDirectory, Trace, ZipDllHandle, ZipDllExec, GetZipDllVersion);
}

void TZipMaster::Load_Unz_Dll()
{
    LoadEngine(UnzEngine, DLLDirectory, Trace, UnzDllHandle, UnzDllExec, GetUnzDllVersion);
}

void TZipMaster::Unload_Zip_Dll()
{
    UnloadEngine(ZipDllHandle);
}

void TZipMaster::Unload_Unz_Dll()
{
    UnloadEngine(UnzDllHandle);
}

int TZipMaster::GetZipVers()
{
    return EngineVersion(*this, ZipDllHandle, GetZipDllVersion, &TZipMaster::Load_Zip_Dll);
}

int TZipMaster::GetUnzVers()
{
    return EngineVersion(*this, UnzDllHandle, GetUnzDllVersion, &TZipMaster::Load_Unz_Dll);
}

std::int32_t TZipMaster::ZCallback(ZCallBackStruct* record)
{
    if (record == nullptr || record->Caller == nullptr)
        return 0;
    auto* zip = dynamic_cast<TZipMaster*>(static_cast<TComponent*>(record->Caller));
    if (zip == nullptr)
        return 0;
    // An exception must not unwind through the engine: it ends the call,
    // and the operation reports it when the engine has returned.
    try {
        zip->HandleCallback(*record);
    } catch (...) {
        zip->HandlerFailed = true;
    }
    return (zip->Cancel || zip->HandlerFailed) ? -1 : 0;
}

void TZipMaster::HandleCallback(const ZCallBackStruct& record)
{
    const std::string text(record.FileNameOrMsg, strnlen(record.FileNameOrMsg, sizeof(record.FileNameOrMsg)));
    switch (record.ActionCode) {
    case zaNewFile:
        if (OnProgress)
            OnProgress(this, NewFile, text, record.FileSize);
        return;
    case zaProgressUpdate:
        if (OnProgress)
            OnProgress(this, ProgressUpdate, " ", 0);
        return;
    case zaEndOfBatch:
        if (OnProgress)
            OnProgress(this, EndOfBatch, " ", 0);
        return;
    default:
        if (record.ActionCode >= zaMessage && OnMessage)
            OnMessage(this, record.ErrorNumber, StripJunkFromString(text));
        return;
    }
}

std::string StripJunkFromString(const std::string& text)
{
    std::string result = text;
    const auto strip = [&result](size_t i) {
        if (result[i] == '\r' || result[i] == '\n')
            result[i] = '\0';
    };
    if (!result.empty())
        strip(result.size() - 1);
    if (result.size() > 1)
        strip(result.size() - 2);
    return result;
}

// ---- passwords -------------------------------------------------------------

namespace {

bool UsablePassword(const std::string& answer)
{
    return !answer.empty() && answer.size() <= MaxPasswordLength;
}

} // namespace

void TZipMaster::GetExtrPassword()
{
    Password.clear();
    const std::string answer = InputBox("Password", "Enter Password", "");
    if (UsablePassword(answer))
        Password = answer;
}

void TZipMaster::GetAddPassword()
{
    Password.clear();
    const std::string first = InputBox("Password", "Enter Password", "");
    if (!UsablePassword(first))
        return;
    const std::string second = InputBox("Password", "Confirm Password", "");
    if (!UsablePassword(second))
        return;
    if (first == second)
        Password = first;
    else
        ShowMessage("Error - passwords do NOT match;\n\rPassword ignored");
}

// ---- copies and conversions ----------------------------------------------------

int TZipMaster::CopyFile(const std::string& source, const std::string& destination)
{
    THourglass hourglass;
    TFileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat sourceStat {};
    if (!in.Valid() || ::lseek(in.Get(), 0, SEEK_SET) != 0 || ::fstat(in.Get(), &sourceStat) != 0)
        return -3;
    TTemporaryFile out(destination);
    if (!out.Valid())
        return -1;
    if (const int result = CopyBlocks(in.Get(), out); result != 0)
        return result;
    const timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    if (::futimens(out.Handle(), times) != 0)
        return -4;
    if (SizeOnDisk(out) != static_cast<std::int64_t>(sourceStat.st_size))
        return -9;
    return out.Commit() ? 0 : -2;
}

int TZipMaster::ConvertSFX()
{
    if (!FileExists(ZipFilename)) {
        ShowMessage("Error - no zip file specified");
        return 0;
    }
    const size_t textSize = SFXCaption.size() + SFXDefaultDir.size() + SFXCommandLine.size();
    if (textSize > MaxSfxTexts) {
        ShowMessage("Error - The total size of the 3 text properties exceeds 249!\r\n"
                    "SFXCaption + SFXDefaultDir + SFXCommandLine = " +
                    IntToStr(static_cast<std::int64_t>(textSize)));
        return 0;
    }
    std::vector<std::string> candidates = {SFXPath, "ZIPSFX.BIN", ProgramDirectory() + "/ZIPSFX.BIN"};
    if (!DLLDirectory.empty())
        candidates.push_back(DLLDirectory + "/ZIPSFX.BIN");
    const auto found = std::find_if(candidates.begin(), candidates.end(), [this](const std::string& candidate) {
        SFXPath = candidate;
        return FileExists(candidate);
    });
    if (found == candidates.end()) {
        ShowMessage("Error - ZIPSFX.BIN not found");
        return 0;
    }
    if (UpperCase(ExtractFileExt(ZipFilename)) != ".ZIP") {
        ShowMessage("Error: input file is not a zip file");
        return 0;
    }
    const std::string output = ChangeFileExt(ZipFilename, ".exe");
    const int result = WriteSFX(SFXPath, output);
    if (result != 0)
        return result;
    ::unlink(ZipFilename.c_str());
    SetZipFilename(output);
    return 0;
}

int TZipMaster::WriteSFX(const std::string& stub, const std::string& output)
{
    THourglass hourglass;
    TFileDescriptor stubFile(::open(stub.c_str(), O_RDONLY | O_CLOEXEC));
    if (!stubFile.Valid())
        return -3;
    TTemporaryFile out(output);
    if (!out.Valid())
        return -1;
    if (const int result = CopyBlocks(stubFile.Get(), out); result != 0)
        return result;
    const std::int64_t stubSize = out.Size();

    char header[SfxHeaderSize] = {'M', 'P', 'U'};
    std::uint8_t flags = 0;
    flags |= SFXOptions.Contains(SFXAskCmdLine) ? 0x01 : 0;
    flags |= SFXOptions.Contains(SFXAskFiles) ? 0x02 : 0;
    flags |= SFXOptions.Contains(SFXHideOverWriteBox) ? 0x04 : 0;
    flags |= SFXOverWriteMode == OvrAlways ? 0x08 : 0;
    flags |= SFXOverWriteMode == OvrNever ? 0x10 : 0;
    header[3] = static_cast<char>(flags);
    header[4] = static_cast<char>(SFXCaption.size());
    header[5] = static_cast<char>(SFXDefaultDir.size());
    header[6] = static_cast<char>(SFXCommandLine.size());
    const std::string texts = SFXCaption + SFXDefaultDir + SFXCommandLine;
    std::memcpy(header + 7, texts.data(), texts.size());
    if (!out.Write(header, sizeof header))
        return -2;

    TFileDescriptor archive(::open(ZipFilename.c_str(), O_RDONLY | O_CLOEXEC));
    if (!archive.Valid())
        return -3;
    if (const int result = CopyBlocks(archive.Get(), out); result != 0)
        return result;
    if (SizeOnDisk(out) != stubSize + SfxHeaderSize + FileSizeOf(ZipFilename))
        return -9;
    return out.Commit() ? 0 : -2;
}

int TZipMaster::ConvertZIP()
{
    if (!FileExists(ZipFilename)) {
        ShowMessage("Error - no archive filename specified");
        return -3;
    }
    if (UpperCase(ExtractFileExt(ZipFilename)) != ".EXE") {
        ShowMessage("Error: input file is not an .EXE file");
        return -3;
    }
    if (SFXOffset == 0) {
        ShowMessage("Error determining the type of SFX archive");
        return 0;
    }
    THourglass hourglass;
    const std::string output = ChangeFileExt(ZipFilename, ".zip");
    TFileDescriptor in(::open(ZipFilename.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.Valid() || ::lseek(in.Get(), SFXOffset, SEEK_SET) != SFXOffset)
        return -3;
    int result = 0;
    {
        TTemporaryFile out(output);
        if (!out.Valid())
            return -1;
        result = CopyBlocks(in.Get(), out);
        if (result == 0 && SizeOnDisk(out) != FileSizeOf(ZipFilename) - SFXOffset)
            result = -9;
        if (result == 0 && !out.Commit())
            result = -2;
    }
    if (result != 0)
        return result;
    ::unlink(ZipFilename.c_str());
    SetZipFilename(output);
    return 0;
}
