#include "editor/engine/keymap.h"

#include <vector>

#include "platform/rtl/format.h"
#include "platform/rtl/stream.h"

namespace {

void FreeNodes(TKeyPairNode* node)
{
    while (node) {
        FreeNodes(node->Child);
        TKeyPairNode* next = node->Next;
        delete node;
        node = next;
    }
}

void* ActionObject(std::int32_t action) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(action)); }
std::int32_t ActionOf(void* object) { return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(object)); }

void PairOf(const TKeyPairNode* node, TShortCut& key1, TShortCut& key2)
{
    key1 = node->Parent ? node->Parent->Key : node->Key;
    key2 = node->Parent ? node->Key : 0;
}

} // namespace

TKeyStore::~TKeyStore() { FreeNodes(Root); }

TKeyPairNode* TKeyStore::AddNode(TKeyPairNode*& head, TShortCut key, std::int32_t action, bool ends)
{
    if (!head) {
        head = new TKeyPairNode{key, nullptr, nullptr, nullptr, static_cast<std::uint8_t>(ends), -1};
        return head;
    }
    TKeyPairNode* last = head;
    TKeyPairNode* found = nullptr;
    for (TKeyPairNode* n = head; n; n = n->Next) {
        last = n;
        if (n->Key == key) {
            found = n;
            break;
        }
    }
    if (!found) {
        last->Next = new TKeyPairNode{key, last->Parent, nullptr, nullptr, static_cast<std::uint8_t>(ends), -1};
        return last->Next;
    }
    if (ends && found->Child)
        Owner->Duplicate(action, found->Child->Action);
    found->Defined |= static_cast<std::uint8_t>(ends);
    return found;
}

bool TKeyStore::Walk(const std::function<bool(TKeyPairNode*, std::int32_t)>& visit) const
{
    // Each node, then everything from its Next, then everything from its
    // Child; kept off the call stack, since a stream may hold a long level.
    std::vector<TKeyPairNode*> pending{Root};
    std::int32_t step = 0;
    while (!pending.empty()) {
        TKeyPairNode* node = pending.back();
        pending.pop_back();
        ++step;
        if (!node)
            continue;
        if (visit(node, step))
            return true;
        pending.push_back(node->Child);
        pending.push_back(node->Next);
    }
    return false;
}

TKeyboardActionContoller::TKeyboardActionContoller() : Store(std::make_unique<TKeyStore>(this)) {}

TKeyboardActionContoller::~TKeyboardActionContoller() = default;

void TKeyboardActionContoller::Clear()
{
    Store = std::make_unique<TKeyStore>(this);
    ActionNames.Clear();
}

void TKeyboardActionContoller::SetActive(bool value)
{
    Active = value ? 1 : 0;
    Store->Current = nullptr;
}

