#include "foundation/stnvbits.h"

#include <algorithm>

#include "platform/rtl/persistent.h"

TStNVBits::TStNVBits(TComponent* owner) : TStNVContainerBase(owner)
{
    if (!IsClassRegistered("TStBits"))
        RegisterClass("TStBits");
    FContainer = std::make_unique<TStBits>(FMaxBits - 1);
}

TStNVBits::~TStNVBits() = default;

void TStNVBits::SetMaxBits(std::int32_t value)
{
    value = std::max(value, 0);
    // The new set is made first: a refused size leaves the component whole.
    auto fresh = std::make_unique<TStBits>(value - 1);
    fresh->OnLoadData = FContainer->OnLoadData;
    fresh->OnStoreData = FContainer->OnStoreData;
    FContainer = std::move(fresh);
    FMaxBits = value;
}
