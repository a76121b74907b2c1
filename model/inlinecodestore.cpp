#include "model/inlinecodestore.h"

namespace {

TInlineCodeStoreFactory& StoreFactory()
{
    static TInlineCodeStoreFactory factory;
    return factory;
}

} // namespace

void SetInlineCodeStoreFactory(TInlineCodeStoreFactory factory) { StoreFactory() = std::move(factory); }

std::unique_ptr<TInlineCodeStore> CreateInlineCodeStore(TMosUnit* unit)
{
    return StoreFactory() ? StoreFactory()(unit) : nullptr;
}
