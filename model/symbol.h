#pragma once
// TSymbol: anything a flowchart names (local, parameter, member, global,
// constant, the built-ins "this" and "null"), its NativeType (type and
// initial value) and the by-value type descriptor TMosType.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/flag.h"

class TStream;
class TMemoryStream;
class TSymbolTable;

enum : std::uint8_t {
    tcBoolean = 0,
    tcByte = 1,
    tcCharacter = 2,
    tcShort = 3,
    tcInteger = 4,
    tcFloat = 5,
    tcString = 6,
    tcArray = 7,
    tcClass = 8,
    tcNone = 9,
};

enum : std::uint8_t {
    scLocal = 0,
    scParameter = 1,
    scPublic = 2,
    scPrivate = 3,
    scGlobal = 4,
    scConstant = 5,
    scNone = 6,
};

// MatchesType modes: exact, any numeric for any numeric, widening only.
enum : int { mmExact = 0, mmAnyNumeric = 1, mmWidening = 2 };

struct TMosType {
    TMosType() = default;
    TMosType(std::uint8_t typeCode, std::string className, bool isArray)
        : TypeCode(typeCode), ClassName(std::move(className)), IsArray(isArray)
    {
    }
    bool operator==(const TMosType&) const = default;

    std::uint8_t TypeCode = tcNone;
    std::string ClassName;
    bool IsArray = false;
};

class NativeType {
public:
    NativeType();
    NativeType(const NativeType& other);
    NativeType& operator=(const NativeType& other);
    ~NativeType();

    std::string TypeName;
    std::uint8_t TypeCode = tcBoolean;
    std::int32_t ArraySize = 0;
    TMemoryStream& Value() const { return *ValueStream; }

private:
    std::unique_ptr<TMemoryStream> ValueStream;
};

bool IsNumericTypeCode(int code);
// The new name of a blackbox class renamed since older files were written,
// else the name itself.
std::string UpdatedClassName(const std::string& typeName);

constexpr int SymbolReservedSize = 248;

class TSymbol {
public:
    TSymbol();
    TSymbol(const std::string& name, bool writable, bool builtIn, bool isArray, std::uint8_t scope,
            const std::string& typeName, std::uint8_t typeCode, const std::string& caption);
    // A copy without id, owner or cached reference; the reserved block zero.
    explicit TSymbol(const TSymbol& other);
    TSymbol& operator=(const TSymbol&) = delete;
    virtual ~TSymbol();

    const std::string& GetName() const { return Name; }
    void SetName(const std::string& name) { Name = name; }
    const std::string& GetCaption() const { return Caption; }
    void SetCaption(const std::string& caption) { Caption = caption; }
    const std::string& GetThirdText() const { return ThirdText; }
    void SetThirdText(const std::string& text) { ThirdText = text; }
    std::uint8_t GetScope() const { return Scope; }
    void SetScope(std::uint8_t scope) { Scope = scope; }
    std::int32_t GetId() const { return Id; }
    void SetId(std::int32_t id);
    TSymbolTable* GetOwner() const { return Owner; }
    void SetOwner(TSymbolTable* owner) { Owner = owner; }
    std::int32_t GetImageIndex() const { return ImageIndex; }
    void SetImageIndex(std::int32_t index) { ImageIndex = index; }
    TFlag& GetFlags() { return Flags; }
    const TFlag& GetFlags() const { return Flags; }
    NativeType& GetNativeType() { return Type; }
    const NativeType& GetNativeType() const { return Type; }
    const std::array<std::uint8_t, SymbolReservedSize>& GetReserved() const { return Reserved; }

    const std::string& GetTypeName() const { return Type.TypeName; }
    void SetTypeName(const std::string& name) { Type.TypeName = name; }
    std::uint8_t GetTypeCode() const { return Type.TypeCode; }
    void SetTypeCode(std::uint8_t code) { Type.TypeCode = code; }
    TMemoryStream* GetValueStream() const { return &Type.Value(); }
    std::int32_t GetArraySize() const { return Type.ArraySize; }
    void SetArraySize(std::int32_t n) { Type.ArraySize = n; }
    bool IsArray() const { return Flags.Test(sfArray); }
    void SetArray(bool value) { Flags.Assign(sfArray, value); }
    bool IsBuiltIn() const { return Flags.Test(sfBuiltIn); }
    void SetBuiltIn(bool value) { Flags.Assign(sfBuiltIn, value); }
    bool IsWritable() const { return !Flags.Test(sfReadOnly); }
    void SetWritable(bool value) { Flags.Assign(sfReadOnly, !value); }
    TMosType GetType() const { return TMosType(Type.TypeCode, Type.TypeName, IsArray()); }

    // "@" + id for locals and parameters, "#" + id for members, globals and
    // constants; made once and kept until SetId.
    const std::string& GetReference();
    std::string GetShortTypeCode() const;
    std::string GetTypeText() const;
    std::string GetShortTypeName() const;
    bool IsNumeric() const { return IsNumericTypeCode(Type.TypeCode); }
    bool IsAssignable() const { return IsWritable() && !IsBuiltIn(); }
    bool MatchesType(int typeCode, const std::string& className, int mode) const;

    // The record: full form with the 248 reserved bytes, compact without.
    void SaveToStream(TStream* stream, bool compact) const;
    // Into an empty symbol; sets no owner, keeps the id read.
    void LoadFromStream(TStream* stream, bool compact);

private:
    std::string Name;
    std::string Caption;
    std::string ThirdText;
    NativeType Type;
    std::uint8_t Scope = scLocal;
    std::int32_t Id = 0;
    TSymbolTable* Owner = nullptr;
    std::int32_t ImageIndex = 0;
    TFlag Flags;
    std::array<std::uint8_t, SymbolReservedSize> Reserved{};
    std::string Reference;
};
