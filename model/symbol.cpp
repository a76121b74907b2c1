#include "model/symbol.h"

#include "model/identifiers.h"
#include "model/objectmanager.h"
#include "platform/rtl/stream.h"

// ------------------------------------------------------------ NativeType

NativeType::NativeType() : ValueStream(std::make_unique<TMemoryStream>()) {}

NativeType::NativeType(const NativeType& other) : NativeType() { *this = other; }

NativeType& NativeType::operator=(const NativeType& other)
{
    if (this == &other)
        return *this;
    TypeName = other.TypeName;
    TypeCode = other.TypeCode;
    ArraySize = other.ArraySize;
    ValueStream->Clear();
    const auto& bytes = other.ValueStream->Bytes();
    ValueStream->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    ValueStream->SetPosition(0);
    return *this;
}

NativeType::~NativeType() = default;

// ------------------------------------------------------------ helpers

bool IsNumericTypeCode(int code) { return code == tcByte || code == tcShort || code == tcInteger || code == tcFloat; }

std::string UpdatedClassName(const std::string& typeName)
{
    static const char* const updates[][2] = {
        {"vardaneBlackboxes.text.Converting_ToFrom_Text",
         "vardaneBlackboxes.workingWithInformation.text.convertingToAndFromText"},
        {"vardaneBlackboxes.Graphics.graphics", "vardaneBlackboxes.graphics.Graphics"},
        {"vardaneBlackboxes.ProgramControl.Console", "vardaneBlackboxes.programControl.Console"},
        {"vardaneBlackboxes.Math.VDMath", "vardaneBlackboxes.math.VDMath"},
    };
    for (const auto& update : updates) {
        if (typeName == update[0])
            return update[1];
    }
    return typeName;
}

// ------------------------------------------------------------ TSymbol

TSymbol::TSymbol() = default;

TSymbol::TSymbol(const std::string& name, bool writable, bool builtIn, bool isArray, std::uint8_t scope,
                 const std::string& typeName, std::uint8_t typeCode, const std::string& caption)
    : Name(name), Caption(caption), Scope(scope)
{
    Type.TypeName = typeName;
    Type.TypeCode = typeCode;
    Flags.Assign(sfArray, isArray);
    Flags.Assign(sfBuiltIn, builtIn);
    Flags.Assign(sfReadOnly, !writable);
}

TSymbol::TSymbol(const TSymbol& other)
    : Name(other.Name),
      Caption(other.Caption),
      ThirdText(other.ThirdText),
      Type(other.Type),
      Scope(other.Scope),
      ImageIndex(other.ImageIndex),
      Flags(other.Flags)
{
}

TSymbol::~TSymbol() { ForgetObjectUses(this); }

void TSymbol::SetId(std::int32_t id)
{
    Id = id;
    Reference.clear();
}

const std::string& TSymbol::GetReference()
{
    if (!Reference.empty())
        return Reference;
    if (Scope == scLocal || Scope == scParameter)
        Reference = "@" + std::to_string(Id);
    else if (Scope >= scPublic && Scope <= scConstant)
        Reference = "#" + std::to_string(Id);
    return Reference;
}

std::string TSymbol::GetShortTypeCode() const
{
    static const char* const codes[] = {"b", "B", "C", "S", "I", "F", "String"};
    std::string text = Type.TypeCode <= tcString ? codes[Type.TypeCode] : "";
    if (IsArray())
        text += "[]";
    return text;
}

std::string TSymbol::GetTypeText() const
{
    if (Type.TypeCode != tcClass)
        return GetShortTypeCode();
    return IsArray() ? Type.TypeName + "[]" : Type.TypeName;
}

std::string TSymbol::GetShortTypeName() const
{
    if (Type.TypeName.rfind("vardaneBlackboxes", 0) != 0)
        return Type.TypeName;
    const size_t dot = Type.TypeName.rfind('.');
    return dot == std::string::npos ? Type.TypeName : Type.TypeName.substr(dot + 1);
}

bool TSymbol::MatchesType(int typeCode, const std::string& className, int mode) const
{
    const int own = Type.TypeCode;
    if (typeCode == tcClass)
        return Type.TypeName == className || (className == "java.lang.String" && own == tcString) || Name == "null";
    if (typeCode == tcArray)
        return Name == "null" || own == tcArray;
    if (own == typeCode)
        return true;
    if (typeCode == tcString && Type.TypeName == "java.lang.String")
        return true;
    if (!IsNumericTypeCode(typeCode) || !IsNumericTypeCode(own))
        return false;
    return mode == mmAnyNumeric || (mode == mmWidening && typeCode >= own);
}

void TSymbol::SaveToStream(TStream* stream, bool compact) const
{
    WriteStringToStream(Name, stream);
    WriteStringToStream(Caption, stream);
    WriteStringToStream(ThirdText, stream);
    stream->WriteUInt8(Scope);
    WriteStringToStream(Type.TypeName, stream);
    stream->WriteUInt8(Type.TypeCode);
    stream->WriteInt32(Type.ArraySize);
    const auto& value = Type.Value().Bytes();
    stream->WriteInt32(static_cast<std::int32_t>(value.size()));
    stream->WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
    Flags.SaveToStream(stream);
    stream->WriteInt32(Id);
    if (!compact)
        stream->WriteBuffer(Reserved.data(), SymbolReservedSize);
}

void TSymbol::LoadFromStream(TStream* stream, bool compact)
{
    Name = ReadStringFromStream(stream);
    Caption = ReadStringFromStream(stream);
    ThirdText = ReadStringFromStream(stream);
    Scope = stream->ReadUInt8();
    Type.TypeName = UpdatedClassName(ReadStringFromStream(stream));
    Type.TypeCode = stream->ReadUInt8();
    Type.ArraySize = stream->ReadInt32();
    const std::int32_t n = stream->ReadInt32();
    // A length the data cannot hold is damage: refuse it before allocating.
    if (n < 0 || n > stream->Remaining())
        RaiseUnrecoverableError();
    const std::string value = stream->ReadBytes(n);
    TMemoryStream& target = Type.Value();
    target.Seek(0, soFromEnd);
    target.WriteBuffer(value.data(), n);
    target.SetPosition(0);
    Flags.LoadFromStream(stream);
    Id = stream->ReadInt32();
    Reference.clear();
    if (!compact)
        stream->ReadBuffer(Reserved.data(), SymbolReservedSize);
}
