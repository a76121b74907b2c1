#include "model/formcachebase.h"

namespace {

TFormCacheFactory& Factory()
{
    static TFormCacheFactory factory;
    return factory;
}

} // namespace

void SetFormCacheFactory(TFormCacheFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<VDFormCacheBase> CreateFormCache()
{
    return Factory() ? Factory()() : nullptr;
}
