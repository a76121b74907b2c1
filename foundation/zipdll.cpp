#include "foundation/zipdll.h"

HMODULE ZipDllHandle = nullptr;
ZipDllExecProc ZipDllExec = nullptr;
DllVersionProc GetZipDllVersion = nullptr;
