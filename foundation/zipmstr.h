#pragma once
// TZipMaster: lists ZIP archives itself and hands adding, deleting and
// extracting to the zip engines "ZIPDLL.DLL" and "UNZDLL.DLL"; converts
// between an archive and a self-extracting program.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/zcallbck.h"
#include "foundation/zipdll.h"
#include "platform/rtl/component.h"
#include "platform/rtl/stringlist.h"

struct HWND__;

// A set of a small enumeration, as the class library's "set of".
template <class E>
class TOptionSet {
public:
    constexpr TOptionSet() = default;
    constexpr TOptionSet(std::initializer_list<E> items)
    {
        for (const E e : items)
            Include(e);
    }
    constexpr bool Contains(E e) const { return (Bits & Bit(e)) != 0; }
    constexpr TOptionSet& Include(E e)
    {
        Bits |= Bit(e);
        return *this;
    }
    constexpr TOptionSet& Exclude(E e)
    {
        Bits &= ~Bit(e);
        return *this;
    }
    constexpr bool Empty() const { return Bits == 0; }
    constexpr bool operator==(const TOptionSet&) const = default;

private:
    static constexpr std::uint32_t Bit(E e) { return std::uint32_t{1} << static_cast<unsigned>(e); }
    std::uint32_t Bits = 0;
};

enum AddOptsEnum { AddDirNames, AddRecurseDirs, AddMove, AddFreshen, AddUpdate, AddZipTime, AddForceDOS, AddHiddenFiles, AddEncrypt };
using AddOpts = TOptionSet<AddOptsEnum>;
enum ExtrOptsEnum { ExtrDirNames, ExtrOverWrite, ExtrFreshen, ExtrUpdate, ExtrTest };
using ExtrOpts = TOptionSet<ExtrOptsEnum>;
enum SFXOptsEnum { SFXAskCmdLine, SFXAskFiles, SFXHideOverWriteBox };
using SFXOpts = TOptionSet<SFXOptsEnum>;
enum OvrOpts { OvrConfirm, OvrAlways, OvrNever };
enum ProgressType { NewFile, ProgressUpdate, EndOfBatch };

using TNotifyEvent = std::function<void(TObject* sender)>;
using TProgressEvent = std::function<void(TObject* sender, ProgressType progrType, const std::string& filename, int fileSize)>;
using TMessageEvent = std::function<void(TObject* sender, int errCode, const std::string& message)>;

// One listed entry: the local file header after its signature, then the name.
struct ZipDirEntry {
    std::uint16_t Version = 0;
    std::uint16_t Flag = 0;
    std::uint16_t CompressionMethod = 0;
    std::uint16_t ModifTime = 0; // DOS time
    std::uint16_t ModifDate = 0; // DOS date
    std::uint32_t CRC32 = 0;
    std::uint32_t CompressedSize = 0;
    std::uint32_t UncompressedSize = 0;
    std::uint16_t FileNameLength = 0;
    std::uint16_t ExtraFieldLength = 0;
    std::string FileName;
};

class TStream;

class TZipMaster : public TComponent {
public:
    explicit TZipMaster(TComponent* owner, HWND__* ownerHandle = nullptr);
    ~TZipMaster() override;
    std::string ClassName() const override { return "TZipMaster"; }

    void List();
    void Add();
    void Delete();
    void Extract();
    void GetAddPassword();
    void GetExtrPassword();
    int CopyFile(const std::string& source, const std::string& destination);
    int ConvertSFX();
    int ConvertZIP();

    int GetZipVers();
    int GetUnzVers();
    void Load_Zip_Dll();
    void Load_Unz_Dll();
    void Unload_Zip_Dll();
    void Unload_Unz_Dll();

