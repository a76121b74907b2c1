#pragma once
// What the zip and the unzip engine share: reporting through the caller's
// callback, the rules for entry names, file-pattern matching and libzip handles.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <zip.h>

#include "foundation/zcallbck.h"

#define ZIPENGINE_EXPORT extern "C" __attribute__((visibility("default")))

constexpr std::int32_t ZipEngineVersion = 140;

// Talks to the caller's callback. Once the caller has asked to cancel, every
// later report answers "stop" without calling it again.
class TEngineCallback {
public:
    TEngineCallback(ZCallbackProc proc, void* caller, void* owner, bool isZip, bool verbose)
        : Proc(proc), Caller(caller), Owner(owner), IsZip(isZip), Verbose(verbose)
    {
    }
    bool NewFile(const std::string& name, std::int64_t size);
    bool Progress();
    void EndOfBatch();
    bool Message(ZEngineError error, const std::string& text);
    bool Detail(const std::string& text); // sent only when verbose output was asked for
    bool Cancelled() const { return IsCancelled; }

private:
    bool Send(ZCallbackAction action, std::int32_t error, std::int64_t size, const std::string& text);

    ZCallbackProc Proc;
    void* Caller;
    void* Owner;
    bool IsZip;
    bool Verbose;
    bool IsCancelled = false;
};

// True when the record carries the version and check value this engine speaks.
template <class Params>
bool RecordUsable(const Params* p)
{
    return p != nullptr && p->ParamsVersion == ZipParamsVersion && p->CheckValue == ZipParamsCheckValue &&
           p->ArchiveName != nullptr && p->SpecCount >= 0 && p->SpecCount <= MaxFilePatterns;
}

template <class Params>
std::vector<std::string> FilePatterns(const Params* p)
{
    std::vector<std::string> patterns;
    for (int i = 0; i < p->SpecCount; ++i)
        if (p->SpecList[i] != nullptr && p->SpecList[i][0] != '\0')
            patterns.emplace_back(p->SpecList[i]);
    return patterns;
}

inline bool IsTrue(std::int32_t flag) { return flag != 0; }

// '\' written by Windows callers becomes '/'.
std::string ToSlashes(std::string text);
// The path components of an entry name, split at '/' and '\', empty and "."
// components dropped.
std::vector<std::string> SplitEntryName(const std::string& name);
// An entry name that stays inside the directory it is extracted to: not
// absolute, no drive, no "..".
bool IsSafeEntryName(const std::string& name);
// Wildcards '*' (any run, '/' included) and '?', ignoring ASCII case;
// "*.*" matches every name, '\' counts as '/'.
bool MatchPattern(const std::string& pattern, const std::string& name);
bool MatchesAnyPattern(const std::vector<std::string>& patterns, const std::string& name);

// The stored modification time of a file on disk or of an entry, seconds.
std::int64_t FileModificationTime(const std::string& path);

struct TZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
// An archive that is discarded unless released for zip_close.
using TZipHandle = std::unique_ptr<zip_t, TZipCloser>;

std::string ZipErrorText(int code);
std::string ZipErrorText(zip_t* archive);
