#pragma once
// The debugger of a project as the model holds it: the project owns the
// current one and frees it through this base. The operations the peers and
// the main window call are declared by the expression language
// (language/codedebug.h), whose VDCodeDebug derives from this.
class VDCodeDebugBase {
public:
    virtual ~VDCodeDebugBase() = default;
};
