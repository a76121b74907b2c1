#include "foundation/formplacement.h"

#include <QWidget>
#include <algorithm>

#include "foundation/apputils.h"
#include "foundation/inifiles.h"
#include "foundation/strutils.h"
#include "foundation/windowhook.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/qtstring.h"
#include "platform/win/messages.h"
#include "platform/win/win32.h"

namespace {

HKEY RegistryRootKey(TPlacementRegRoot root)
{
    // The current configuration and the dynamic data have no hive here: keys
    // below them cannot be opened.
    switch (root) {
    case prLocalMachine: return HKEY_LOCAL_MACHINE;
    case prCurrentConfig: return reinterpret_cast<HKEY>(std::uintptr_t{0x80000005});
    case prClassesRoot: return HKEY_CLASSES_ROOT;
    case prUsers: return HKEY_USERS;
    case prDynData: return reinterpret_cast<HKEY>(std::uintptr_t{0x80000006});
    default: return HKEY_CURRENT_USER;
    }
}

// A windowed control of the form that can take the focus.
bool CanFocus(const QWidget& form, QWidget* control)
{
    return control && dynamic_cast<TWinControl*>(control) && control->isEnabled() && control->isVisibleTo(&form) &&
           control->focusPolicy() != Qt::NoFocus;
}

} // namespace

// ------------------------------------------------------------ TWinMinMaxInfo

LONG* TWinMinMaxInfo::Field(int index)
{
    switch (index) {
    case 0: return &Info.ptMaxPosition.x;
    case 1: return &Info.ptMaxPosition.y;
    case 2: return &Info.ptMaxSize.y;
    case 3: return &Info.ptMaxSize.x;
    case 4: return &Info.ptMaxTrackSize.y;
    case 5: return &Info.ptMaxTrackSize.x;
    case 6: return &Info.ptMinTrackSize.y;
    case 7: return &Info.ptMinTrackSize.x;
    default: return nullptr;
    }
}

std::int32_t TWinMinMaxInfo::GetMinMaxInfo(int index) const
{
    const LONG* field = const_cast<TWinMinMaxInfo*>(this)->Field(index);
    return field ? *field : 0;
}

void TWinMinMaxInfo::SetMinMaxInfo(int index, std::int32_t value)
{
    LONG* field = Field(index);
    if (!field || *field == value)
        return;
    *field = value;
    if (OwnerPlacement)
        OwnerPlacement->MinMaxInfoModified();
}

bool TWinMinMaxInfo::DefaultMinMaxInfo() const
{
    for (int i = 0; i < 8; ++i)
        if (GetMinMaxInfo(i) != 0)
            return false;
    return true;
}

void TWinMinMaxInfo::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TWinMinMaxInfo*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    Info = other->Info;
    if (OwnerPlacement)
        OwnerPlacement->MinMaxInfoModified();
}

// ------------------------------------------------------------ TFormPlacement

TFormPlacement::TFormPlacement(TComponent* owner)
    : TComponent(owner), Options(dynamic_cast<TCustomForm*>(owner)
                                     ? PlacementOption(fpState) | PlacementOption(fpPosition)
                                     : 0),
      MinMaxInfo(std::make_unique<TWinMinMaxInfo>(this)), WinHook(std::make_unique<TRxWindowHook>(nullptr))
{
    WinHook->AfterMessage = [this](TObject* sender, TMessage& msg, bool& handled) {
        WndMessage(sender, msg, handled);
    };
}

TFormPlacement::~TFormPlacement()
{
    IniFree();
    while (!Links.empty())
        RemoveLink(Links.back());
    if (!IsDesigning()) {
        ReleaseHook();
        RestoreEvents();
    }
    WinHook.reset();
}

void TFormPlacement::Loaded()
{
    const bool loading = IsLoading();
    TComponent::Loaded();
    if (IsDesigning())
        return;
    if (loading)
        SetEvents();
    CheckToggleHook();
}

TCustomForm* TFormPlacement::GetForm() const { return dynamic_cast<TCustomForm*>(GetOwner()); }

std::string TFormPlacement::GetIniFileName() const
{
    if (!IniFileName.empty() || IsDesigning())
        return IniFileName;
    return UseRegistry ? GetDefaultIniRegKey() : GetDefaultIniName();
}

std::string TFormPlacement::GetIniSection() const
{
    if (!IniSection.empty() || IsDesigning())
        return IniSection;
    return GetDefaultSection(GetOwner());
}

