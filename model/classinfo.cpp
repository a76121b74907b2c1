#include "model/classinfo.h"

#include "model/classregistry.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/symbol.h"
#include "platform/rtl/stream.h"

namespace {

const char* const JavaLangObject = "java.lang.Object";

// A copy of every symbol of the scopes, in id order, into an empty table
// whose notifications stay as they were.
void CopyScopes(const TSymbolTable& from, TSymbolTable& to, std::uint8_t scope1, std::uint8_t scope2)
{
    const bool wasOn = to.GetNotify();
    to.SetNotify(false);
    to.Clear();
    for (const auto& [id, symbol] : from.GetSymbolList()) {
        if (symbol->GetScope() != scope1 && symbol->GetScope() != scope2)
            continue;
        auto copy = std::make_unique<TSymbol>(*symbol);
        // A chart names a member of another class by its id: the unit's, which
        // a rebuild keeps.
        copy->SetId(symbol->GetId());
        to.AddSymbolKeepingId(copy);
    }
    to.SetNotify(wasOn);
}

} // namespace

// ------------------------------------------------------------ TMethodInfo

TMethodInfo::TMethodInfo(const TMosProcedure* procedure)
    : Caption(procedure->GetCaption()),
      Name(procedure->GetName()),
      ThirdText(procedure->GetThirdText()),
      Reference(procedure->GetReference()),
      Id(procedure->GetId()),
      Flags(procedure->GetFlags())
{
    if (const TSymbol* result = procedure->GetResult())
        Result = std::make_unique<TSymbol>(*result);
    CopyScopes(*procedure->GetLocals(), *Parameters, scParameter, scParameter);
}

TMethodInfo::TMethodInfo(TStream* stream, std::int64_t position)
{
    if (stream->GetPosition() != position)
        stream->SetPosition(position);
    Lead = stream->ReadInt32();
    Caption = ReadStringFromStream(stream);
    Name = ReadStringFromStream(stream);
    ThirdText = ReadStringFromStream(stream);
    Reference = ReadStringFromStream(stream);
    Id = stream->ReadInt32();
    Flags.LoadFromStream(stream);
    if (stream->ReadUInt8() == 1) {
        Result = std::make_unique<TSymbol>();
        Result->LoadFromStream(stream, true);
    }
    Parameters->LoadFromStream(stream, true, false);
    Image = stream->ReadInt32();
    Next = stream->ReadInt32();
}

TMethodInfo::~TMethodInfo() = default;

void TMethodInfo::WriteToStream(TStream* stream, bool last) const
{
    stream->WriteInt32(-1);
    WriteStringToStream(Caption, stream);
    WriteStringToStream(Name, stream);
    WriteStringToStream(ThirdText, stream);
    WriteStringToStream(Reference, stream);
    stream->WriteInt32(Id);
    Flags.SaveToStream(stream);
    stream->WriteUInt8(Result ? 1 : 0);
    if (Result)
        Result->SaveToStream(stream, true);
    Parameters->SaveToStream(stream, true);
    stream->WriteInt32(Image);
    // The next record starts right after this field.
    const std::int64_t next = stream->GetPosition() + 4;
    stream->WriteInt32(last ? -1 : static_cast<std::int32_t>(next));
}

// ------------------------------------------------------------ TClassInfo

TClassInfo::TClassInfo(TStream* stream)
{
    Name = ReadStringFromStream(stream);
    ClassName = ReadStringFromStream(stream);
    ParentClassName = ReadStringFromStream(stream);
    AncestorList = ReadStringFromStream(stream);
    Flags.LoadFromStream(stream);
    // A stored record is never a live view, whatever its flags say.
    Flags.Reset(cfInMemory);
    Members->LoadFromStream(stream, true, false);
    ReadMethods(stream, stream->ReadInt32());
    for (int op = 0; op < OperatorCount; ++op) {
        if (stream->ReadUInt8() == 1)
            Operators.Supported |= static_cast<std::uint8_t>(1u << op);
        Operators.Names[static_cast<size_t>(op)] = ReadStringFromStream(stream);
    }
}

// The count only says whether there are methods; the chain of next offsets
// says where they are. Offsets only go forward, so a damaged chain ends.
void TClassInfo::ReadMethods(TStream* stream, std::int32_t count)
{
    if (count <= 0)
        return;
    std::int64_t position = stream->GetPosition();
    for (;;) {
        Methods.push_back(std::make_unique<TMethodInfo>(stream, position));
        const std::int32_t next = Methods.back()->GetNext();
        if (next == -1)
            return;
        if (next < stream->GetPosition() || next > stream->GetSize())
            RaiseUnrecoverableError();
        position = next;
    }
}

namespace {

// The unit's parent class, java.lang.Object when it names none; the root
// class itself has none (it would otherwise be its own parent).
std::string DefaultedParent(const TMosUnit& unit)
{
    if (unit.GetClassName() == JavaLangObject)
        return "";
    return unit.GetParentClassName().empty() ? JavaLangObject : unit.GetParentClassName();
}

} // namespace

