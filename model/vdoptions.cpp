#include "model/vdoptions.h"

#include "foundation/stbase.h"
#include "foundation/stregini.h"
#include "foundation/ststrl.h"
#include "platform/win/fixedpath.h"
#include "platform/win/pathcase.h"
#include "platform/win/registry.h"
#include "platform/win/regkey.h"

namespace {

const std::string MainKey = "SOFTWARE\\Vardane\\Korvex";
const std::string PanelcraftKey = MainKey + "\\Panelcraft";
const std::string CompilerKey = MainKey + "\\Compiler";

std::unique_ptr<VDOptions>& TheOptions()
{
    static std::unique_ptr<VDOptions> options;
    return options;
}

// A folder below the installation, found whatever the case of its name.
std::string InstallationFolder(const std::string& installation, const std::string& name)
{
    return FindPathIgnoringCase(AddBackSlashL(installation) + name);
}

// The store answers the default for what is missing or of another kind, but
// raises for a few values it cannot convert (a long binary read as text):
// those take the default too.
std::string ReadText(TStRegIni& reg, const std::string& name, const std::string& defaultValue)
{
    try {
        return reg.ReadString(name, defaultValue);
    } catch (const EStRegIniError&) {
        return defaultValue;
    }
}

bool ReadFlag(TStRegIni& reg, const std::string& name, bool defaultValue)
{
    try {
        return reg.ReadBoolean(name, defaultValue);
    } catch (const EStRegIniError&) {
        return defaultValue;
    }
}

std::int32_t ReadNumber(TStRegIni& reg, const std::string& name, std::int32_t defaultValue)
{
    try {
        return reg.ReadInteger(name, defaultValue);
    } catch (const EStRegIniError&) {
        return defaultValue;
    }
}

// Why the root's hive cannot be read now; empty when it can, or is not there.
std::string WhyUnreadable(HKEY root)
{
    HKEY key = nullptr;
    try {
        if (RegOpenKeyEx(root, nullptr, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            return {};
        }
    } catch (const ERegistryError& e) {
        return e.what();
    }
    return RegistryFailureText();
}

} // namespace

HKEY OptionsRootKey()
{
    HKEY key = nullptr;
    LONG result = ERROR_ACCESS_DENIED;
    try {
        result = RegCreateKeyEx(HKEY_LOCAL_MACHINE, MainKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr);
    } catch (const ERegistryError&) {
        // A damaged machine hive is never written over: the user's root serves.
        return HKEY_CURRENT_USER;
    }
    // A machine hive whose folder takes it but whose file cannot be read is
    // still the store: unknown, not the user's root read as empty. Its calls
    // fail and say why.
    if (result != ERROR_SUCCESS)
        return RegistryFailureText().empty() ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    RegCloseKey(key);
    return HKEY_LOCAL_MACHINE;
}

std::string GetVMTargetVersion()
{
    return "1.3";
}

VDOptions::VDOptions()
{
    const HKEY root = OptionsRootKey();
    Unread = WhyUnreadable(root);
    RegIni = std::make_unique<TStRegIni>(root == HKEY_LOCAL_MACHINE ? "MACHINE" : "C_USERS", false);
    RegIni->SetCurSubKey(MainKey);
    InstallationPath = ReadText(*RegIni, "Installation Path", InstallationDirectory());
    ClassPath = ReadText(*RegIni, "Class Path", InstallationFolder(InstallationPath, "Classes"));
    // The installation's folder is not the user's to write in.
    DefaultProjectPath = ReadText(*RegIni, "Default Project Path", UserProjectsFolder());
    IconPath = ReadText(*RegIni, "Icon Path", "Icons\\");
    ShowStartupScreen = ReadFlag(*RegIni, "ShowStartupScreen", true);

    RegIni->SetCurSubKey(PanelcraftKey);
    ShowLayoutManagerProperty = ReadFlag(*RegIni, "Show LayoutManager Property", false);
    LookAndFeel = ReadNumber(*RegIni, "Look And Feel", 0);
    // The designer and the dialog know three looks only.
    if (LookAndFeel < 0 || LookAndFeel > 2)
        LookAndFeel = 0;

    RegIni->SetCurSubKey(MainKey);
    LoadCompilerOptions();
}

VDOptions::~VDOptions() = default;

void VDOptions::LoadCompilerOptions()
{
    RegIni->SetCurSubKey(CompilerKey);
    UseDebugger = ReadFlag(*RegIni, "UseDebugger", true);
    OptimizationOn = ReadFlag(*RegIni, "OptimizationOn", false);
    TargetDir = ReadText(*RegIni, "TargetDir", "");
    ShowCompilerWarnings = ReadFlag(*RegIni, "ShowCompilerWarnings", false);
    RegIni->SetCurSubKey(MainKey);
}

void VDOptions::SaveCompilerOptions()
{
    RegIni->SetCurSubKey(CompilerKey);
    RegIni->WriteBoolean("UseDebugger", UseDebugger);
    RegIni->WriteBoolean("OptimizationOn", OptimizationOn);
    RegIni->WriteString("TargetDir", TargetDir);
    RegIni->WriteBoolean("ShowCompilerWarnings", ShowCompilerWarnings);
    RegIni->SetCurSubKey(MainKey);
}

void VDOptions::Save()
{
    // The defaults stand for values that were never read: never written over them.
    if (!Unread.empty())
        throw ERegistryError("the settings could not be read when Korvex started and are left as they are (" +
                             Unread + ")");
    RegIni->SetCurSubKey(MainKey);
    RegIni->WriteString("Class Path", ClassPath);
    RegIni->WriteString("Default Project Path", DefaultProjectPath);
    RegIni->WriteString("Icon Path", IconPath);
    RegIni->WriteString("Installation Path", InstallationPath);
    RegIni->WriteBoolean("ShowStartupScreen", ShowStartupScreen);

    RegIni->SetCurSubKey(PanelcraftKey);
    RegIni->WriteBoolean("Show LayoutManager Property", ShowLayoutManagerProperty);
    RegIni->WriteInteger("Look And Feel", LookAndFeel);
    RegIni->SetCurSubKey(MainKey);

    SaveCompilerOptions();
}

std::string VDOptions::GetJREPath() const
{
    return InstallationFolder(InstallationPath, "JRE");
}

VDOptions* GetOptions()
{
    return TheOptions().get();
}

void CreateOptions()
{
    if (!TheOptions())
        TheOptions() = std::make_unique<VDOptions>();
}

void DestroyOptions()
{
    const std::unique_ptr<VDOptions> options = std::move(TheOptions());
    if (options)
        options->Save();
}
