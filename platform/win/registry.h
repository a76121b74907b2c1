#pragma once
// The registry: keys, typed values and sub keys in one hive file per root
// under KORVEX_REGISTRY_DIR (default $XDG_CONFIG_HOME/korvex/registry);
// HKEY_LOCAL_MACHINE's file lives under KORVEX_REGISTRY_DIR_HKLM when that is
// set. The calls have the Win32 shapes and answer the Win32 error numbers.
//
// Every change goes through a temporary file that replaces the hive file,
// under a lock on its directory, after re-reading the file when another store
// object or process changed it. A damaged hive file raises ERegistryError from
// whatever call touches it and is never overwritten. The temporary file of
// a writer that died midway is removed when a process first looks at the
// hive, once it proves to be that writer's (see registry.cpp).
//
// Opening a key of HKEY_LOCAL_MACHINE for writing (KEY_SET_VALUE or
// KEY_CREATE_SUB_KEY, or any RegCreateKeyEx) succeeds only when its hive
// file's directory exists or can be made and a file can be created in it.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/regkey.h"
#include "platform/win/win32.h"

class THive;
struct TRegKeyRef;

// Changes a key's values (in their order) as a whole; false leaves the key
// as it is. It sees the values as the file holds them under the store's
// lock, and may run twice when another writer got in first.
using TRegValuesChange = std::function<bool(std::vector<TRegValue>& values)>;

// One view of the hive files. Each store object keeps its own copy of each
// hive it has read and re-reads a file that changed on disk. Key handles work
// with any store object (and with the free functions below).
class TRegistryStore {
public:
    // Directories from the environment, looked up at every call.
    TRegistryStore();
    // Fixed directories; an empty machineDirectory is the same as directory.
    explicit TRegistryStore(std::string directory, std::string machineDirectory = {});
    ~TRegistryStore();
    TRegistryStore(const TRegistryStore&) = delete;
    TRegistryStore& operator=(const TRegistryStore&) = delete;

    // The hive file of a predefined root, or empty for any other handle.
    std::string HiveFileName(HKEY root) const;

    LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
    LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, const char* className, DWORD options,
                        REGSAM access, const SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition);
    LONG RegCloseKey(HKEY key);
    LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* dataSize);
    LONG RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataSize);
    LONG RegDeleteValue(HKEY key, const char* valueName);
    // Reads, changes and writes the values of key\\subKey in one write of the
    // hive, under the store's lock, so that no reader or kill sees half of
    // the change and no other writer's change in between is lost. The key
    // (and the missing keys on its way) is made when the handle may create
    // sub keys, else ERROR_FILE_NOT_FOUND.
    LONG RegUpdateValues(HKEY key, const char* subKey, const TRegValuesChange& change);
    // Refuses a key that has sub keys (ERROR_ACCESS_DENIED); its values go with it.
    LONG RegDeleteKey(HKEY key, const char* subKey);
    // Sub keys enumerate in name order; sizes count characters without the NUL.
    LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* className,
                      DWORD* classSize, FILETIME* lastWriteTime);
    LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type,
                      BYTE* data, DWORD* dataSize);
    LONG RegQueryInfoKey(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                         DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                         DWORD* maxValueLen, DWORD* securityDescriptorSize, FILETIME* lastWriteTime);
    LONG RegFlushKey(HKEY key);

    // Hive files of our own format. RegSaveKey refuses an existing file
    // (ERROR_ALREADY_EXISTS). RegRestoreKey replaces the key's values and sub
    // keys with the file's. RegLoadKey mounts a file as a sub key of
    // HKEY_LOCAL_MACHINE or HKEY_USERS (changes below it go to that file) until
    // RegUnLoadKey. RegReplaceKey saves the key to oldFile, then restores
    // newFile into it, at once.
    LONG RegSaveKey(HKEY key, const char* fileName, const SECURITY_ATTRIBUTES* security);
    LONG RegRestoreKey(HKEY key, const char* fileName, DWORD flags);
    LONG RegLoadKey(HKEY key, const char* subKey, const char* fileName);
    LONG RegUnLoadKey(HKEY key, const char* subKey);
    LONG RegReplaceKey(HKEY key, const char* subKey, const char* newFile, const char* oldFile);

    // There is no remote registry: a computer name gives
    // ERROR_CALL_NOT_IMPLEMENTED; none (or an empty one) opens the local root.
    LONG RegConnectRegistry(const char* machineName, HKEY key, HKEY* result);
    // Keys carry no security descriptors: ERROR_CALL_NOT_IMPLEMENTED.
    LONG RegGetKeySecurity(HKEY key, SECURITY_INFORMATION information, void* descriptor, DWORD* size);
    LONG RegSetKeySecurity(HKEY key, SECURITY_INFORMATION information, void* descriptor);

