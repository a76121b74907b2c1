#pragma once
// The placement component's storage side and the link through which other
// components join its save and restore: the component opens one TIniFile or
// TRegIniFile per save or restore, writes "FormVersion" and tells its links.
// (The window side, placement of the owner form, follows with the forms.)
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/component.h"

class TCustomIniFile;
class TIniLink;

using TPlacementNotifyEvent = std::function<void(TObject* sender)>;

enum TPlacementRegRoot { prCurrentUser, prLocalMachine, prCurrentConfig, prClassesRoot, prUsers, prDynData };
enum TPlacementOperation { poSave, poRestore };

class TFormPlacement : public TComponent {
public:
    explicit TFormPlacement(TComponent* owner);
    ~TFormPlacement() override;

    std::string ClassName() const override { return "TFormPlacement"; }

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
    std::int32_t GetVersion() const { return Version; }
    void SetVersion(std::int32_t value) { Version = value; }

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

    bool Active = true;
    std::string IniFileName;
    std::string IniSection;
    std::unique_ptr<TCustomIniFile> IniFile;
    bool UseRegistry = false;
    TPlacementRegRoot RegistryRoot = prCurrentUser;
    std::vector<TIniLink*> Links;
    std::int32_t Version = 0;
    bool Saved = false;
    bool Restored = false;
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

    TPlacementNotifyEvent OnSave;
    TPlacementNotifyEvent OnLoad;

private:
    friend class TFormPlacement;
    TFormPlacement* Storage = nullptr;
};
