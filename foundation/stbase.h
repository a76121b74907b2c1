#pragma once
// Common ground of the containers (nodes, the abstract container with its
// lock and hooks, the component base, the EStException family) and the
// memory, run-length, search and number routines the other St units share.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rtl/component.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/persistent.h"

class TReader;
class TStream;
class TWriter;

// ---------------------------------------------------------------- exceptions

// The message is the text of number ident in SysToolStr(); a number the
// table lacks gives an empty message.
class EStException : public Exception {
public:
    explicit EStException(int ident);
    EStException(int ident, std::initializer_list<TVarRec> args);

    std::int32_t ErrorCode = 0;
};

KORVEX_EXCEPTION_CLASS(EStContainerError, EStException)
KORVEX_EXCEPTION_CLASS(EStSortError, EStException)
KORVEX_EXCEPTION_CLASS(EStRegIniError, EStException)
KORVEX_EXCEPTION_CLASS(EStBCDError, EStException)
KORVEX_EXCEPTION_CLASS(EStStringError, EStException)
KORVEX_EXCEPTION_CLASS(EStVersionInfoError, EStException)
KORVEX_EXCEPTION_CLASS(EStShellError, EStException)
KORVEX_EXCEPTION_CLASS(EStFileOpError, EStException)
KORVEX_EXCEPTION_CLASS(EStTrayIconError, EStException)
KORVEX_EXCEPTION_CLASS(EStDropFilesError, EStException)
KORVEX_EXCEPTION_CLASS(EStShortcutError, EStException)
KORVEX_EXCEPTION_CLASS(EStShellFormatError, EStException)
KORVEX_EXCEPTION_CLASS(EStBarCodeError, EStException)
KORVEX_EXCEPTION_CLASS(EStStatError, EStException)
KORVEX_EXCEPTION_CLASS(EStFinError, EStException)
KORVEX_EXCEPTION_CLASS(EStMimeError, EStException)

class EStExprError : public EStException {
public:
    EStExprError(int ident, std::int32_t column) : EStException(ident), ErrorColumn(column) {}

    std::int32_t ErrorColumn = 0;
};

// Raises E (an EStException class) with message code and ErrorCode = code.
template <typename E>
[[noreturn]] void RaiseStError(int code)
{
    static_assert(std::is_base_of_v<EStException, E>);
    E error(code);
    error.ErrorCode = code;
    throw error;
}

[[noreturn]] void RaiseContainerError(int code);
[[noreturn]] void RaiseContainerErrorFmt(int code, std::initializer_list<TVarRec> args);

// --------------------------------------------------------------------- nodes

class TStNode;

// A node class: its name (as streams store it), its base class and its
// virtual constructor. Containers create nodes only through Create.
struct TStNodeClassInfo {
    const char* Name;
    const TStNodeClassInfo* Parent;
    std::unique_ptr<TStNode> (*Create)(void* data);
};
using TStNodeClass = const TStNodeClassInfo*;

// Data belongs to whoever put it there; a container frees it only through
// its dispose hook.
class TStNode : public TPersistent {
public:
    explicit TStNode(void* data) : Data(data) {}

    static TStNodeClass StaticClass();
    virtual TStNodeClass ClassType() const { return StaticClass(); }
    std::string ClassName() const override { return ClassType()->Name; }

    void* Data;
};

// True when candidate is root or derives from it.
bool IsOrInheritsFrom(TStNodeClass root, TStNodeClass candidate);

// ---------------------------------------------------------------- container

class TStContainer;

using TCompareFunc = std::int32_t (*)(void* data1, void* data2);
using TDisposeDataProc = void (*)(void* data);
using TLoadDataFunc = void* (*)(TReader& reader);
using TStoreDataProc = void (*)(TWriter& writer, void* data);
using TStringCompareFunc = int (*)(const std::string& string1, const std::string& string2);
using TUntypedCompareFunc = int (*)(const void* el1, const void* el2);

using TStCompareEvent = std::function<void(TObject* sender, void* data1, void* data2, int& compare)>;
using TStDisposeDataEvent = std::function<void(TObject* sender, void* data)>;
using TStLoadDataEvent = std::function<void(TObject* sender, TReader& reader, void*& data)>;
using TStStoreDataEvent = std::function<void(TObject* sender, TWriter& writer, void* data)>;
using TStStringCompareEvent =
    std::function<void(TObject* sender, const std::string& string1, const std::string& string2, int& compare)>;
using TStUntypedCompareEvent = std::function<void(TObject* sender, const void* el1, const void* el2, int& compare)>;

// Iteration call-backs: true to go on.
using TIterateFunc = bool (*)(TStContainer* container, TStNode* node, void* otherData);
using TIteratePointerFunc = bool (*)(TStContainer* container, void* data, void* otherData);
using TIterateUntypedFunc = bool (*)(TStContainer* container, void* data, void* otherData);

// Frees node (disposing its data through container's hooks); true. Has the
// shape of a TIterateFunc so that containers empty themselves with it.
bool DestroyNode(TStContainer* container, TStNode* node, void* otherData);

// Every public operation of a subclass runs inside the container's
// recursive lock. The events take precedence over the plain hooks.
//
// A subclass destructor clears the nodes unless node protection is up: a
// base destructor can no longer reach the subclass's Clear.
class TStContainer : public TPersistent {
public:
    TStContainer(TStNodeClass nodeClass, int dummy);
    ~TStContainer() override;
    TStContainer(const TStContainer&) = delete;
    TStContainer& operator=(const TStContainer&) = delete;

    std::string ClassName() const override { return "TStContainer"; }