TClassInfo::TClassInfo(TMosUnit* unit, bool inMemory)
    : Name(unit->GetName()),
      ClassName(unit->GetName()),
      ParentClassName(DefaultedParent(*unit)),
      PlainKind(unit->GetKind() == ukFlowchart ? 1 : 0),
      Flags(unit->GetFlags())
{
    TClassRegistry* registry = GetClassRegistry();
    if (TClassInfo* parent = registry ? registry->FindClass(ParentClassName) : nullptr) {
        AncestorList = parent->GetAncestorList();
        if (!AncestorList.empty())
            AncestorList += ",";
    }
    AncestorList += ParentClassName;
    Flags.Assign(cfInMemory, inMemory);
    if (inMemory)
        Follow(unit);
    CopyScopes(*unit->GetSymbols(), *Members, scPublic, scConstant);
    for (TMosProcedure* procedure : unit->GetProcedures()) {
        if (procedure->GetAccess() != acPublic)
            continue;
        Methods.push_back(std::make_unique<TMethodInfo>(procedure));
        Methods.back()->SetImage(Image);
    }
}

TClassInfo::~TClassInfo() { Unfollow(); }

void TClassInfo::Follow(TMosUnit* unit)
{
    Link = std::make_unique<TUnitLink>();
    Link->Unit = unit;
    Link->TableListener.UserData = this;
    Link->TableListener.Callback = [](void* self, TSymbolTable*, int event, TSymbol* symbol) {
        static_cast<TClassInfo*>(self)->OnTableEvent(event, symbol);
    };
    Link->UnitListener.UserData = this;
    Link->UnitListener.Callback = [](void* self, TMosUnit*, int event, TMosProcedure* procedure) {
        static_cast<TClassInfo*>(self)->OnUnitEvent(event, procedure);
    };
    unit->GetSymbols()->AddListener(&Link->TableListener);
    unit->AddListener(&Link->UnitListener);
}

// The link stays (GetUnit answers null) so that the class is still known
// as a live one.
void TClassInfo::Unfollow()
{
    if (!Link || !Link->Unit)
        return;
    Link->Unit->GetSymbols()->RemoveListener(&Link->TableListener);
    Link->Unit->RemoveListener(&Link->UnitListener);
    Link->Unit = nullptr;
}

void TClassInfo::RebuildMembers()
{
    if (TMosUnit* unit = GetUnit())
        CopyScopes(*unit->GetSymbols(), *Members, scPublic, scConstant);
}

void TClassInfo::RebuildMethods()
{
    TMosUnit* unit = GetUnit();
    if (!unit)
        return;
    Methods.clear();
    for (TMosProcedure* procedure : unit->GetProcedures()) {
        if (procedure->GetAccess() != acPublic)
            continue;
        Methods.push_back(std::make_unique<TMethodInfo>(procedure));
        Methods.back()->SetImage(Image);
    }
}

void TClassInfo::OnTableEvent(int event, TSymbol* symbol)
{
    if (event == teNotifyOff)
        return;
    if (!symbol || symbol->GetScope() == scPublic || symbol->GetScope() == scConstant)
        RebuildMembers();
}

void TClassInfo::OnUnitEvent(int event, TMosProcedure* procedure)
{
    switch (event) {
    case ueNotifyOn:
    case ueProcedureAdded:
    case ueProcedureRemoved: // sent once the procedure has left the unit's list
    case ueCaptionChanged:
    case ueParametersChanged: // calls offer the parameters the procedure has now
        if (!procedure || procedure->GetAccess() == acPublic)
            RebuildMethods();
        break;
    case ueUnitRenamed:
        if (TMosUnit* unit = GetUnit())
            Name = ClassName = unit->GetName();
        break;
    case ueDestroyed:
        // The unit goes first: nothing may reach it afterwards.
        Unfollow();
        break;
    default:
        break;
    }
}

void TClassInfo::WriteToStream(TStream* stream) const
{
    stream->Seek(0, soFromEnd);
    WriteStringToStream(Name, stream);
    WriteStringToStream(ClassName, stream);
    WriteStringToStream(ParentClassName, stream);
    WriteStringToStream(AncestorList, stream);
    Flags.SaveToStream(stream);
    Members->SaveToStream(stream, true);
    stream->WriteInt32(static_cast<std::int32_t>(Methods.size()));
    for (size_t i = 0; i < Methods.size(); ++i)
        Methods[i]->WriteToStream(stream, i + 1 == Methods.size());
    for (int op = 0; op < OperatorCount; ++op) {
        stream->WriteUInt8(Operators.Supports(op) ? 1 : 0);
        WriteStringToStream(Operators.Names[static_cast<size_t>(op)], stream);
    }
    stream->WriteUInt8(PlainKind);
    stream->WriteInt32(Image);
    stream->WriteInt32(Position);
}
