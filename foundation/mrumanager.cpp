#include "foundation/mrumanager.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <algorithm>

#include "foundation/apputils.h"
#include "foundation/formplacement.h"
#include "foundation/inifiles.h"
#include "foundation/maxmin.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/qtstring.h"

namespace {

void* AsObject(std::int32_t userData) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(userData)); }

std::int32_t AsUserData(const void* object)
{
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(object));
}

// The keys a recent-file item can reasonably carry: letters, digits and the
// function keys, with their modifiers.
QKeySequence KeySequenceOf(TShortCut shortCut)
{
    const int key = shortCut & 0xFF;
    int qtKey = 0;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        qtKey = key;
    else if (key >= 0x70 && key <= 0x87) // VK_F1 .. VK_F24
        qtKey = Qt::Key_F1 + (key - 0x70);
    if (qtKey == 0)
        return {};
    int modifiers = 0;
    if (shortCut & scShift)
        modifiers |= Qt::SHIFT;
    if (shortCut & scCtrl)
        modifiers |= Qt::CTRL;
    if (shortCut & scAlt)
        modifiers |= Qt::ALT;
    return QKeySequence(qtKey | modifiers);
}

std::string AccelPrefix(std::uint32_t n)
{
    if (n <= 9)
        return "&" + std::string(1, static_cast<char>('0' + n));
    if (n <= 100)
        return "&" + std::string(1, static_cast<char>(65 + (n - 10)));
    return " ";
}

} // namespace

// ------------------------------------------------------------ TRecentStrings

void TRecentStrings::SetMaxSize(std::int32_t value)
{
    if (value == MaxSize)
        return;
    MaxSize = Max(1, value);
    DeleteExceed();
}

void TRecentStrings::DeleteExceed()
{
    BeginUpdate();
    if (Mode == rmInsert) {
        for (int i = GetCount() - 1; i >= MaxSize; --i)
            Delete(i);
    } else {
        while (GetCount() > MaxSize)
            Delete(0);
    }
    EndUpdate();
}

int TRecentStrings::Add(const std::string& s)
{
    BeginUpdate();
    const int present = IndexOf(s);
    if (present < 0) {
        if (Mode == rmInsert)
            Insert(0, s);
        else
            Insert(GetCount(), s);
        DeleteExceed();
    } else {
        Move(present, Mode == rmInsert ? 0 : GetCount() - 1);
    }
    EndUpdate();
    return Mode == rmInsert ? 0 : GetCount() - 1;
}

void TRecentStrings::AddStrings(const TStrings& strings)
{
    BeginUpdate();
    const int n = Min(strings.GetCount(), MaxSize);
    if (Mode == rmInsert) {
        for (int i = n - 1; i >= 0; --i)
            AddObject(strings.Get(i), strings.GetObject(i));
    } else {
        for (int i = 0; i < n; ++i)
            AddObject(strings.Get(i), strings.GetObject(i));
    }
    DeleteExceed();
    EndUpdate();
}

void TRecentStrings::Remove(const std::string& s)
{
    const int i = IndexOf(s);
    if (i >= 0)
        Delete(i);
}

// --------------------------------------------------------------- TMRUManager

TMRUManager::TMRUManager(TComponent* owner)
    : TComponent(owner), Strings(std::make_unique<TRecentStrings>()), IniLink(std::make_unique<TIniLink>())
{
    Strings->OnChange = [this](TStringList*) { ListChanged(); };
    IniLink->OnSave = [this](TObject* sender) { IniSave(sender); };
    IniLink->OnLoad = [this](TObject* sender) { IniLoad(sender); };
}

TMRUManager::~TMRUManager()
{
    ClearRecentMenu();
    IniLink.reset();
    Strings->OnChange = nullptr;
}

std::int32_t TMRUManager::GetUserData(int index) const { return AsUserData(Strings->GetObject(index)); }

void TMRUManager::Add(const std::string& recentName, std::int32_t userData)
{
    Strings->BeginUpdate();
    struct TEnd {
        TRecentStrings& List;
        ~TEnd() { List.EndUpdate(); }
    } end{*Strings};
    Strings->AddObject(recentName, AsObject(userData));
}