    virtual void ForEachPointer(TIteratePointerFunc action, void* otherData);
    virtual void ForEachUntypedVar(TIterateUntypedFunc action, void* otherData);
    virtual void GetArraySizes(int& rowCount, int& colCount, int& elSize);
    virtual void SetArraySizes(int rowCount, int colCount, int elSize);
    virtual bool StoresPointers() const { return false; }
    virtual bool StoresUntypedVars() const { return false; }
    virtual void Clear() = 0;
    virtual int DoCompare(void* data1, void* data2);
    virtual void DoDisposeData(void* data);
    virtual void* DoLoadData(TReader& reader);
    virtual void DoStoreData(TWriter& writer, void* data);
    virtual void LoadFromFile(const std::string& fileName);
    virtual void LoadFromStream(TStream& stream) = 0;
    // Written through a temporary file, so a failed store keeps the old file.
    virtual void StoreToFile(const std::string& fileName);
    virtual void StoreToStream(TStream& stream) = 0;

    bool AssignPointers(TPersistent* source, TIteratePointerFunc assignPointer);
    bool AssignUntypedVars(TPersistent* source, TIterateUntypedFunc assignData);
    void DisposeNodeData(TStNode* node);

    void EnterCS() { CSLock.lock(); }
    void LeaveCS() { CSLock.unlock(); }
    void IncNodeProtection() { ++NodeProtection; }
    void DecNodeProtection() { --NodeProtection; }

    std::int32_t GetCount() const { return Count; }
    TStNodeClass GetNodeClass() const { return NodeClass; }
    TCompareFunc GetCompare() const { return Compare; }
    void SetCompare(TCompareFunc func) { Compare = func; }
    TDisposeDataProc GetDisposeData() const { return DisposeData; }
    void SetDisposeData(TDisposeDataProc proc) { DisposeData = proc; }
    TLoadDataFunc GetLoadData() const { return LoadData; }
    void SetLoadData(TLoadDataFunc func) { LoadData = func; }
    TStoreDataProc GetStoreData() const { return StoreData; }
    void SetStoreData(TStoreDataProc proc) { StoreData = proc; }

    TStCompareEvent OnCompare;
    TStDisposeDataEvent OnDisposeData;
    TStLoadDataEvent OnLoadData;
    TStStoreDataEvent OnStoreData;

protected:
    mutable std::recursive_mutex CSLock; // mutable: a const source is read under its lock
    TStNodeClass NodeClass;
    std::int32_t NodeProtection = 0;
    std::int32_t Count = 0;

private:
    TCompareFunc Compare;
    TDisposeDataProc DisposeData = nullptr;
    TLoadDataFunc LoadData = nullptr;
    TStoreDataProc StoreData = nullptr;
};

// The base of the St components: Version always reads "2.03" and is never
// stored.
class TStComponent : public TComponent {
public:
    explicit TStComponent(TComponent* owner) : TComponent(owner) {}

    std::string ClassName() const override { return "TStComponent"; }
    std::string GetVersion() const { return "2.03"; }
    void SetVersion(const std::string&) {}
};

// ----------------------------------------------------------------- routines

inline constexpr std::string_view StHexDigits = "0123456789ABCDEF";
// Path delimiters. '/' is here too: on Linux it is the path separator, and
// stored paths written on Windows hold '\'.
inline constexpr std::string_view DosDelimSet{"\0:\\/", 4};
// Weights of the letters A to Z.
inline constexpr std::uint8_t StLetterValues[26] = {3, 6, 5, 4, 3, 5, 5, 4, 3, 8, 7, 4, 5,
                                                    3, 3, 5, 7, 4, 3, 3, 4, 6, 5, 8, 8, 9};

// Memory. A failed allocation raises EOutOfMemory.
void HugeGetMem(void*& p, std::int32_t size);
void HugeFreeMem(void*& p, std::int32_t size);
void HugeFillChar(void* dest, std::int32_t count, std::uint8_t value);
void HugeMove(const void* source, void* dest, std::int32_t count);
void HugeFillStruc(void* dest, std::int32_t count, const void* value, std::int32_t valSize);

// Run-length coding. Compression returns the coded length, or -1 when the
// coded form would not be at least 2 bytes shorter (outBuffer holds inLen
// bytes). Expansion returns the length produced, or -1 when the output would
// exceed outLen or a packet runs past the end of the input.
std::int32_t HugeCompressRLE(const void* inBuffer, std::int32_t inLen, void* outBuffer);
std::int32_t HugeDecompressRLE(const void* inBuffer, std::int32_t inLen, void* outBuffer, std::int32_t outLen);

// First occurrence of match in buffer; pos is its 0-based offset.
bool Search(const void* buffer, std::uint32_t bufLength, const void* match, std::uint32_t matchLength,
            std::uint32_t& pos);
bool SearchUC(const void* buffer, std::uint32_t bufLength, const void* match, std::uint32_t matchLength,
              std::uint32_t& pos);

char Upcase(char c);
char LoCase(char c);

// Integers with "$1F", "0x1F" and "1FH" hexadecimal forms. errorCode 0 on
// success, -1 for an empty text, else the 1-based position of the fault.
void ValLongInt(const std::string& s, std::int32_t& li, int& errorCode);
void ValSmallint(const std::string& s, std::int16_t& si, int& errorCode);
void ValWord(const std::string& s, std::uint16_t& w, int& errorCode);

bool ProductOverflow(std::int32_t a, std::int32_t b);
int CompStruct(const void* s1, const void* s2, std::int32_t size);
// Masks with bit 0 = A ... bit 25 = Z.
int CompareLetterSets(std::int32_t set1, std::int32_t set2);
