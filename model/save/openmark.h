#pragma once
// TOpenMark: an open's mark beside the lock folder, held while the open
// waits for a save of its project and while it reads: ".korvex-lock.open-
// <token>", made as a lock folder is, with its maker's owner file ("work
// opening <project file>"). A save of that project gives way to it, before
// it takes the lock folder and again once it holds it, as a save gives way
// to an open that waits on the byte-range lock: the open, marked, then
// waits while the lock folder's holder saves the project, so that no save
// of the project begins while it reads, whatever locks either process can
// take. Saves of other projects of the folder never wait for it. A mark is
// a promise that ends: a save gives way only to one whose maker is proven
// alive, made within the time an open takes by this computer's clock (a
// "since" ahead of it proves nothing), and goes on past any other; the
// open's read is checked all the same. The next take or look removes a
// mark whose maker is gone.
#include <optional>
#include <string>

#include "model/save/lockowner.h"
#include "platform/rtl/filedescriptor.h"

class TOpenMark {
public:
    // None where it cannot be made (a folder this user may not write).
    TOpenMark(const std::string& lockFolder, const std::string& projectPath);
    ~TOpenMark();
    TOpenMark(const TOpenMark&) = delete;
    TOpenMark& operator=(const TOpenMark&) = delete;

    // A mark of an open of projectPath beside lockFolder that a save gives
    // way to, and its maker as its owner file says.
    struct TSeen {
        std::string Path;
        TLockOwner Maker;
    };
    static std::optional<TSeen> MarkOf(const std::string& lockFolder, const std::string& projectPath);
    // The refusal of a save of projectPath that gave way to the open that
    // made seen for as long as it waits.
    static std::string GaveWayText(const std::string& projectPath, const TSeen& seen);

private:
    std::string Folder;
    std::string Name; // empty: none made
    TFileDescriptor FolderFd;
    TFileDescriptor OwnerFd; // its byte-range lock, where locks work
};
