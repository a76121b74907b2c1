#include "platform/ui/actions.h"

#include <algorithm>

TCustomAction::TCustomAction(TActionList* list) { SetActionList(list); }

TCustomAction::~TCustomAction() { SetActionList(nullptr); }

void TCustomAction::SetCaption(const std::string& value)
{
    if (value == Caption)
        return;
    Caption = value;
    Change();
}

void TCustomAction::SetChecked(bool value)
{
    if (value == Checked)
        return;
    Checked = value;
    Change();
}

void TCustomAction::SetEnabled(bool value)
{
    if (value == Enabled)
        return;
    Enabled = value;
    Change();
}

void TCustomAction::SetHint(const std::string& value)
{
    if (value == Hint)
        return;
    Hint = value;
    Change();
}

void TCustomAction::SetImageIndex(int value)
{
    if (value == ImageIndex)
        return;
    ImageIndex = value;
    Change();
}

void TCustomAction::SetVisible(bool value)
{
    if (value == Visible)
        return;
    Visible = value;
    Change();
}

void TCustomAction::SetActionList(TActionList* list)
{
    if (list == ActionList)
        return;
    if (ActionList)
        std::erase(ActionList->Actions, this);
    ActionList = list;
    if (ActionList)
        ActionList->Actions.push_back(this);
    Change();
}

bool TCustomAction::Execute()
{
    if (!Enabled || !OnExecute)
        return false;
    OnExecute(this);
    return true;
}

void TCustomAction::AddClient(const void* client, std::function<void()> changed)
{
    RemoveClient(client);
    Clients.emplace_back(client, std::move(changed));
}

void TCustomAction::RemoveClient(const void* client)
{
    std::erase_if(Clients, [client](const auto& c) { return c.first == client; });
}

void TCustomAction::Change()
{
    // A client may unlink while it is told.
    const auto clients = Clients;
    for (const auto& c : clients)
        if (c.second)
            c.second();
}

TActionList::~TActionList()
{
    for (TCustomAction* action : std::vector<TCustomAction*>(Actions))
        action->SetActionList(nullptr);
}

void TActionList::SetImages(TImageList* images)
{
    if (images == Images)
        return;
    Images = images;
    for (TCustomAction* action : std::vector<TCustomAction*>(Actions))
        action->Change();
}
