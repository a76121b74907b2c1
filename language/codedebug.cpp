#include "language/codedebug.h"

#include "model/mosapplication.h"

VDCodeDebug* GetCodeDebug(const TMosApplication* project)
{
    return project ? dynamic_cast<VDCodeDebug*>(project->GetCodeDebug()) : nullptr;
}
