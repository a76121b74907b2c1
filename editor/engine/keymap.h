#pragma once
// The key map: binds a shortcut, or a sequence of two keys, to an action
// code, keeps the actions' display names, recognises bindings as keys
// arrive and stores itself in a stream. Keys are shortcut values over
// Windows virtual-key codes; the second key of a sequence has no modifiers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/engine/smbase.h"
#include "platform/rtl/stringlist.h"
#include "platform/win/virtualkeys.h"

class TKeyboardActionContoller;

struct TKeyPairNode {
    TShortCut Key = 0;
    TKeyPairNode* Parent = nullptr;
    TKeyPairNode* Next = nullptr;
    TKeyPairNode* Child = nullptr;
    std::uint8_t Defined = 0;
    std::int32_t Action = -1;
};

class TKeyStore : public TObject {
public:
    explicit TKeyStore(TKeyboardActionContoller* owner) : Owner(owner) {}
    ~TKeyStore() override;
    TKeyStore(const TKeyStore&) = delete;
    TKeyStore& operator=(const TKeyStore&) = delete;
    std::string ClassName() const override { return "TKeyStore"; }

    TKeyPairNode* AddNode(TKeyPairNode*& head, TShortCut key, std::int32_t action, bool ends);
    // Visits the nodes in the stored order; stops when visit answers true.
    // Every visit, also of an absent node, counts one step.
    bool Walk(const std::function<bool(TKeyPairNode*, std::int32_t step)>& visit) const;

    std::int32_t IterPos = -1;
    TKeyboardActionContoller* Owner = nullptr;
    TKeyPairNode* Current = nullptr;
    TKeyPairNode* Root = nullptr;
    std::int32_t LastAction = -1;
};

class TKeyboardActionContoller : public TSM_Base {
public:
    using TKeyboardActionEvent = std::function<void(TObject* Sender, int& ActionCode)>;

    TKeyboardActionContoller();
    ~TKeyboardActionContoller() override;
    std::string ClassName() const override { return "TKeyboardActionContoller"; }

    void Clear();
    void SetActive(bool value);
    bool GetActive() const { return Active != 0; }
    void Assign(const TObject* source) override;
    // EAmbigiousKeyPair when the binding conflicts with one already made.
    void DefineKeyAction(TShortCut key1, TShortCut key2, std::int32_t action);
    bool IsKeyActionDefined(TShortCut key1, TShortCut key2, std::int32_t& action) const;
    void SetActionCodeName(std::int32_t action, const std::string& name);
    std::string GetActionCodeName(std::int32_t action) const;
    int GetNumKeyPairs(std::int32_t action) const;
    bool GetFirstKeyPair(std::int32_t action, TShortCut& key1, TShortCut& key2);
    bool GetNextKeyPair(std::int32_t action, TShortCut& key1, TShortCut& key2);
    void KeyPressed(std::uint16_t& key, TShiftState& shift, bool& handled);
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;

    TKeyStore& GetStore() const { return *Store; }
    const TStringList& GetActionNames() const { return ActionNames; }

    TKeyboardActionEvent OnKeyboardAction;

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override { return std::make_unique<TKeyboardActionContoller>(); }

private:
    friend class TKeyStore;
    [[noreturn]] void Duplicate(std::int32_t newAction, std::int32_t oldAction) const;

    std::unique_ptr<TKeyStore> Store;
    TStringList ActionNames; // objects: the action codes
    std::uint8_t Active = 0;
};

// The library's default key map (the editor's commands and their names),
// copied into every settings object when it is reset.
TKeyboardActionContoller& defKeyController();
