#include "model/mosprocedure.h"

#include "model/identifiers.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "model/peers.h"
#include "model/scratchstream.h"
#include "model/symbol.h"
#include "model/symbolutils.h"
#include "platform/rtl/stream.h"

std::string ProcedureOldName;

namespace {

// The chart data of a procedure record, read through before the next record.
thread_local std::unique_ptr<TMemoryStream> ChartBlock;
constexpr std::int64_t ChartBlockKept = 256 * 1024;

} // namespace

TMosProcedure::TMosProcedure(TMosUnit* unit)
    : Unit(unit), Locals(std::make_shared<TSymbolTable>()), Code(std::make_unique<TMemoryStream>())
{
    Peer = CreateProcedurePeer(this);
    RegisterLocalsListener();
    Locals->SetNotify(true);
}

TMosProcedure::TMosProcedure(TMosUnit* unit, const std::string& name, std::int32_t id, std::uint8_t access,
                             std::unique_ptr<TSymbol> result, const std::string& caption)
    : Unit(unit),
      Name(name),
      Caption(caption),
      Locals(std::make_shared<TSymbolTable>()),
      Code(std::make_unique<TMemoryStream>()),
      Access(access)
{
    if (result) {
        TSymbol* added = result.get();
        if (Locals->AddSymbol(result)) {
            Result = added;
            Flags.Set(pfHasResult);
            AddProcedureSymbolReference(this, Result);
        }
    }
    SetId(id);
    Peer = CreateProcedurePeer(this);
    Locals->SetNotify(true);
    RegisterLocalsListener();
}

TMosProcedure::~TMosProcedure()
{
    Notify(peDestroyed);
    Listeners.Free();
    Peer.reset();
    RemoveProcedureSymbolReference(this, Result);
    // A case branch may keep the shared table alive: stop listening to it.
    Locals->RemoveListener(&LocalsListener);
    ForgetObjectUses(this);
}

void TMosProcedure::RegisterLocalsListener()
{
    LocalsListener.UserData = this;
    LocalsListener.Callback = [](void* userData, TSymbolTable*, int event, TSymbol* symbol) {
        static_cast<TMosProcedure*>(userData)->OnLocalsEvent(event, symbol);
    };
    Locals->AddListener(&LocalsListener);
}

void TMosProcedure::OnLocalsEvent(int event, TSymbol* symbol)
{
    const bool parameter = symbol && symbol->GetScope() == scParameter;
    switch (event) {
    case teNotifyOff:
        RemoveTableTypeReferences(Locals.get());
        break;
    case teNotifyOn:
        SetModified(true);
        AddTableTypeReferences(Locals.get());
        ParametersChanged();
        break;
    case teSymbolAdded:
        SetModified(true);
        AddTypeReference(symbol);
        if (parameter)
            ParametersChanged();
        break;
    case teSymbolRemoved:
        SetModified(true);
        RemoveTypeReference(symbol);
        if (symbol == Result)
            Result = nullptr; // it is being freed
        if (parameter)
            ParametersChanged();
        break;
    case teUseChanged:
        if (parameter)
            NotifyUnit(7);
        break;
    default:
        break;
    }
}

void TMosProcedure::NotifyUnit(int event)
{
    if (Unit)
        Unit->Notify(event, this);
}

void TMosProcedure::SetId(std::int32_t id)
{
    Id = id;
    BuildReference();
}

void TMosProcedure::BuildReference() { Reference = "$" + std::to_string(Id); }

void TMosProcedure::SetName(const std::string& name)
{
    if (name == Name)
        return;
    ProcedureOldName = Name;
    Name = name;
    NotifyUnit(20);
}

void TMosProcedure::SetCaption(const std::string& caption)
{
    if (caption == Caption)
        return;
    Caption = caption;
    Notify(peCaptionChanged);
    NotifyUnit(5);
}

void TMosProcedure::ParametersChanged()
{
    Notify(peParametersChanged);
    NotifyUnit(6);
}

void TMosProcedure::SetModified(bool modified)
{
    Flags.Assign(pfModified, modified);
    if (modified && Unit)
        Unit->SetModified(true);
}

