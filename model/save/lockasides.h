#pragma once
// The clean-up of what the lock protocol leaves beside a lock folder when
// its maker is killed: folders made aside (".new-", an open's mark
// ".open-", ".stale-", ".gone-") and owner files moved out beside them.
#include <string>

namespace LockAsides {

// Folders made aside beside path by a process that is gone, proven the
// lock's own by an owner file this protocol wrote: ".new-" (made, never
// renamed into place), an open's mark (".open-", judged the same way),
// ".stale-" and ".gone-" (moved aside, never removed); one killed while it
// was made or removed by the owner file beside it. Anything else at such a
// name is someone else's and stays.
void RemoveAsidesOfTheGone(const std::string& path);

} // namespace LockAsides