void TFormPlacement::SetEvents()
{
    TCustomForm* form = GetForm();
    if (!form)
        return;
    SaveFormShow = form->OnShow;
    SaveFormCloseQuery = form->OnCloseQuery;
    SaveFormDestroy = form->OnDestroy;
    form->OnShow = [this](TObject* sender) { FormShow(sender); };
    form->OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    form->OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
    EventsTaken = true;
    DefMaximize = HasMaximizeIcon();
    if (PreventResize)
        UpdatePreventResize();
}

void TFormPlacement::RestoreEvents()
{
    TCustomForm* form = GetForm();
    if (!form || !EventsTaken)
        return;
    form->OnShow = SaveFormShow;
    form->OnCloseQuery = SaveFormCloseQuery;
    form->OnDestroy = SaveFormDestroy;
    EventsTaken = false;
}

void TFormPlacement::FormShow(TObject* sender)
{
    if (Active)
        Guarded([this] { RestoreFormPlacement(); });
    if (SaveFormShow)
        SaveFormShow(sender);
}

void TFormPlacement::FormCloseQuery(TObject* sender, bool& canClose)
{
    if (SaveFormCloseQuery)
        SaveFormCloseQuery(sender, canClose);
    const TCustomForm* form = GetForm();
    if (canClose && Active && form && form->HandleAllocated())
        Guarded([this] { SaveFormPlacement(); });
}

void TFormPlacement::FormDestroy(TObject* sender)
{
    if (Active && !Saved) {
        Destroying = true;
        Guarded([this] { SaveFormPlacement(); });
        Destroying = false;
    }
    if (SaveFormDestroy)
        SaveFormDestroy(sender);
}

bool TFormPlacement::HasMaximizeIcon() const
{
    const TCustomForm* form = GetForm();
    return form && (form->Widget().windowFlags() & Qt::WindowMaximizeButtonHint);
}

void TFormPlacement::SetMaximizeIcon(bool on)
{
    QWidget& form = GetForm()->Widget();
    const Qt::WindowFlags flags = form.windowFlags();
    const Qt::WindowFlags wanted = on ? flags | Qt::WindowMaximizeButtonHint : flags & ~Qt::WindowMaximizeButtonHint;
    if (wanted == flags)
        return;
    // New flags hide the window; it shows again without a new restore.
    const bool visible = form.isVisible();
    form.setWindowFlags(wanted);
    if (visible)
        form.show();
}

void TFormPlacement::UpdatePreventResize()
{
    if (IsDesigning() || !GetForm())
        return;
    if (PreventResize)
        DefMaximize = HasMaximizeIcon();
    const bool wasActive = Active;
    Active = false;
    struct TRestoreActive {
        bool& Flag;
        bool Value;
        ~TRestoreActive() { Flag = Value; }
    } restore{Active, wasActive};
    SetMaximizeIcon(!PreventResize && DefMaximize && !GetForm()->IsDialog());
    if (!IsLoading())
        CheckToggleHook();
}

void TFormPlacement::SetPreventResize(bool value)
{
    if (!GetForm() || value == PreventResize)
        return;
    PreventResize = value;
    UpdatePlacement();
    UpdatePreventResize();
}

void TFormPlacement::UpdatePlacement()
{
    TCustomForm* form = GetForm();
    // Maximized positions are the window manager's: only the limits apply.
    if (form && form->HandleAllocated() && !IsLoading())
        form->UpdateSizeLimits();
}

void TFormPlacement::MinMaxInfoModified()
{
    UpdatePlacement();
    if (!IsLoading())
        CheckToggleHook();
}

void TFormPlacement::CheckToggleHook()
{
    if (!MinMaxInfo->DefaultMinMaxInfo() || PreventResize)
        SetHook();
    else
        ReleaseHook();
}

void TFormPlacement::SetHook()
{
    if (!IsDesigning() && GetForm())
        WinHook->SetWinControl(GetForm());
}

void TFormPlacement::ReleaseHook() { WinHook->SetWinControl(nullptr); }

