#include "platform/win/win32.h"

namespace {
thread_local DWORD LastError = 0;
}

DWORD GetLastError() { return LastError; }
void SetLastError(DWORD code) { LastError = code; }
