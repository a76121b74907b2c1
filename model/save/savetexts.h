#pragma once
// What a project save and its recovery tell the user, gathered: each cause
// as it is, said of the project file it concerns, and what the user may do,
// said once. The save's own working files (its token, its copies of the
// files it replaces, its record) are no files the user knows: counted,
// never listed.
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "model/save/lockowner.h"

namespace SaveTexts {

// Whether a cause is a disk without room (or a quota used up).
bool IsNoRoom(const std::string& cause);
// A save refused for want of room, whichever file the room ran out on: it
// is the project's save that did not fit; the file it ran out on (a path
// the cause quotes) is named by its name alone, as the save's new file.
std::string NoRoom(const std::string& projectPath, const std::string& cause);
// The project file's save, which another Korvex took over past its commit
// (its files moved into place, or back, by that one).
std::string TakenOver(const std::string& projectPath, bool completed);
// A cause as the user reads it: without the class names of Java
// exceptions a designer's text carries ("java.io.IOException: ").
std::string WithoutJavaClasses(const std::string& cause);
// said with the advice to save elsewhere, unless it gives it already.
std::string WithSaveAs(const std::string& said);

// A file of a save's own folder that only the save itself reads.
bool IsWorkingFile(const std::string& name);
// Files of a save's folder (paths) for a note: the save's working files
// (its token, kept copies, record, and what isTheSaves tells by name: the
// files its record names) counted, the user's listed; empty for none.
std::string FilesOfASave(const std::vector<std::string>& files,
                         const std::function<bool(const std::string& name)>& isTheSaves);

// Why a folder (held open) cannot be written, as the user can act on it;
// empty when it can.
std::string WhyUnwritable(int folderFd, const std::string& shown);
// Files of that save in place beside files of the save before it.
std::string NotWhole(const std::vector<std::string>& inPlace);
// What an open says of an interrupted save it found in a place it cannot
// write, where it changed nothing: committed tells whether that save had
// begun moving its files into place; inPlace, its files in place, and
// whole, whether those are all of them.
std::string ReadAsOnDisk(const std::string& journalShown, const std::string& why, bool committed,
                         const std::vector<std::string>& inPlace, bool whole);

// The refusal of a save while who (another Korvex, with what is known of
// it) saves what (the project, or a project of the folder).
std::string SaveBusyText(const std::string& who, const std::string& what);
// The refusal of a save where the folder takes no byte-range locks and its
// lock folder cannot be made either: no save runs unlocked.
std::string NoLockFolderText(const std::string& folder, const std::string& lockFolder, int error);
// The refusal of a save where the folder takes no byte-range locks and
// something that is no lock folder stands at the lock folder's name.
std::string InTheWayWithoutByteLocks(const std::string& folder, const std::string& inTheWay);
// "process 123 of this computer, saving /p/Demo.mpj"
std::string OwnerShown(const TLockOwner& owner);
// When a folder of owner is safe to remove; what is what it does there.
std::string WhenSafeToRemove(const TLockOwner& owner, const std::string& what);
// "the lock folder <path>, held since <when> by <its owner as recorded>".
std::string LockFolderHeld(const std::string& path, const TLockOwner& holder);
// What stands at the lock folder's name (what: "a plain file", ...), that
// no Korvex saves there, and that it can be removed.
std::string LockFolderInTheWay(const std::string& path, const std::string& what);
// A save of projectPath (of some project of the folder when empty) refused
// while the lock folder at path is held by holder, alive or not proven
// gone; removeError, why a holder proven gone could not be moved aside.
std::string LockFolderSaveRefusal(const std::string& projectPath, const std::string& path, const TLockOwner& holder,
                                  bool alive, int removeError);
// The note of an open that read projectPath without the lock folder.
std::string LockFolderOpenNote(const std::string& projectPath, const std::string& path, const TLockOwner& holder,
                               int removeError);
// A save of projectPath that gave way to an open's mark at markPath, which
// saves wait for until waitsUntil.
std::string OpenMarkGaveWay(const std::string& projectPath, const std::string& markPath, const TLockOwner& maker,
                            std::time_t waitsUntil);

} // namespace SaveTexts
