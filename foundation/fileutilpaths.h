#pragma once
// Path and directory helpers the file utilities and the file operator share.
#include <string>
#include <vector>

namespace FileUtil {

bool IsSep(char c);
bool IsDriveText(const std::string& s); // "C:"
bool IsDriveRoot(const std::string& s); // "C:\" or "C:/"
std::string Slashes(std::string s);     // every '\' as '/'
// Of a path with '/' separators: the name after the last '/'; the part up to
// and with it ("" without one); that part without its '/' but for the root.
std::string LastComponent(const std::string& path);
std::string DirPart(const std::string& path);
std::string ParentDir(const std::string& path);
// Absolute and without "." and ".." steps, no trailing '/' but for the root.
std::string ExpandPath(const std::string& path);
bool HasWildcards(const std::string& name);
// '*' and '?' as in Windows file searches, letters compared exactly; "*.*"
// is every name.
bool MatchesMask(const std::string& name, const std::string& mask);
// The names of a directory ("" is the current one) without "." and "..";
// false when it could not be read to its end.
bool ListDirectory(const std::string& dir, std::vector<std::string>& names);
// The same for a directory open at dirFd, which stays open.
bool ListDirectoryAt(int dirFd, std::vector<std::string>& names);
// rename() that never replaces an existing target: 0 or an errno value.
int RenameNoReplace(const std::string& source, const std::string& target);
// A freedesktop desktop entry that opens target, shown as displayName.
std::string DesktopEntryText(const std::string& target, const std::string& displayName);

} // namespace FileUtil
