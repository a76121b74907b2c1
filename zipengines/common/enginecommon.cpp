#include "zipengines/common/enginecommon.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

bool TEngineCallback::Send(ZCallbackAction action, std::int32_t error, std::int64_t size, const std::string& text)
{
    // After a cancel only the closing reports still go out.
    if (IsCancelled && action != zaEndOfBatch && error != zeCancelled)
        return false;
    if (Proc == nullptr)
        return true;
    ZCallBackStruct record{};
    record.Handle = Owner;
    record.Caller = Caller;
    record.Version = ZipParamsVersion;
    record.IsOperationZip = IsZip ? ZipTrue : ZipFalse;
    record.ActionCode = action;
    record.ErrorNumber = error;
    record.FileSize = static_cast<std::int32_t>(std::clamp<std::int64_t>(size, 0, std::numeric_limits<std::int32_t>::max()));
    const size_t n = std::min(text.size(), sizeof(record.FileNameOrMsg) - 1);
    std::memcpy(record.FileNameOrMsg, text.data(), n);
    record.FileNameOrMsg[n] = '\0';
    if (Proc(&record) != 0)
        IsCancelled = true;
    return !IsCancelled;
}

bool TEngineCallback::NewFile(const std::string& name, std::int64_t size)
{
    return Send(zaNewFile, zeNone, size, name);
}

bool TEngineCallback::Progress()
{
    return Send(zaProgressUpdate, zeNone, 0, std::string());
}

void TEngineCallback::EndOfBatch()
{
    Send(zaEndOfBatch, zeNone, 0, std::string());
}

bool TEngineCallback::Message(ZEngineError error, const std::string& text)
{
    return Send(zaMessage, error, 0, text);
}

bool TEngineCallback::Detail(const std::string& text)
{
    if (!Verbose)
        return !IsCancelled;
    return Send(zaVerbose, zeNone, 0, text);
}

std::string ToSlashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::vector<std::string> SplitEntryName(const std::string& name)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : name + '/') {
        if (c != '/' && c != '\\') {
            part += c;
            continue;
        }
        if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
    }
    return parts;
}

bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    const std::vector<std::string> parts = SplitEntryName(name);
    if (parts.empty())
        return false;
    if (parts.front().find(':') != std::string::npos)
        return false;
    return std::none_of(parts.begin(), parts.end(), [](const std::string& p) { return p == ".."; });
}

namespace {

char Fold(char c)
{
    if (c == '\\')
        return '/';
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool MatchPattern(const std::string& pattern, const std::string& name)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    // Iterative wildcard match with one back-track point for the last '*'.
    size_t s = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (s < pattern.size() && pattern[s] == '*') {
            star = s++;
            mark = n;
        } else if (s < pattern.size() && (pattern[s] == '?' || Fold(pattern[s]) == Fold(name[n]))) {
            ++s;
            ++n;
        } else if (star != std::string::npos) {
            s = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (s < pattern.size() && pattern[s] == '*')
        ++s;
    return s == pattern.size();
}

bool MatchesAnyPattern(const std::vector<std::string>& patterns, const std::string& name)
{
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) { return MatchPattern(pattern, name); });
}

std::int64_t FileModificationTime(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return st.st_mtime;
}

std::string ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string ZipErrorText(zip_t* archive)
{
    return zip_strerror(archive);
}