void TMRUManager::Clear() { Strings->Clear(); }

void TMRUManager::Remove(const std::string& recentName) { Strings->Remove(recentName); }

void TMRUManager::EnableMenu()
{
    if (!RecentMenu || !AutoEnable)
        return;
    const bool hasItems = !RecentMenu->actions().isEmpty();
    RecentMenu->setEnabled(hasItems);
    RecentMenu->menuAction()->setEnabled(hasItems);
}

void TMRUManager::AddMenuItem(QAction* item)
{
    RecentMenu->addAction(item);
    Items.emplace_back(item);
}

void TMRUManager::AddSeparator()
{
    auto* separator = new QAction(RecentMenu); // owned by the menu
    separator->setSeparator(true);
    AddMenuItem(separator);
}

void TMRUManager::ClearRecentMenu()
{
    while (!Items.empty()) {
        const QPointer<QAction> item = Items.back();
        Items.pop_back();
        if (!item || !RecentMenu || !RecentMenu->actions().contains(item.data()))
            continue; // gone, or taken away by someone else
        RecentMenu->removeAction(item);
        // The clicked item may be the one running its signal now.
        if (ClickDepth > 0)
            item->deleteLater();
        else
            delete item.data();
    }
    EnableMenu();
}

void TMRUManager::UpdateRecentMenu()
{
    ClearRecentMenu();
    if (!RecentMenu)
        return;
    if (Strings->GetCount() > 0 && !RecentMenu->actions().isEmpty())
        AddSeparator();
    for (int i = 0; i < Strings->GetCount(); ++i) {
        if (SeparateSize > 0 && i > 0 && i % SeparateSize == 0)
            AddSeparator();
        std::string caption = Strings->Get(i);
        TShortCut shortCut = 0;
        GetItemData(caption, shortCut, GetUserData(i));
        const size_t bar = caption.find('|');
        std::string text = caption.substr(0, bar);
        const std::string hint = bar == std::string::npos ? caption : caption.substr(bar + 1);
        if (ShowAccelChar)
            text = AccelPrefix(static_cast<std::uint32_t>(i) + StartAccel) + (AccelDelimiter == adTab ? '\t' : ' ') +
                   text;
        // The entries are files: their names shown as the file system spells them.
        auto* item = new QAction(PathToQString(text), RecentMenu); // owned by the menu
        item->setShortcut(KeySequenceOf(shortCut));
        item->setCheckable(false);
        item->setEnabled(true);
        item->setStatusTip(PathToQString(hint));
        item->setData(i);
        QObject::connect(item, &QAction::triggered, item, [this, item] { MenuItemClick(item); });
        AddMenuItem(item);
    }
    EnableMenu();
}

void TMRUManager::RebuildIfAuto()
{
    if (AutoUpdate)
        UpdateRecentMenu();
}

void TMRUManager::MenuItemClick(QAction* item)
{
    if (!item)
        return;
    bool ok = false;
    const int tag = item->data().toInt(&ok);
    if (!ok || tag < 0 || tag >= Strings->GetCount())
        return;
    const std::string name = Strings->Get(tag);
    const std::string caption = PathFromQString(item->text());
    const std::int32_t userData = GetUserData(tag);
    ++ClickDepth;
    struct TAfter {
        TMRUManager& Owner;
        int Tag;
        ~TAfter()
        {
            --Owner.ClickDepth;
            // The entry may be gone when the handler shortened the list.
            if (Owner.RemoveOnSelect && Tag < Owner.Strings->GetCount())
                Owner.Strings->Delete(Tag);
        }
    } after{*this, tag};
    DoClick(name, caption, userData);
}

void TMRUManager::ListChanged()
{
    Change();
    RebuildIfAuto();
}

void TMRUManager::Change()
{
    if (OnChange)
        OnChange(this);
}

void TMRUManager::GetItemData(std::string& caption, TShortCut& shortCut, std::int32_t userData)
{
    if (OnGetItemData)
        OnGetItemData(this, caption, shortCut, userData);
}