void TFormPlacement::WndMessage(TObject*, TMessage& msg, bool&)
{
    TCustomForm* form = GetForm();
    if (PreventResize && form) {
        QWidget& widget = form->Widget();
        if (msg.Msg == WM_GETMINMAXINFO && form->HandleAllocated() && widget.isVisible()) {
            auto* info = reinterpret_cast<MINMAXINFO*>(msg.LParam);
            info->ptMinTrackSize = {widget.width(), widget.height()};
            info->ptMaxTrackSize = {widget.width(), widget.height()};
            msg.Result = 1;
        } else if (msg.Msg == WM_NCHITTEST && msg.Result >= HTLEFT && msg.Result <= HTBOTTOMRIGHT) {
            msg.Result = HTNOWHERE;
        } else if (msg.Msg == WM_INITMENUPOPUP && (static_cast<std::uint32_t>(msg.LParam) >> 16) != 0) {
            // The window manager owns the system menu here: no such popup
            // comes, and there is none to gray.
            msg.Result = 1;
        }
        return;
    }
    if (msg.Msg != WM_GETMINMAXINFO)
        return;
    auto* info = reinterpret_cast<MINMAXINFO*>(msg.LParam);
    if (!MinMaxInfo->DefaultMinMaxInfo()) {
        const MINMAXINFO& limits = MinMaxInfo->Record();
        const auto copy = [](LONG& target, LONG value) {
            if (value != 0)
                target = value;
        };
        copy(info->ptMinTrackSize.x, limits.ptMinTrackSize.x);
        copy(info->ptMinTrackSize.y, limits.ptMinTrackSize.y);
        copy(info->ptMaxTrackSize.x, limits.ptMaxTrackSize.x);
        copy(info->ptMaxTrackSize.y, limits.ptMaxTrackSize.y);
        copy(info->ptMaxSize.x, limits.ptMaxSize.x);
        copy(info->ptMaxSize.y, limits.ptMaxSize.y);
        copy(info->ptMaxPosition.x, limits.ptMaxPosition.x);
        copy(info->ptMaxPosition.y, limits.ptMaxPosition.y);
    } else {
        info->ptMaxPosition = {0, 0};
    }
    msg.Result = 1;
}

void TFormPlacement::IniNeeded(bool)
{
    if (IniFile)
        return;
    if (UseRegistry)
        IniFile = std::make_unique<TRegIniFile>(GetIniFileName(), RegistryRootKey(RegistryRoot));
    else
        IniFile = std::make_unique<TIniFile>(GetIniFileName());
}

void TFormPlacement::IniFree() { IniFile.reset(); }

void TFormPlacement::AddLink(TIniLink* link)
{
    if (std::find(Links.begin(), Links.end(), link) == Links.end())
        Links.push_back(link);
    link->Storage = this;
}

void TFormPlacement::RemoveLink(TIniLink* link)
{
    std::erase(Links, link);
    link->Storage = nullptr;
}

void TFormPlacement::NotifyLinks(TPlacementOperation operation)
{
    // A link may leave while it is told.
    const std::vector<TIniLink*> links = Links;
    for (TIniLink* link : links) {
        if (std::find(Links.begin(), Links.end(), link) == Links.end())
            continue;
        if (operation == poSave)
            link->SaveToIni();
        else
            link->LoadFromIni();
    }
}

template <typename F>
auto TFormPlacement::WithIni(F access)
{
    if (IniFile)
        return access(*IniFile);
    IniNeeded(true);
    struct TFree {
        TFormPlacement& Owner;
        ~TFree() { Owner.IniFree(); }
    } release{*this};
    return access(*IniFile);
}

std::string TFormPlacement::DoReadString(const std::string& section, const std::string& ident,
                                         const std::string& defaultValue)
{
    return WithIni([&](TCustomIniFile& ini) { return IniReadString(&ini, section, ident, defaultValue); });
}

void TFormPlacement::DoWriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    WithIni([&](TCustomIniFile& ini) { IniWriteString(&ini, section, ident, value); });
}

std::string TFormPlacement::ReadString(const std::string& ident, const std::string& defaultValue)
{
    return DoReadString(GetIniSection(), ident, defaultValue);
}

void TFormPlacement::WriteString(const std::string& ident, const std::string& value)
{
    DoWriteString(GetIniSection(), ident, value);
}

std::int32_t TFormPlacement::ReadInteger(const std::string& ident, std::int32_t defaultValue)
{
    const std::string section = GetIniSection();
    return WithIni([&](TCustomIniFile& ini) { return IniReadInteger(&ini, section, ident, defaultValue); });
}

void TFormPlacement::WriteInteger(const std::string& ident, std::int32_t value)
{
    const std::string section = GetIniSection();
    WithIni([&](TCustomIniFile& ini) { IniWriteInteger(&ini, section, ident, value); });
}

