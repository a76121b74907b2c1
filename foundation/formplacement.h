#pragma once
// Form placement: a component on a form that restores the form's state,
// position, size and active control from an INI file or the registry when
// the form is shown and saves them when it closes; it may hold the form's
// size fixed or within limits, and other components (through a TIniLink)
// save and restore with it.
//
// It takes over the form's OnShow, OnCloseQuery and OnDestroy when the form
// calls Loaded; the handlers it found run after the restore, after the save
// of the destruction and before the save of the close. Errors of those saves
// and restores go to the application's exception handler.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/component.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/win/winuser.h"

class TCustomIniFile;
class TIniLink;
class TRxWindowHook;
struct TMessage;

using TPlacementNotifyEvent = std::function<void(TObject* sender)>;

enum TPlacementOption { fpState, fpPosition, fpActiveControl };
using TPlacementOptions = unsigned; // bits 1 << TPlacementOption
constexpr TPlacementOptions PlacementOption(TPlacementOption option) { return 1u << option; }

enum TPlacementRegRoot { prCurrentUser, prLocalMachine, prCurrentConfig, prClassesRoot, prUsers, prDynData };
enum TPlacementOperation { poSave, poRestore };

class TFormPlacement;

// Minimum and maximum tracking sizes and maximized size and position; 0 is
// the system's value. Each change tells the owning placement.
class TWinMinMaxInfo : public TPersistent {
public:
    explicit TWinMinMaxInfo(TFormPlacement* owner) : OwnerPlacement(owner) {}

    std::string ClassName() const override { return "TWinMinMaxInfo"; }
    void Assign(const TPersistent* source) override;

    // Index 0-7: MaxPosLeft, MaxPosTop, MaxSizeHeight, MaxSizeWidth,
    // MaxTrackHeight, MaxTrackWidth, MinTrackHeight, MinTrackWidth.
    std::int32_t GetMinMaxInfo(int index) const;
    void SetMinMaxInfo(int index, std::int32_t value);
    bool DefaultMinMaxInfo() const;
    const MINMAXINFO& Record() const { return Info; }

    std::int32_t GetMaxPosLeft() const { return GetMinMaxInfo(0); }
    void SetMaxPosLeft(std::int32_t value) { SetMinMaxInfo(0, value); }
    std::int32_t GetMaxPosTop() const { return GetMinMaxInfo(1); }
    void SetMaxPosTop(std::int32_t value) { SetMinMaxInfo(1, value); }
    std::int32_t GetMaxSizeHeight() const { return GetMinMaxInfo(2); }
    void SetMaxSizeHeight(std::int32_t value) { SetMinMaxInfo(2, value); }
    std::int32_t GetMaxSizeWidth() const { return GetMinMaxInfo(3); }
    void SetMaxSizeWidth(std::int32_t value) { SetMinMaxInfo(3, value); }
    std::int32_t GetMaxTrackHeight() const { return GetMinMaxInfo(4); }
    void SetMaxTrackHeight(std::int32_t value) { SetMinMaxInfo(4, value); }
    std::int32_t GetMaxTrackWidth() const { return GetMinMaxInfo(5); }
    void SetMaxTrackWidth(std::int32_t value) { SetMinMaxInfo(5, value); }
    std::int32_t GetMinTrackHeight() const { return GetMinMaxInfo(6); }
    void SetMinTrackHeight(std::int32_t value) { SetMinMaxInfo(6, value); }
    std::int32_t GetMinTrackWidth() const { return GetMinMaxInfo(7); }
    void SetMinTrackWidth(std::int32_t value) { SetMinMaxInfo(7, value); }

private:
    LONG* Field(int index);
    TFormPlacement* OwnerPlacement;
    MINMAXINFO Info;
};

class TFormPlacement : public TComponent {
public:
    explicit TFormPlacement(TComponent* owner);
    ~TFormPlacement() override;

    std::string ClassName() const override { return "TFormPlacement"; }
    void Loaded() override;

    bool GetActive() const { return Active; }
    void SetActive(bool value) { Active = value; }
    // The stored texts; GetIniFileName/GetIniSection give the defaults.
    const std::string& GetStoredIniFileName() const { return IniFileName; }
    void SetIniFileName(const std::string& value) { IniFileName = value; }
    const std::string& GetStoredIniSection() const { return IniSection; }
    void SetIniSection(const std::string& value) { IniSection = value; }
    bool GetUseRegistry() const { return UseRegistry; }
    void SetUseRegistry(bool value) { UseRegistry = value; }
    TPlacementRegRoot GetRegistryRoot() const { return RegistryRoot; }
    void SetRegistryRoot(TPlacementRegRoot value) { RegistryRoot = value; }
    TPlacementOptions GetOptions() const { return Options; }
    void SetOptions(TPlacementOptions value) { Options = value; }
    std::int32_t GetVersion() const { return Version; }
    void SetVersion(std::int32_t value) { Version = value; }
    bool GetPreventResize() const { return PreventResize; }
    void SetPreventResize(bool value);
    TWinMinMaxInfo& GetMinMaxInfo() { return *MinMaxInfo; }
    void SetWinMinMaxInfo(const TWinMinMaxInfo& value) { MinMaxInfo->Assign(&value); }

