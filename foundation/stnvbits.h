#pragma once
// The component that wraps a TStBits of MaxBits bits (default 100).
#include <memory>

#include "foundation/stbits.h"
#include "foundation/stnvcont.h"

class TStNVBits : public TStNVContainerBase {
public:
    explicit TStNVBits(TComponent* owner);
    ~TStNVBits() override;

    std::string ClassName() const override { return "TStNVBits"; }
    TStBits* Container() const { return FContainer.get(); }
    std::int32_t GetMaxBits() const { return FMaxBits; }
    // A new, empty set of that many bits with the same load and store
    // events. 0 (or less) keeps the old set and raises 53.
    void SetMaxBits(std::int32_t value);

    TStLoadDataEvent GetOnLoadData() const override { return FContainer->OnLoadData; }
    TStStoreDataEvent GetOnStoreData() const override { return FContainer->OnStoreData; }
    void SetOnLoadData(const TStLoadDataEvent& value) override { FContainer->OnLoadData = value; }
    void SetOnStoreData(const TStStoreDataEvent& value) override { FContainer->OnStoreData = value; }

private:
    std::unique_ptr<TStBits> FContainer;
    std::int32_t FMaxBits = 100;
};
