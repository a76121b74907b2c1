#pragma once
// Where tests stop a save or a lock: each step's name passed, on the thread
// that takes it, to the hook set for its kind; none by default. The save's
// steps are listed at SetSaveStepHook (savejournal.h), the lock folder's at
// SetLockFolderStepHook (lockfolder.h).
#include <functional>

namespace SaveSteps {

enum class TKind { Save, LockFolder };
using THook = std::function<void(const char* step)>;

void SetHook(TKind kind, THook hook);
void Pass(TKind kind, const char* step);

} // namespace SaveSteps
