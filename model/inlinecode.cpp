#include "model/inlinecode.h"

#include "model/inlinecodestore.h"
#include "model/mosunit.h"

VDInlineCode::VDInlineCode(TMosProcedure* procedure, TMosUnit* unit, std::int32_t id)
    : Procedure(procedure), Unit(unit), Id(id)
{
}

VDInlineCode::~VDInlineCode()
{
    NotifyDestroyed();
    Listeners.Free();
}

VDSyntaxMemo* VDInlineCode::GetSyntaxMemo() const
{
    TInlineCodeStore* store = Unit ? Unit->GetInlineCodeStore() : nullptr;
    return store ? store->GetMemo(Id) : nullptr;
}

void VDInlineCode::NotifyDestroyed()
{
    Listeners.Walk([&](VDInlineCodeListener* listener) {
        if (listener->Callback)
            listener->Callback(listener->UserData, this, listener);
    });
}