void TKeyboardActionContoller::Assign(const TObject* source)
{
    const auto* other = dynamic_cast<const TKeyboardActionContoller*>(source);
    if (!other)
        throw Exception(Format("Cannot assign a %s to a %s",
                               {source ? source->ClassName() : std::string("nil"), ClassName()}));
    TMemoryStream stream;
    other->SaveToStream(stream);
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TKeyboardActionContoller::Duplicate(std::int32_t newAction, std::int32_t oldAction) const
{
    throw EAmbigiousKeyPair(Format("Duplicate key sequence definition for\r\n\"%s\" and \"%s\"",
                                   {GetActionCodeName(newAction), GetActionCodeName(oldAction)}));
}

void TKeyboardActionContoller::DefineKeyAction(TShortCut key1, TShortCut key2, std::int32_t action)
{
    const TShortCut vk2 = key2 & 0xFF;
    TKeyPairNode* first = Store->AddNode(Store->Root, key1, action, vk2 == 0);
    TKeyPairNode* last = first;
    if (vk2 != 0 && first->Action == -1) {
        last = Store->AddNode(first->Child, vk2, action, true);
        last->Parent = first;
    }
    if (last->Action != -1)
        Duplicate(action, last->Action);
    last->Action = action;
}

bool TKeyboardActionContoller::IsKeyActionDefined(TShortCut key1, TShortCut key2, std::int32_t& action) const
{
    action = -1;
    TKeyPairNode* first = Store->Root;
    while (first && first->Key != key1)
        first = first->Next;
    if (!first)
        return false;
    if ((key2 & 0xFF) == 0) {
        // A single-key binding is reported too.
        if (!first->Defined || first->Child)
            return false;
        action = first->Action;
        return true;
    }
    TKeyPairNode* second = first->Child;
    while (second && second->Key != (key2 & 0xFF))
        second = second->Next;
    if (!second)
        return false;
    action = second->Action;
    return true;
}

void TKeyboardActionContoller::SetActionCodeName(std::int32_t action, const std::string& name)
{
    for (int i = ActionNames.GetCount() - 1; i >= 0; --i)
        if (ActionOf(ActionNames.GetObject(i)) == action) {
            ActionNames.Delete(i);
            break;
        }
    ActionNames.AddObject(name, ActionObject(action));
}

std::string TKeyboardActionContoller::GetActionCodeName(std::int32_t action) const
{
    for (int i = ActionNames.GetCount() - 1; i >= 0; --i)
        if (ActionOf(ActionNames.GetObject(i)) == action)
            return ActionNames.Get(i);
    return std::string();
}

int TKeyboardActionContoller::GetNumKeyPairs(std::int32_t action) const
{
    int n = 0;
    Store->Walk([&](TKeyPairNode* node, std::int32_t) {
        n += (node->Defined && node->Action == action) ? 1 : 0;
        return false;
    });
    return n;
}

bool TKeyboardActionContoller::GetFirstKeyPair(std::int32_t action, TShortCut& key1, TShortCut& key2)
{
    Store->IterPos = -1;
    return GetNextKeyPair(action, key1, key2);
}

bool TKeyboardActionContoller::GetNextKeyPair(std::int32_t action, TShortCut& key1, TShortCut& key2)
{
    key1 = key2 = 0;
    const std::int32_t after = Store->IterPos;
    std::int32_t stoppedAt = 0;
    const TKeyPairNode* found = nullptr;
    Store->Walk([&](TKeyPairNode* node, std::int32_t step) {
        stoppedAt = step;
        if (node->Defined && node->Action == action && step > after) {
            found = node;
            return true;
        }
        return false;
    });
    Store->IterPos = found ? stoppedAt : std::max(after, stoppedAt);
    if (found)
        PairOf(found, key1, key2);
    return found != nullptr;
}

void TKeyboardActionContoller::KeyPressed(std::uint16_t& key, TShiftState& shift, bool& handled)
{
    TShortCut shortcut = ShortCut(key, shift);
    if (!Store->Current)
        Store->Current = Store->Root;
    else if (Store->Current != Store->Root)
        shortcut &= static_cast<TShortCut>(~scModifiers);
    TKeyPairNode* node = Store->Current;
    while (node && node->Key != shortcut)
        node = node->Next;
    if (!node) {
        Store->Current = nullptr;
        return;
    }
    handled = true;
    key = 0;
    shift = 0;
    if (node->Child) {
        Store->Current = node->Child;
        return;
    }
    Store->LastAction = node->Action;
    Store->Current = nullptr;
    int action = node->Action;
    if (OnKeyboardAction)
        OnKeyboardAction(this, action);
}

void TKeyboardActionContoller::SaveToStream(TStream& stream) const
{
    SWriteLongint(stream, ActionNames.GetCount());
    for (int i = 0; i < ActionNames.GetCount(); ++i) {
        SWriteLongint(stream, ActionOf(ActionNames.GetObject(i)));
        SWriteShortString(stream, ActionNames.Get(i));
    }
    std::int32_t pairs = 0;
    Store->Walk([&](TKeyPairNode* node, std::int32_t) {
        pairs += node->Defined ? 1 : 0;
        return false;
    });
    SWriteLongint(stream, pairs);
    Store->Walk([&](TKeyPairNode* node, std::int32_t) {
        if (node->Defined) {
            TShortCut key1 = 0;
            TShortCut key2 = 0;
            PairOf(node, key1, key2);
            SWriteWord(stream, key1);
            SWriteWord(stream, key2);
            SWriteLongint(stream, node->Action);
        }
        return false;
    });
}

void TKeyboardActionContoller::LoadFromStream(TStream& stream)
{
    ActionNames.Clear();
    const std::int32_t names = SReadLongint(stream);
    for (std::int32_t i = 0; i < names; ++i) {
        const std::int32_t action = SReadLongint(stream);
        ActionNames.AddObject(SReadShortString(stream), ActionObject(action));
    }
    Store = std::make_unique<TKeyStore>(this);
    struct TPair {
        TShortCut Key1;
        TShortCut Key2;
        std::int32_t Action;
    };
    std::vector<TPair> singles;
    std::vector<std::vector<TPair>> sequences; // runs under one first key
    const std::int32_t pairs = SReadLongint(stream);
    for (std::int32_t i = 0; i < pairs; ++i) {
        TPair pair{};
        pair.Key1 = SReadWord(stream);
        pair.Key2 = SReadWord(stream);
        pair.Action = SReadLongint(stream);
        if (pair.Key2 == 0)
            singles.push_back(pair);
        else if (!sequences.empty() && sequences.back().front().Key1 == pair.Key1)
            sequences.back().push_back(pair);
        else
            sequences.push_back({pair});
    }
    // The stored order lists the sequences of the last first key first:
    // replayed last run first, the map stores again as it was read.
    for (const TPair& pair : singles)
        DefineKeyAction(pair.Key1, pair.Key2, pair.Action);
    for (auto run = sequences.rbegin(); run != sequences.rend(); ++run)
        for (const TPair& pair : *run)
            DefineKeyAction(pair.Key1, pair.Key2, pair.Action);
    Store->Current = nullptr;
}
