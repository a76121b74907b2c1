#pragma once
// VDInterfaceList: which names are Java interfaces and which classes
// implement each, read from interface-list files (32 header bytes that are
// never looked at, then the interfaces with their implementors). Files read
// later add to what was read before; nothing is ever removed.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"

class TStDictionary;

struct VDImplementor {
    std::string ClassName;
};

struct VDInterface {
    VDInterface();
    ~VDInterface();
    std::string Name;
    std::unique_ptr<TStDictionary> ImplementorIndex; // case-blind
    std::vector<std::unique_ptr<VDImplementor>> Implementors;
};

// The extension (without the dot) the folder form reads; "itf" until the
// class registry sets "itfl".
extern std::string InterfaceListExtension;

// An interface-list file that cannot be read: names the file.
class EInterfaceListError : public Exception {
public:
    EInterfaceListError(const std::string& fileName, const std::string& reason);
};

class VDInterfaceList {
public:
    // From the registry: every file of the path's folder with the extension
    // (compared exactly); a damaged file is reported in the debug log and
    // adds nothing. Otherwise the one file path + ".itfl" when it exists.
    VDInterfaceList(const std::string& path, bool fromRegistry);
    ~VDInterfaceList();
    VDInterfaceList(const VDInterfaceList&) = delete;
    VDInterfaceList& operator=(const VDInterfaceList&) = delete;

    void LoadFolder(const std::string& path);
    // Reads the current file whole first: a damaged file raises
    // EInterfaceListError and adds nothing.
    void LoadFromFile();

    bool HasInterface(const std::string& name) const;
    bool IsImplementedBy(const std::string& interfaceName, const std::string& className) const;
    const std::vector<std::unique_ptr<VDInterface>>& GetInterfaces() const { return Interfaces; }
    const std::string& GetFileName() const { return FileName; }

private:
    VDInterface* Find(const std::string& name) const;

    std::string FileName;
    std::vector<std::unique_ptr<VDInterface>> Interfaces;
    std::unique_ptr<TStDictionary> InterfaceIndex; // case-blind
};