    // The owner as a form, else null.
    TCustomForm* GetForm() const;
    // The stored name, else the default registry key or INI file name.
    std::string GetIniFileName() const;
    // The stored section, else the owner's default section.
    std::string GetIniSection() const;
    // The open TRegIniFile or TIniFile, null outside an operation.
    TCustomIniFile* GetIniFile() const { return IniFile.get(); }
    void IniNeeded(bool readOnly);
    void IniFree();

    void AddLink(TIniLink* link);
    void RemoveLink(TIniLink* link);
    void NotifyLinks(TPlacementOperation operation);

    // Saving before any restore does nothing while Active is on.
    void SaveFormPlacement();
    void RestoreFormPlacement();
    // Erases the section and those named after it with "." or "\".
    void EraseSections();
    // Brings the form's size limits up to date.
    void UpdatePlacement();
    void MinMaxInfoModified();

    std::string ReadString(const std::string& ident, const std::string& defaultValue);
    void WriteString(const std::string& ident, const std::string& value);
    std::int32_t ReadInteger(const std::string& ident, std::int32_t defaultValue);
    void WriteInteger(const std::string& ident, std::int32_t value);

    TPlacementNotifyEvent OnSavePlacement;
    TPlacementNotifyEvent OnRestorePlacement;

protected:
    virtual void SavePlacement();
    virtual void RestorePlacement();
    virtual std::string DoReadString(const std::string& section, const std::string& ident,
                                     const std::string& defaultValue);
    virtual void DoWriteString(const std::string& section, const std::string& ident, const std::string& value);
    virtual void Save();
    virtual void Restore();

private:
    // Runs access on the open object, or on one opened for the call.
    template <typename F>
    auto WithIni(F access);
    void SetEvents();
    void RestoreEvents();
    void FormShow(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void FormDestroy(TObject* sender);
    void UpdatePreventResize();
    void CheckToggleHook();
    void SetHook();
    void ReleaseHook();
    void WndMessage(TObject* sender, TMessage& msg, bool& handled);
    void RestoreActiveControl();
    bool HasMaximizeIcon() const;
    void SetMaximizeIcon(bool on);

    bool Active = true;
    std::string IniFileName;
    std::string IniSection;
    std::unique_ptr<TCustomIniFile> IniFile;
    bool UseRegistry = false;
    TPlacementRegRoot RegistryRoot = prCurrentUser;
    std::vector<TIniLink*> Links;
    TPlacementOptions Options = 0;
    std::int32_t Version = 0;
    bool Saved = false;
    bool Restored = false;
    bool Destroying = false;
    bool PreventResize = false;
    std::unique_ptr<TWinMinMaxInfo> MinMaxInfo;
    bool DefMaximize = false;
    std::unique_ptr<TRxWindowHook> WinHook;
    bool EventsTaken = false;
    TNotifyEvent SaveFormShow;
    TNotifyEvent SaveFormDestroy;
    TCloseQueryEvent SaveFormCloseQuery;
};

class TIniLink : public TPersistent {
public:
    TIniLink() = default;
    ~TIniLink() override;
    TIniLink(const TIniLink&) = delete;
    TIniLink& operator=(const TIniLink&) = delete;

    std::string ClassName() const override { return "TIniLink"; }
    TFormPlacement* GetStorage() const { return Storage; }
    void SetStorage(TFormPlacement* value);
    // The storage's open INI or registry object; null outside an operation.
    TObject* IniObject() const;
    // The storage's stored section followed by "\"; empty without one.
    std::string RootSection() const;

    virtual void SaveToIni();
    virtual void LoadFromIni();

    // Makes save and load run for a control: only while it has a Name and
    // the storage an INI object, under RootSection() followed by the
    // control's default section.
    using TControlStore = std::function<void(TObject* iniFile, const std::string& section)>;
    void BindControl(const TWidgetComponent& control, TControlStore save, TControlStore load);

    TPlacementNotifyEvent OnSave;
    TPlacementNotifyEvent OnLoad;

private:
    friend class TFormPlacement;
    TFormPlacement* Storage = nullptr;
};
