#include "platform/rtl/component.h"

#include <algorithm>

#include "platform/rtl/sysutils.h"

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    ComponentState |= csDestroying;
    DestroyComponents();
    if (Owner)
        Owner->RemoveComponent(this);
}

void TComponent::DestroyComponents()
{
    while (!Components.empty()) {
        TComponent* child = Components.back();
        RemoveComponent(child);
        delete child;
    }
}

void TComponent::InsertComponent(TComponent* component)
{
    Components.push_back(component);
    component->Owner = this;
    for (TComponent* other : Components)
        if (other != component)
            other->Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    Components.erase(std::remove(Components.begin(), Components.end(), component), Components.end());
    component->Owner = nullptr;
    for (TComponent* other : Components)
        other->Notification(component, opRemove);
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    for (TComponent* c : Components)
        if (AnsiSameText(c->Name, name))
            return c;
    return nullptr;
}

void TComponent::SetDesigning(bool designing)
{
    if (designing)
        ComponentState |= csDesigning;
    else
        ComponentState &= ~static_cast<unsigned>(csDesigning);
}

void TComponent::Notification(TComponent*, TOperation) {}
