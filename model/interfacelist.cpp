#include "model/interfacelist.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "foundation/stdict.h"
#include "foundation/ststrl.h"
#include "javatools/debuglog/debuglog.h"
#include "model/identifiers.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"

std::string InterfaceListExtension = "itf";

namespace {

constexpr int IndexBins = 1999;
constexpr std::int64_t HeaderSize = 32;

std::unique_ptr<TStDictionary> NewIndex()
{
    auto index = std::make_unique<TStDictionary>(IndexBins);
    index->dySetHash(AnsiHashText);
    index->dySetEqual(CompareText);
    return index;
}

struct TReadInterface {
    std::string Name;
    std::vector<std::string> Implementors;
};

std::int32_t ReadCount(TStream& stream)
{
    const std::int32_t count = stream.ReadInt32();
    if (count < 0)
        RaiseUnrecoverableError();
    return count;
}

std::vector<TReadInterface> ReadInterfaceFile(const std::string& fileName)
{
    TMemoryStream data;
    data.LoadFromFile(fileName);
    data.Seek(HeaderSize, soFromBeginning);
    std::vector<TReadInterface> read;
    const std::int32_t count = ReadCount(data);
    for (std::int32_t i = 0; i < count; ++i) {
        TReadInterface entry;
        entry.Name = ReadStringFromStream(&data);
        const std::int32_t implementors = ReadCount(data);
        for (std::int32_t j = 0; j < implementors; ++j)
            entry.Implementors.push_back(ReadStringFromStream(&data));
        read.push_back(std::move(entry));
    }
    return read;
}

} // namespace

VDInterface::VDInterface() : ImplementorIndex(NewIndex()) {}
VDInterface::~VDInterface() = default;

EInterfaceListError::EInterfaceListError(const std::string& fileName, const std::string& reason)
    : Exception("Cannot read the interface list \"" + fileName + "\": " + reason)
{
}

VDInterfaceList::VDInterfaceList(const std::string& path, bool fromRegistry) : InterfaceIndex(NewIndex())
{
    DebugLog& log = TheDebugLog();
    log.Log("VDInterfaceList: Cronstructor!");
    log.Log("VDInterfaceList: Filter Extention " + InterfaceListExtension);
    if (fromRegistry) {
        log.Log("VDInterfaceList: Loading from TClassRegistry!");
        LoadFolder(path);
        return;
    }
    FileName = path + ".itfl";
    log.Log("VDInterfaceList: Filename " + FileName);
    std::error_code missing;
    if (std::filesystem::is_regular_file(FileName, missing))
        LoadFromFile();
}

VDInterfaceList::~VDInterfaceList()
{
    Interfaces.clear();
    InterfaceIndex.reset();
    TheDebugLog().Log("VDInterfaceList: Destructor!");
}

// Files in name order, so that the union comes out the same on every disk.
void VDInterfaceList::LoadFolder(const std::string& path)
{
    std::error_code error;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(JustPathnameL(path), error)) {
        if (entry.is_directory(error))
            continue;
        const std::string name = entry.path().filename().string();
        if (JustExtensionL(name) == InterfaceListExtension)
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        FileName = file;
        try {
            LoadFromFile();
        } catch (const Exception& e) {
            TheDebugLog().Log("VDInterfaceList: " + e.GetMessage());
        }
    }
}

void VDInterfaceList::LoadFromFile()
{
    std::vector<TReadInterface> read;
    try {
        read = ReadInterfaceFile(FileName);
    } catch (const EReadError&) {
        throw EInterfaceListError(FileName, "the file ends early");
    } catch (const EFOpenError& e) {
        throw EInterfaceListError(FileName, e.GetMessage());
    } catch (const Exception& e) {
        throw EInterfaceListError(FileName, e.GetMessage());
    }
    for (TReadInterface& entry : read) {
        VDInterface* target = Find(entry.Name);
        if (!target) {
            Interfaces.push_back(std::make_unique<VDInterface>());
            target = Interfaces.back().get();
            target->Name = entry.Name;
            InterfaceIndex->Add(entry.Name, target);
        }
        for (const std::string& className : entry.Implementors) {
            void* existing = nullptr;
            if (target->ImplementorIndex->Exists(className, existing))
                continue;
            target->Implementors.push_back(std::make_unique<VDImplementor>(VDImplementor{className}));
            target->ImplementorIndex->Add(className, target->Implementors.back().get());
        }
    }
}

VDInterface* VDInterfaceList::Find(const std::string& name) const
{
    void* data = nullptr;
    return InterfaceIndex->Exists(name, data) ? static_cast<VDInterface*>(data) : nullptr;
}

bool VDInterfaceList::HasInterface(const std::string& name) const { return Find(name) != nullptr; }

bool VDInterfaceList::IsImplementedBy(const std::string& interfaceName, const std::string& className) const
{
    const VDInterface* found = Find(interfaceName);
    void* data = nullptr;
    return found && found->ImplementorIndex->Exists(className, data);
}