void TMRUManager::DoClick(const std::string& recentName, const std::string& caption, std::int32_t userData)
{
    if (OnClick)
        OnClick(this, recentName, caption, userData);
}

void TMRUManager::DoReadItem(TObject* iniFile, const std::string& section, int index, std::string& recentName,
                             std::int32_t& userData)
{
    if (OnReadItem) {
        OnReadItem(this, iniFile, section, index, recentName, userData);
        return;
    }
    recentName = IniReadString(iniFile, section, Format("Item_%d", {index}), recentName);
    userData = IniReadInteger(iniFile, section, Format("User_%d", {index}), userData);
}

void TMRUManager::DoWriteItem(TObject* iniFile, const std::string& section, int index, const std::string& recentName,
                              std::int32_t userData)
{
    if (OnWriteItem) {
        OnWriteItem(this, iniFile, section, index, recentName, userData);
        return;
    }
    IniWriteString(iniFile, section, Format("Item_%d", {index}), recentName);
    if (userData != 0)
        IniWriteInteger(iniFile, section, Format("User_%d", {index}), userData);
    else
        IniDeleteKey(iniFile, section, Format("User_%d", {index}));
}

void TMRUManager::InternalLoad(TObject* iniFile, const std::string& section)
{
    const TRecentMode mode = GetMode();
    Strings->BeginUpdate();
    struct TEnd {
        TMRUManager& Owner;
        TRecentMode Mode;
        ~TEnd()
        {
            Owner.SetMode(Mode);
            Owner.Strings->EndUpdate();
        }
    } end{*this, mode};
    Strings->Clear();
    SetMode(rmInsert);
    for (int index = GetCapacity() - 1; index >= 0; --index) {
        std::string recentName;
        std::int32_t userData = 0;
        DoReadItem(iniFile, section, index, recentName, userData);
        if (!recentName.empty())
            Add(recentName, userData);
    }
}

void TMRUManager::InternalSave(TObject* iniFile, const std::string& section)
{
    IniEraseSection(iniFile, section);
    for (int i = 0; i < Strings->GetCount(); ++i)
        DoWriteItem(iniFile, section, i, Strings->Get(i), GetUserData(i));
}

