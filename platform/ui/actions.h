#pragma once
// TCustomAction and TActionList of the class library: a command with a
// caption, state and picture that the controls linked to it follow, and the
// list that groups actions and holds their pictures.
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

class TActionList;
class TImageList;

// A QObject, so that a linked control holds it by a guarded pointer.
class TCustomAction : public QObject, public TObject {
public:
    explicit TCustomAction(TActionList* list = nullptr);
    ~TCustomAction() override;
    std::string ClassName() const override { return "TCustomAction"; }

    std::string GetCaption() const { return Caption; }
    void SetCaption(const std::string& value);
    bool GetChecked() const { return Checked; }
    void SetChecked(bool value);
    bool GetEnabled() const { return Enabled; }
    void SetEnabled(bool value);
    std::string GetHint() const { return Hint; }
    void SetHint(const std::string& value);
    int GetImageIndex() const { return ImageIndex; }
    void SetImageIndex(int value);
    bool GetVisible() const { return Visible; }
    void SetVisible(bool value);
    TActionList* GetActionList() const { return ActionList; }
    void SetActionList(TActionList* list);

    // Runs OnExecute on an enabled action; false when nothing ran.
    bool Execute();
    TNotifyEvent OnExecute;

    // A linked control hears of every change until it unlinks.
    void AddClient(const void* client, std::function<void()> changed);
    void RemoveClient(const void* client);
    void Change();

private:
    std::string Caption;
    bool Checked = false;
    bool Enabled = true;
    std::string Hint;
    int ImageIndex = -1;
    bool Visible = true;
    TActionList* ActionList = nullptr;
    std::vector<std::pair<const void*, std::function<void()>>> Clients;
};

class TActionList {
public:
    TActionList() = default;
    ~TActionList();
    TActionList(const TActionList&) = delete;
    TActionList& operator=(const TActionList&) = delete;

    TImageList* GetImages() const { return Images; }
    void SetImages(TImageList* images); // not owned; the actions change
    int ActionCount() const { return static_cast<int>(Actions.size()); }
    TCustomAction* GetAction(int index) const { return Actions.at(static_cast<size_t>(index)); }

private:
    friend class TCustomAction;
    std::vector<TCustomAction*> Actions;
    TImageList* Images = nullptr;
};