std::string TMosProcedure::GetParameterTypes() const { return ParameterTypesText(Locals->GetSymbolList()); }

std::string TMosProcedure::GetSignature() const
{
    std::string result;
    if (Result)
        result = Result->GetTypeText();
    else if (!IsConstructor())
        result = "void";
    return result + "(" + GetParameterTypes() + ")";
}

std::string TMosProcedure::GetDeclarationText() const
{
    const std::string unitName = Unit ? Unit->GetName() : std::string();
    if (IsCaseBranch())
        return unitName + "." + Caption;
    std::string text;
    if (Result)
        text = Result->GetTypeName() + " ";
    else if (!IsConstructor())
        text = "void ";
    text += unitName + "." + Caption + "(";
    bool first = true;
    for (const auto& [id, symbol] : Locals->GetSymbolList()) {
        if (symbol->GetScope() != scParameter)
            continue;
        if (!first)
            text += ", ";
        text += symbol->GetTypeName() + " " + symbol->GetCaption();
        first = false;
    }
    return text + ")";
}

TMosProcedure* TMosProcedure::CreateCaseBranch(const std::string& name)
{
    if (!Unit)
        return nullptr;
    TMosProcedure* branch = Unit->CreateCaseProcedure(name);
    branch->ShareLocals(this);
    return branch;
}

void TMosProcedure::ShareLocals(TMosProcedure* parent)
{
    if (parent == this || parent->Locals == Locals)
        return;
    Locals->RemoveListener(&LocalsListener);
    Locals = parent->Locals;
    Flags.Set(pfCaseBranch);
}

VDInlineCode* TMosProcedure::NewInlineCodePage() { return Unit ? Unit->NewInlineCodePage(this) : nullptr; }

void TMosProcedure::Notify(int event)
{
    Listeners.Walk([&](TMosProcedureListener* listener) {
        if (listener->Callback)
            listener->Callback(listener->UserData, this, event);
    });
}

void TMosProcedure::SaveToStream(TStream* stream)
{
    TMemoryStream chart;
    Peer->SaveFlowChart(chart);
    SetModified(false);
    WriteStringToStream(Name, stream);
    WriteStringToStream(Caption, stream);
    WriteStringToStream(ThirdText, stream);
    stream->WriteInt32(Id);
    if (IsCaseBranch())
        stream->WriteInt32(0); // its symbols are the parent's
    else
        Locals->SaveToStream(stream, false);
    const auto& bytes = chart.Bytes();
    stream->WriteInt32(static_cast<std::int32_t>(bytes.size()));
    stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream->WriteUInt8(Access);
    stream->WriteInt32(ReservedValue);
    Flags.SaveToStream(stream);
    stream->WriteBuffer(Reserved.data(), ProcedureReservedSize);
}

void TMosProcedure::LoadFromStream(TStream* stream, bool convert)
{
    Name = ReadStringFromStream(stream);
    Caption = ReadStringFromStream(stream);
    ThirdText = ReadStringFromStream(stream);
    Id = stream->ReadInt32();
    Locals->LoadFromStream(stream, false, convert);
    const symbol_list& symbols = Locals->GetSymbolList();
    if (!symbols.empty() && symbols.begin()->second->GetName() == "Result") {
        Result = symbols.begin()->second;
        AddProcedureSymbolReference(this, Result);
    }
    const std::int32_t n = stream->ReadInt32();
    if (n < 0 || n > stream->Remaining())
        RaiseUnrecoverableError();
    TScratchStream scratch(ChartBlock, ChartBlockKept);
    TMemoryStream& chart = scratch.Get();
    chart.SetSize(n);
    stream->ReadBuffer(chart.Memory(), n);
    chart.SetPosition(0);
    Access = stream->ReadUInt8();
    ReservedValue = stream->ReadInt32();
    Flags.LoadFromStream(stream);
    stream->ReadBuffer(Reserved.data(), ProcedureReservedSize);
    BuildReference();
    Peer->LoadFlowChart(chart);
}