void TFormPlacement::SavePlacement()
{
    if (TCustomForm* form = GetForm()) {
        const std::string section = GetIniSection();
        InternalWriteFormPlacement(form->Widget(), IniFile.get(), section);
        const QWidget* active = form->GetActiveControl();
        if ((Options & PlacementOption(fpActiveControl)) && active)
            IniWriteString(IniFile.get(), section, "ActiveControl", FromQString(active->objectName()));
        IniWriteBool(IniFile.get(), section, "Visible", Destroying);
    }
    NotifyLinks(poSave);
}

void TFormPlacement::RestorePlacement()
{
    if (TCustomForm* form = GetForm())
        InternalReadFormPlacement(form->Widget(), IniFile.get(), GetIniSection(),
                                  (Options & PlacementOption(fpState)) != 0,
                                  (Options & PlacementOption(fpPosition)) != 0);
    NotifyLinks(poRestore);
}

void TFormPlacement::Save()
{
    if (OnSavePlacement)
        OnSavePlacement(this);
}

void TFormPlacement::Restore()
{
    if (OnRestorePlacement)
        OnRestorePlacement(this);
}

void TFormPlacement::SaveFormPlacement()
{
    // A form that never showed saves nothing.
    if (Active && !Restored)
        return;
    IniNeeded(false);
    struct TFree {
        TFormPlacement& Owner;
        ~TFree() { Owner.IniFree(); }
    } release{*this};
    WriteInteger("FormVersion", Version);
    SavePlacement();
    Save();
    Saved = true;
}

void TFormPlacement::RestoreActiveControl()
{
    TCustomForm* form = GetForm();
    const std::string name = ReadString("ActiveControl", "");
    if (!form || name.empty())
        return;
    QWidget& widget = form->Widget();
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        if (!AnsiSameText(FromQString(child->objectName()), name))
            continue;
        if (CanFocus(widget, child))
            form->SetActiveControl(child);
        return;
    }
}

void TFormPlacement::RestoreFormPlacement()
{
    Saved = false;
    IniNeeded(true);
    {
        struct TFree {
            TFormPlacement& Owner;
            ~TFree()
            {
                Owner.Restored = true;
                Owner.IniFree();
            }
        } release{*this};
        if (ReadInteger("FormVersion", 0) >= Version) {
            RestorePlacement();
            Restored = true;
            Restore();
            if ((Options & PlacementOption(fpActiveControl)) && GetForm())
                RestoreActiveControl();
        }
    }
    UpdatePlacement();
}

void TFormPlacement::EraseSections()
{
    if (IniFile)
        return;
    IniNeeded(false);
    struct TFree {
        TFormPlacement& Owner;
        ~TFree() { Owner.IniFree(); }
    } release{*this};
    TStringList names;
    IniReadSections(IniFile.get(), names);
    const std::string section = GetIniSection();
    for (int i = 0; i < names.GetCount(); ++i) {
        const std::string name = names[i];
        if (name == section || IsWild(name, section + ".*", false) || IsWild(name, section + "\\*", false))
            IniEraseSection(IniFile.get(), name);
    }
}

// ------------------------------------------------------------------ TIniLink

TIniLink::~TIniLink()
{
    OnSave = nullptr;
    OnLoad = nullptr;
    SetStorage(nullptr);
}

void TIniLink::SetStorage(TFormPlacement* value)
{
    if (Storage == value)
        return;
    if (Storage)
        Storage->RemoveLink(this);
    if (value)
        value->AddLink(this);
}

TObject* TIniLink::IniObject() const { return Storage ? Storage->GetIniFile() : nullptr; }

std::string TIniLink::RootSection() const
{
    if (!Storage || Storage->GetStoredIniSection().empty())
        return {};
    return Storage->GetStoredIniSection() + "\\";
}

void TIniLink::BindControl(const TWidgetComponent& control, TControlStore save, TControlStore load)
{
    auto bind = [this, &control](TControlStore store) {
        return [this, &control, store = std::move(store)](TObject*) {
            if (!control.GetName().empty() && IniObject())
                store(IniObject(), RootSection() + GetDefaultSection(&control));
        };
    };
    OnSave = bind(std::move(save));
    OnLoad = bind(std::move(load));
}

void TIniLink::SaveToIni()
{
    if (OnSave)
        OnSave(this);
}

void TIniLink::LoadFromIni()
{
    if (OnLoad)
        OnLoad(this);
}