    // Properties.
    bool GetVerbose() const { return Verbose; }
    void SetVerbose(bool value) { Verbose = value; }
    bool GetTrace() const { return Trace; }
    void SetTrace(bool value) { Trace = value; }
    int GetAddCompLevel() const { return AddCompLevel; }
    void SetAddCompLevel(int value) { AddCompLevel = value; }
    AddOpts GetAddOptions() const { return AddOptions; }
    void SetAddOptions(AddOpts value) { AddOptions = value; }
    const std::string& GetExtrBaseDir() const { return ExtrBaseDir; }
    void SetExtrBaseDir(const std::string& value) { ExtrBaseDir = value; }
    ExtrOpts GetExtrOptions() const { return ExtrOptions; }
    void SetExtrOptions(ExtrOpts value) { ExtrOptions = value; }
    SFXOpts GetSFXOptions() const { return SFXOptions; }
    void SetSFXOptions(SFXOpts value) { SFXOptions = value; }
    TStrings* GetFSpecArgs() const { return FSpecArgs.get(); }
    void SetFSpecArgs(const TStrings& value) { FSpecArgs->Assign(value); }
    const std::string& GetZipFilename() const { return ZipFilename; }
    void SetZipFilename(const std::string& value);
    const std::string& GetPassword() const { return Password; }
    void SetPassword(const std::string& value) { Password = value.substr(0, 255); }
    const std::string& GetSFXPath() const { return SFXPath; }
    void SetSFXPath(const std::string& value) { SFXPath = value; }
    const std::string& GetDLLDirectory() const { return DLLDirectory; }
    void SetDLLDirectory(const std::string& value);
    OvrOpts GetSFXOverWriteMode() const { return SFXOverWriteMode; }
    void SetSFXOverWriteMode(OvrOpts value) { SFXOverWriteMode = value; }
    const std::string& GetSFXCaption() const { return SFXCaption; }
    void SetSFXCaption(const std::string& value) { SFXCaption = value; }
    const std::string& GetSFXDefaultDir() const { return SFXDefaultDir; }
    void SetSFXDefaultDir(const std::string& value) { SFXDefaultDir = value; }
    const std::string& GetSFXCommandLine() const { return SFXCommandLine; }
    void SetSFXCommandLine(const std::string& value) { SFXCommandLine = value; }

    TNotifyEvent OnDirUpdate;
    TProgressEvent OnProgress;
    TMessageEvent OnMessage;

    // Public state.
    HWND__* OwnerHandle = nullptr;
    const std::vector<ZipDirEntry>& GetDirEntries() const { return DirEntries; }
    int GetCount() const { return static_cast<int>(DirEntries.size()); }
    bool Cancel = false;
    bool ZipBusy = false;
    bool UnzBusy = false;
    int SuccessCount = 0;
    std::int64_t SFXOffset = 0;

    // Engine side: the callback handed to both engines.
    static std::int32_t ZCallback(ZCallBackStruct* record);

private:
    void DoDirUpdate();
    void ReadDirectory(TStream& stream);
    void SetZipSwitches(ZipOpt operation);
    void SetUnZipSwitches();
    void ExecZipEngine(ZipOpt operation);
    void ExecUnzEngine();
    bool EnterExtractDirectory();
    int WriteSFX(const std::string& stub, const std::string& output);
    void HandleCallback(const ZCallBackStruct& record);

    bool Verbose = false;
    bool Trace = false;
    int AddCompLevel = 9;
    AddOpts AddOptions;
    std::string ExtrBaseDir;
    ExtrOpts ExtrOptions;
    SFXOpts SFXOptions;
    std::unique_ptr<TStringList> FSpecArgs;
    std::string ZipFilename;
    std::string Password;
    std::string SFXPath;
    std::string DLLDirectory;
    OvrOpts SFXOverWriteMode = OvrConfirm;
    std::string SFXCaption = "Self-extracting Archive";
    std::string SFXDefaultDir;
    std::string SFXCommandLine;

    std::vector<ZipDirEntry> DirEntries;
    bool HandlerFailed = false; // an event handler raised inside an engine call
    std::unique_ptr<ZipDllParams> ZipParams;
    std::unique_ptr<UnzDllParams> UnzParams;
};

// An engine message made ready for display: a trailing CR or LF (the last
// character, and the one before it) becomes NUL; the length stays.
std::string StripJunkFromString(const std::string& text);
