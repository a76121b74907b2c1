#pragma once
// VDCodeDebug: the debugger of a project (Java tools). The project owns the
// current one and frees it through this base; the debugger adds the
// operations the main window calls.
class VDCodeDebug {
public:
    virtual ~VDCodeDebug() = default;
};
