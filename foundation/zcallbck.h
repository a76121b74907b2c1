#pragma once
// The records the ZIP component hands to the two zip engines and the record
// the engines report back through. Plain C layout: the engines include this
// header and nothing else of the component.
//
// Field order and 32-bit values are the engines' established interface; on a
// 64-bit system the handle and pointer fields are pointer-sized, so offsets
// after the first pointer are the compiler's C layout, not fixed numbers.
#include <cstdint>

constexpr std::int32_t ZipParamsVersion = 140;
constexpr std::int32_t ZipParamsCheckValue = 7;
constexpr int MaxFilePatterns = 4097;
constexpr int FileNameBlockSize = 256;
constexpr int PasswordBlockSize = 81;
constexpr int CallbackTextSize = 512;

// Flags in the records: -1 true, 0 false.
constexpr std::int32_t ZipTrue = -1;
constexpr std::int32_t ZipFalse = 0;

// ActionCode values sent by the engines.
enum ZCallbackAction : std::int32_t {
    zaNewFile = 1,        // FileNameOrMsg, FileSize: the file now handled
    zaProgressUpdate = 2, // a chunk of the current file is done
    zaEndOfBatch = 3,     // the operation has ended
    zaMessage = 4,        // ErrorNumber and a message; 0 is a notice
    zaVerbose = 5,        // detail asked for by the verbose or trace flag
};

// ErrorNumber values of the engines' messages.
enum ZEngineError : std::int32_t {
    zeNone = 0,
    zeBadParams = 1,    // the record is not one this engine understands
    zeOpenArchive = 2,  // the archive cannot be opened or is not a ZIP file
    zeFileNotFound = 3, // a file pattern names nothing
    zeAddFile = 4,      // a file could not be added
    zeWriteArchive = 5, // the archive could not be written
    zeReadEntry = 6,    // an entry could not be read (damaged, wrong password)
    zeUnsafeName = 7,   // an entry name leads outside the extraction directory
    zeWriteFile = 8,    // an extracted file could not be written
    zeSkipped = 9,      // an existing file was kept
    zeCancelled = 10,   // the caller asked to stop
};

struct ZCallBackStruct {
    void* Handle;  // the owner window of the call
    void* Caller;  // the component that started the call
    std::int32_t Version;
    std::int32_t IsOperationZip; // -1 from the zip engine, 0 from the unzip engine
    std::int32_t ActionCode;
    std::int32_t ErrorNumber;
    std::int32_t FileSize;
    char FileNameOrMsg[CallbackTextSize]; // NUL-terminated
};

// Answers 0 to go on, -1 to cancel.
using ZCallbackProc = std::int32_t (*)(ZCallBackStruct*);

struct ZipDllParams {
    void* OwnerWindow;
    void* Caller;
    std::int32_t ParamsVersion;
    ZCallbackProc CallbackProc;
    std::int32_t TraceFlag;
    char* PasswordText;
    std::int32_t Unused24;
    std::int32_t EncryptFlag;
    std::int32_t HiddenFilesFlag;
    std::int32_t Unused36;
    std::int32_t Unused40;
    std::int32_t Constant44; // always true
    std::int32_t Unused48;
    std::int32_t VerboseFlag;
    std::int32_t Constant56; // always true
    std::int32_t CompressionLevel;
    std::int32_t Unused64;
    std::int32_t Unused68;
    std::int32_t StripPathsFlag;
    std::int32_t RecurseFlag;
    std::int32_t GrowFlag;
    std::int32_t ForceDosFlag;
    std::int32_t MoveFlag;
    std::int32_t DeleteFlag;
    std::int32_t UpdateFlag;
    std::int32_t FreshenFlag;
    std::int32_t Unused104;
    std::int32_t LatestTimeFlag;
    std::int32_t Unused112;
    std::int32_t Unused116;
    std::int32_t SpecCount;
    char* ArchiveName;
    std::int32_t CheckValue;
    char* SpecList[MaxFilePatterns];
};

struct UnzDllParams {
    void* OwnerWindow;
    void* Caller;
    std::int32_t ParamsVersion;
    ZCallbackProc CallbackProc;
    std::int32_t TraceFlag;
    std::int32_t Unused20;
    char* PasswordText;
    std::int32_t TestFlag;
    std::int32_t Unused32;
    std::int32_t Unused36;
    std::int32_t Constant40; // always true
    std::int32_t VerboseFlag;
    std::int32_t UpdateFlag;
    std::int32_t FreshenFlag;
    std::int32_t DirNamesFlag;
    std::int32_t OverwriteFlag;
    std::int32_t SpecCount;
    char* ArchiveName;
    std::int32_t CheckValue;
    char* SpecList[MaxFilePatterns];
};

// The engines' exported entry points (C linkage, looked up by name).
using ZipDllExecProc = std::int32_t (*)(ZipDllParams*);
using UnzDllExecProc = std::int32_t (*)(UnzDllParams*);
using DllVersionProc = std::int32_t (*)();
