#pragma once
// VDInlineCode: ties an inline-code element's page (an editor in its unit's
// inline-code store, by id) to its procedure and unit, and tells its
// listeners when it goes.
#include <cstdint>
#include <functional>

#include "model/listenerset.h"

class TMosProcedure;
class TMosUnit;
class VDInlineCode;
class VDSyntaxMemo;

struct VDInlineCodeListener {
    using TCallback = std::function<void(void* userData, VDInlineCode* code, VDInlineCodeListener* listener)>;
    void* UserData = nullptr;
    TCallback Callback;
};

class VDInlineCode {
public:
    VDInlineCode(TMosProcedure* procedure, TMosUnit* unit, std::int32_t id);
    ~VDInlineCode();
    VDInlineCode(const VDInlineCode&) = delete;
    VDInlineCode& operator=(const VDInlineCode&) = delete;

    TMosProcedure* GetProcedure() const { return Procedure; }
    TMosUnit* GetUnit() const { return Unit; }
    std::int32_t GetId() const { return Id; }
    VDSyntaxMemo* GetSyntaxMemo() const;

    // A listener may remove itself from its callback, with the record it is handed.
    void AddListener(VDInlineCodeListener* listener) { Listeners.Add(listener); }
    void RemoveListener(VDInlineCodeListener* listener) { Listeners.Remove(listener); }
    // When it goes, and when its last element leaves the chart: its pages
    // close.
    void NotifyDestroyed();

private:
    TMosProcedure* Procedure;
    TMosUnit* Unit;
    std::int32_t Id;
    TListenerSet<VDInlineCodeListener> Listeners;
};
