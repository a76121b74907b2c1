#pragma once
// The recent-files list: a bounded list of names, newest first (or last),
// shown as items of a Qt menu, saved and loaded through a TIniFile or a
// TRegIniFile section ("Item_%d" texts, "User_%d" non-zero user values).
#include <QMenu>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/component.h"
#include "platform/rtl/stringlist.h"
#include "platform/win/virtualkeys.h"

class QAction;
class TFormPlacement;
class TIniFile;
class TIniLink;
class TRegIniFile;

enum TRecentMode { rmInsert, rmAppend };
enum TAccelDelimiter { adTab, adSpace };

// Entries are unique ignoring case; the user value sits in the object slot.
class TRecentStrings : public TStringList {
public:
    TRecentStrings() = default;

    std::int32_t GetMaxSize() const { return MaxSize; }
    void SetMaxSize(std::int32_t value); // below 1 stores 1
    TRecentMode GetMode() const { return Mode; }
    void SetMode(TRecentMode value) { Mode = value; }

    // Inserts (or moves a present entry, which keeps its spelling) on top in
    // rmInsert mode, at the end in rmAppend mode; the oldest entries beyond
    // MaxSize go. Returns the entry's index.
    int Add(const std::string& s) override;
    void AddStrings(const TStrings& strings);
    void DeleteExceed();
    void Remove(const std::string& s);

private:
    std::int32_t MaxSize = 10;
    TRecentMode Mode = rmInsert;
};

class TMRUManager : public TComponent {
public:
    using TNotifyEvent = std::function<void(TObject* sender)>;
    using TGetItemEvent =
        std::function<void(TObject* sender, std::string& caption, TShortCut& shortCut, std::int32_t userData)>;
    using TClickMenuEvent = std::function<void(TObject* sender, const std::string& recentName,
                                               const std::string& caption, std::int32_t userData)>;
    using TReadItemEvent = std::function<void(TObject* sender, TObject* iniFile, const std::string& section,
                                              int index, std::string& recentName, std::int32_t& userData)>;
    using TWriteItemEvent = std::function<void(TObject* sender, TObject* iniFile, const std::string& section,
                                               int index, const std::string& recentName, std::int32_t userData)>;

    explicit TMRUManager(TComponent* owner);
    ~TMRUManager() override;

    std::string ClassName() const override { return "TMRUManager"; }

    // Re-adding a present name moves it and replaces its user value.
    void Add(const std::string& recentName, std::int32_t userData);
    void Clear();
    void Remove(const std::string& recentName);
    void UpdateRecentMenu();
    void ClearRecentMenu();
    void LoadFromRegistry(TRegIniFile& ini, const std::string& section);
    void LoadFromIni(TIniFile& ini, const std::string& section);
    void SaveToRegistry(TRegIniFile& ini, const std::string& section);
    void SaveToIni(TIniFile& ini, const std::string& section);
    // The list as the section holds it now (read under the store's lock),
    // changed by change, written back whole in one write and then held
    // here: what other writers stored meanwhile is kept. change may run
    // more than once. Raises ERegIniFileException when it is not written.
    void UpdateRegistry(TRegIniFile& ini, const std::string& section,
                        const std::function<void(TRecentStrings& list)>& change);

    TRecentStrings& GetStrings() { return *Strings; }
    std::int32_t GetUserData(int index) const;

    TAccelDelimiter GetAccelDelimiter() const { return AccelDelimiter; }
    void SetAccelDelimiter(TAccelDelimiter value);
    bool GetAutoEnable() const { return AutoEnable; }
    void SetAutoEnable(bool value);
    bool GetAutoUpdate() const { return AutoUpdate; }
    void SetAutoUpdate(bool value) { AutoUpdate = value; }
    std::int32_t GetCapacity() const { return Strings->GetMaxSize(); }
    void SetCapacity(std::int32_t value) { Strings->SetMaxSize(value); }
    TRecentMode GetMode() const { return Strings->GetMode(); }
    void SetMode(TRecentMode value) { Strings->SetMode(value); }
    bool GetRemoveOnSelect() const { return RemoveOnSelect; }
    void SetRemoveOnSelect(bool value) { RemoveOnSelect = value; }
    TFormPlacement* GetIniStorage() const;
    void SetIniStorage(TFormPlacement* value);
    std::uint16_t GetSeparateSize() const { return SeparateSize; }
    void SetSeparateSize(std::uint16_t value);
    // Not owned; a menu that is destroyed is forgotten.
    QMenu* GetRecentMenu() const { return RecentMenu; }
    void SetRecentMenu(QMenu* value);
    bool GetShowAccelChar() const { return ShowAccelChar; }
    void SetShowAccelChar(bool value);
    std::uint32_t GetStartAccel() const { return StartAccel; }
    void SetStartAccel(std::uint32_t value);

    TNotifyEvent OnChange;
    TGetItemEvent OnGetItemData;
    TClickMenuEvent OnClick;
    TReadItemEvent OnReadItem;
    TWriteItemEvent OnWriteItem;

protected:
    virtual void Change();
    virtual void DoReadItem(TObject* iniFile, const std::string& section, int index, std::string& recentName,
                            std::int32_t& userData);
    virtual void DoWriteItem(TObject* iniFile, const std::string& section, int index, const std::string& recentName,
                             std::int32_t userData);
    virtual void GetItemData(std::string& caption, TShortCut& shortCut, std::int32_t userData);
    virtual void DoClick(const std::string& recentName, const std::string& caption, std::int32_t userData);

private:
    void InternalLoad(TObject* iniFile, const std::string& section);
    void InternalSave(TObject* iniFile, const std::string& section);
    void IniSave(TObject* sender);
    void IniLoad(TObject* sender);
    void ListChanged();
    void MenuItemClick(QAction* item);
    void AddMenuItem(QAction* item);
    void AddSeparator();
    void EnableMenu();
    void RebuildIfAuto();

    std::unique_ptr<TRecentStrings> Strings;
    std::vector<QPointer<QAction>> Items;
    std::unique_ptr<TIniLink> IniLink;
    std::uint16_t SeparateSize = 0;
    bool AutoEnable = true;
    bool AutoUpdate = true;
    bool ShowAccelChar = true;
    bool RemoveOnSelect = false;
    std::uint32_t StartAccel = 1;
    TAccelDelimiter AccelDelimiter = adTab;
    QPointer<QMenu> RecentMenu;
    int ClickDepth = 0; // items are freed later while a click runs
};
