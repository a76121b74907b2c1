#pragma once
// The zip engine "ZIPDLL.DLL" of this process: loaded on demand by the ZIP
// component, shared by every component. The entry points are used only while
// the handle is set.
#include "foundation/zcallbck.h"
#include "platform/win/module.h"

enum ZipOpt { ZipAdd, ZipDelete };

extern HMODULE ZipDllHandle;
extern ZipDllExecProc ZipDllExec;
extern DllVersionProc GetZipDllVersion;
