#pragma once
// The base of the components that wrap a container so that a form can hold
// it and wire its events; the base has no container and ignores the events.
#include "foundation/stbase.h"

class TStNVContainerBase : public TStComponent {
public:
    explicit TStNVContainerBase(TComponent* owner) : TStComponent(owner) {}

    std::string ClassName() const override { return "TStNVContainerBase"; }
    virtual TStCompareEvent GetOnCompare() const { return {}; }
    virtual TStDisposeDataEvent GetOnDisposeData() const { return {}; }
    virtual TStLoadDataEvent GetOnLoadData() const { return {}; }
    virtual TStStoreDataEvent GetOnStoreData() const { return {}; }
    virtual void SetOnCompare(const TStCompareEvent&) {}
    virtual void SetOnDisposeData(const TStDisposeDataEvent&) {}
    virtual void SetOnLoadData(const TStLoadDataEvent&) {}
    virtual void SetOnStoreData(const TStStoreDataEvent&) {}
};
