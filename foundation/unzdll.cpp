#include "foundation/unzdll.h"

HMODULE UnzDllHandle = nullptr;
UnzDllExecProc UnzDllExec = nullptr;
DllVersionProc GetUnzDllVersion = nullptr;
