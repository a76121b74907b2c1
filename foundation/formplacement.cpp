#include "foundation/formplacement.h"

#include <algorithm>

#include "foundation/apputils.h"
#include "foundation/inifiles.h"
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

} // namespace

// ------------------------------------------------------------ TFormPlacement

TFormPlacement::TFormPlacement(TComponent* owner) : TComponent(owner) {}

TFormPlacement::~TFormPlacement()
{
    IniFree();
    while (!Links.empty())
        RemoveLink(Links.back());
}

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

void TFormPlacement::SavePlacement() { NotifyLinks(poSave); }

void TFormPlacement::RestorePlacement() { NotifyLinks(poRestore); }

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

void TFormPlacement::RestoreFormPlacement()
{
    Saved = false;
    IniNeeded(true);
    struct TFree {
        TFormPlacement& Owner;
        ~TFree() { Owner.IniFree(); }
    } release{*this};
    Restored = true;
    if (ReadInteger("FormVersion", 0) >= Version) {
        RestorePlacement();
        Restore();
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