namespace {

std::string ValueText(const TRegValue& value)
{
    if (value.Type != REG_SZ && value.Type != REG_EXPAND_SZ)
        return {};
    const std::string text(value.Data.begin(), value.Data.end());
    return text.substr(0, text.find('\0'));
}

TRegValue TextValue(const std::string& name, const std::string& text)
{
    TRegValue value{name, REG_SZ, std::vector<BYTE>(text.begin(), text.end())};
    value.Data.push_back(0);
    return value;
}

// "Item_<n>" or "User_<n>": the values a list's items are stored in.
bool IsItemValueName(const std::string& name)
{
    const std::string upper = RegNameKey(name);
    if (upper.rfind("ITEM_", 0) != 0 && upper.rfind("USER_", 0) != 0)
        return false;
    const std::string digits = upper.substr(5);
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const TRegValue* FindValueNamed(const std::vector<TRegValue>& values, const std::string& name)
{
    const std::string key = RegNameKey(name);
    for (const TRegValue& value : values)
        if (RegNameKey(value.Name) == key)
            return &value;
    return nullptr;
}

// The items as the default reading takes them: oldest index first, each on top.
void ReadItems(const std::vector<TRegValue>& values, TRecentStrings& list)
{
    const TRecentMode mode = list.GetMode();
    list.SetMode(rmInsert);
    for (int index = list.GetMaxSize() - 1; index >= 0; --index) {
        const TRegValue* item = FindValueNamed(values, Format("Item_%d", {index}));
        const std::string name = item ? ValueText(*item) : std::string();
        if (name.empty())
            continue;
        const TRegValue* user = FindValueNamed(values, Format("User_%d", {index}));
        list.AddObject(name, AsObject(user ? StrToIntDef(ValueText(*user), 0) : 0));
    }
    list.SetMode(mode);
}

void WriteItems(const TRecentStrings& list, std::vector<TRegValue>& values)
{
    std::erase_if(values, [](const TRegValue& value) { return IsItemValueName(value.Name); });
    for (int i = 0; i < list.GetCount(); ++i) {
        values.push_back(TextValue(Format("Item_%d", {i}), list.Get(i)));
        if (const std::int32_t user = AsUserData(list.GetObject(i)); user != 0)
            values.push_back(TextValue(Format("User_%d", {i}), std::to_string(user)));
    }
}

} // namespace

void TMRUManager::UpdateRegistry(TRegIniFile& ini, const std::string& section,
                                 const std::function<void(TRecentStrings& list)>& change)
{
    TRecentStrings result;
    ini.UpdateSection(section, [&](std::vector<TRegValue>& values) {
        result.Clear();
        result.SetMaxSize(GetCapacity());
        result.SetMode(GetMode());
        ReadItems(values, result);
        change(result);
        WriteItems(result, values);
        return true;
    });
    Strings->BeginUpdate();
    struct TEnd {
        TRecentStrings& List;
        ~TEnd() { List.EndUpdate(); }
    } end{*Strings};
    Strings->Clear();
    for (int i = 0; i < result.GetCount(); ++i)
        Strings->InsertObject(i, result.Get(i), result.GetObject(i));
}

void TMRUManager::LoadFromRegistry(TRegIniFile& ini, const std::string& section)
{
    InternalLoad(&ini, section);
}

void TMRUManager::LoadFromIni(TIniFile& ini, const std::string& section)
{
    InternalLoad(&ini, section);
}

void TMRUManager::SaveToRegistry(TRegIniFile& ini, const std::string& section)
{
    // A handler of its own writes item by item; the default list goes in
    // one write, so that no reader or kill finds it half written.
    if (OnWriteItem) {
        InternalSave(&ini, section);
        return;
    }
    TRecentStrings own;
    own.SetMaxSize(GetCapacity());
    for (int i = 0; i < Strings->GetCount(); ++i)
        own.InsertObject(i, Strings->Get(i), Strings->GetObject(i));
    ini.UpdateSection(section, [&](std::vector<TRegValue>& values) {
        WriteItems(own, values);
        return true;
    });
}

void TMRUManager::SaveToIni(TIniFile& ini, const std::string& section)
{
    InternalSave(&ini, section);
}

void TMRUManager::IniSave(TObject*)
{
    if (!GetName().empty() && IniLink->IniObject())
        InternalSave(IniLink->IniObject(), IniLink->RootSection() + GetDefaultSection(this));
}

void TMRUManager::IniLoad(TObject*)
{
    if (!GetName().empty() && IniLink->IniObject())
        InternalLoad(IniLink->IniObject(), IniLink->RootSection() + GetDefaultSection(this));
}

TFormPlacement* TMRUManager::GetIniStorage() const { return IniLink->GetStorage(); }

void TMRUManager::SetIniStorage(TFormPlacement* value) { IniLink->SetStorage(value); }

void TMRUManager::SetRecentMenu(QMenu* value)
{
    ClearRecentMenu();
    RecentMenu = value;
    UpdateRecentMenu();
}

void TMRUManager::SetStartAccel(std::uint32_t value)
{
    if (value == StartAccel)
        return;
    StartAccel = value;
    RebuildIfAuto();
}

void TMRUManager::SetShowAccelChar(bool value)
{
    if (value == ShowAccelChar)
        return;
    ShowAccelChar = value;
    RebuildIfAuto();
}

void TMRUManager::SetSeparateSize(std::uint16_t value)
{
    if (value == SeparateSize)
        return;
    SeparateSize = value;
    RebuildIfAuto();
}

void TMRUManager::SetAccelDelimiter(TAccelDelimiter value)
{
    if (value == AccelDelimiter)
        return;
    AccelDelimiter = value;
    if (AutoUpdate && ShowAccelChar)
        UpdateRecentMenu();
}

void TMRUManager::SetAutoEnable(bool value)
{
    if (value == AutoEnable)
        return;
    AutoEnable = value;
    if (AutoEnable)
        EnableMenu();
}
