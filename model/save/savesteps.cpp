#include "model/save/savesteps.h"

namespace SaveSteps {

namespace {

THook& HookOf(TKind kind)
{
    static THook hooks[2];
    return hooks[kind == TKind::Save ? 0 : 1];
}

} // namespace

void SetHook(TKind kind, THook hook) { HookOf(kind) = std::move(hook); }

void Pass(TKind kind, const char* step)
{
    if (const THook& hook = HookOf(kind))
        hook(step);
}

} // namespace SaveSteps
