#pragma once
// FindFirst/FindNext of the run-time library over a directory listing, and
// the file attribute bits as Linux gives them: hidden for a name that begins
// with '.', read-only for a file its owner may not write, directory, and
// symbolic link. Linux has no system or archive attribute.
#include <cstdint>
#include <memory>
#include <string>

constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faSymLink = 0x40;
constexpr int faAnyFile = 0x3F;

struct TSearchRec {
    std::int32_t Time = 0; // packed file time (datetime.h)
    std::int64_t Size = 0;
    int Attr = 0;
    std::string Name;
    int ExcludeAttr = 0;
    std::shared_ptr<void> FindHandle; // the open listing
    std::string Pattern;
    std::string Directory;
};

// Path: a directory and a name pattern with '*' and '?' ("*.*" is every
// name); '\' separates like '/'. Entries that are hidden, system or
// directories come only when attr asks for them. 0 when found, else an errno.
int FindFirst(const std::string& path, int attr, TSearchRec& f);
int FindNext(TSearchRec& f);
void FindClose(TSearchRec& f);

// The attribute bits of a file or directory, -1 when there is none.
int FileGetAttr(const std::string& fileName);