private:
    bool ResolveHandle(HKEY key, TRegKeyRef& ref);
    // ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED without the access, else ERROR_SUCCESS.
    LONG ResolveWithAccess(HKEY key, REGSAM access, TRegKeyRef& ref);
    std::shared_ptr<THive> RootHive(HKEY root);
    std::string RootDirectory(HKEY root) const;

    std::string Directory;
    std::string MachineDirectory;
    bool FollowEnvironment = true;
    std::mutex Lock;
    std::map<std::string, std::shared_ptr<THive>> Hives; // by file name
};

// Why the calling thread's last registry call failed at a hive file, in the
// run-time library's words, naming the file and the system's reason
// ("Cannot open file "<hive>". Permission denied"); empty when that call did
// not fail there. A hive file that cannot be read (other than missing) fails
// every call on its root and is never written over: unknown, not empty.
std::string RegistryFailureText();

// The process's store, following the environment.
TRegistryStore& DefaultRegistryStore();

// The directories the environment names now.
std::string RegistryDirectory();
std::string MachineRegistryDirectory();

// The steps a change of a hive file takes in its directory, in order.
enum class THiveWriteStep { None, MakeDirectory, MakeFile, WriteFile, OpenDirectory, LockDirectory };
// The first step that fails and the system's reason in plain words; None
// when the directory takes a change now.
struct THiveWriteProbe {
    THiveWriteStep Step = THiveWriteStep::None;
    std::string Reason;
};
// Tries each step with a file of its own, which it removes again.
THiveWriteProbe ProbeHiveDirectory(const std::string& directory);

// Called at each step of a hive write ("locked", "staged", "renamed",
// "synced"), on the writer's thread; tests stop a writer there.
void SetHiveWriteStepHook(std::function<void(const char* step)> hook);

// The same calls on the process's store.
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, const char* className, DWORD options,
                    REGSAM access, const SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValue(HKEY key, const char* valueName);
LONG RegDeleteKey(HKEY key, const char* subKey);
LONG RegUpdateValues(HKEY key, const char* subKey, const TRegValuesChange& change);
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* className,
                  DWORD* classSize, FILETIME* lastWriteTime);
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* dataSize);
LONG RegQueryInfoKey(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                     DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                     DWORD* maxValueLen, DWORD* securityDescriptorSize, FILETIME* lastWriteTime);
LONG RegFlushKey(HKEY key);
LONG RegSaveKey(HKEY key, const char* fileName, const SECURITY_ATTRIBUTES* security);
LONG RegRestoreKey(HKEY key, const char* fileName, DWORD flags);
LONG RegLoadKey(HKEY key, const char* subKey, const char* fileName);
LONG RegUnLoadKey(HKEY key, const char* subKey);
LONG RegReplaceKey(HKEY key, const char* subKey, const char* newFile, const char* oldFile);
LONG RegConnectRegistry(const char* machineName, HKEY key, HKEY* result);
LONG RegGetKeySecurity(HKEY key, SECURITY_INFORMATION information, void* descriptor, DWORD* size);
LONG RegSetKeySecurity(HKEY key, SECURITY_INFORMATION information, void* descriptor);
