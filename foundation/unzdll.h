#pragma once
// The unzip engine "UNZDLL.DLL" of this process: loaded on demand by the ZIP
// component, shared by every component. The entry points are used only while
// the handle is set.
#include "foundation/zcallbck.h"
#include "platform/win/module.h"

extern HMODULE UnzDllHandle;
extern UnzDllExecProc UnzDllExec;
extern DllVersionProc GetUnzDllVersion;
