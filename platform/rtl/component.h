#pragma once
// TComponent of the class library without widgets: an owner that frees what
// it owns, a Name, and the component state. Widgets keep Qt's parent
// ownership instead.
#include <string>
#include <vector>

#include "platform/rtl/persistent.h"

enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
    csPaintCopy = 1u << 5, // painting a picture of itself for a control in front
};

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string ClassName() const override { return "TComponent"; }
    TComponent* GetOwner() const { return Owner; }
    const std::string& GetName() const { return Name; }
    void SetName(const std::string& name) { Name = name; }
    int GetComponentCount() const { return static_cast<int>(Components.size()); }
    TComponent* GetComponent(int index) const { return Components.at(static_cast<size_t>(index)); }
    TComponent* FindComponent(const std::string& name) const; // case-insensitive
    unsigned GetComponentState() const { return ComponentState; }
    bool IsDesigning() const { return (ComponentState & csDesigning) != 0; }
    void SetDesigning(bool designing);
    bool IsLoading() const { return (ComponentState & csLoading) != 0; }
    bool IsDestroying() const { return (ComponentState & csDestroying) != 0; }
    // A form reader sets the loading state, assigns the stored properties and
    // then calls Loaded, which ends the state.
    void BeginLoading() { ComponentState |= csLoading | csReading; }
    virtual void Loaded() { ComponentState &= ~static_cast<unsigned>(csLoading | csReading); }

protected:
    // Told when a component owned by the same owner comes or goes.
    virtual void Notification(TComponent* component, TOperation operation);
    // Frees the owned components, last created first; the destructor does it
    // too, so an owner whose own parts they use frees them earlier.
    void DestroyComponents();
    unsigned ComponentState = 0;

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    TComponent* Owner = nullptr;
    std::string Name;
    std::vector<TComponent*> Components;
};
