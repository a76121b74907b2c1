#include "model/mosunit.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

#include "foundation/ststrl.h"
#include "model/classlookup.h"
#include "model/identifiers.h"
#include "model/inlinecode.h"
#include "model/inlinecodestore.h"
#include "model/loaddeferral.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/objectmanager.h"
#include "model/peers.h"
#include "model/save/savebatch.h"
#include "model/scratchstream.h"
#include "platform/rtl/format.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/dialogs.h"

namespace {

// A project's constants member is named "<main class> Constants".
const std::string ConstantsSuffix = " Constants";

const char UnitMagic[] = "MosUnit";
constexpr std::int32_t UnitMagicLength = 8; // with its NUL

const char* const SEarlyVersion =
    "This is just a Warning : The Class file you are loading is an early version. Coversion maybe necessary. "
    "Convert now?";
const char* const SInvalidBitmap = "Bitmap image is not valid";

const char* const InlineCodeBanner[] = {
    "/* WARNING!  Anything that follows this comment block has been added",
    "** by programmer intervention.  This code can not be protected by Korvex's",
    "** automatic syntax protection.  Ensure that the code you insert has valid",
    "** Java syntax for your program to compile correctly. */",
};

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string BytesOf(const TMemoryStream& stream)
{
    const auto& bytes = stream.Bytes();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::int32_t ReadCount(TStream* stream)
{
    const std::int32_t count = stream->ReadInt32();
    if (count < 0)
        throw Exception("the file is damaged (a count of " + std::to_string(count) + ")");
    return count;
}

// Far above any unit a user draws; a bigger file is not read into memory.
constexpr std::int64_t UnitFileBound = std::int64_t{128} << 20;

TFileBounds UnitFileBounds()
{
    std::string magic(4, '\0');
    magic[0] = static_cast<char>(UnitMagicLength);
    return {UnitFileBound, magic + std::string(UnitMagic, UnitMagicLength)};
}

// The unit file being read, read through before the next file is.
thread_local std::unique_ptr<TMemoryStream> FileBlock;
constexpr std::int64_t FileBlockKept = 4 * 1024 * 1024;

std::string ReasonOf(const Exception& e)
{
    if (dynamic_cast<const EReadError*>(&e) != nullptr)
        return "the file ends early or is damaged (" + e.GetMessage() + ")";
    return e.GetMessage();
}

} // namespace

EUnitFileError::EUnitFileError(const std::string& fileName, const std::string& reason)
    : Exception("Cannot load the unit file \"" + fileName + "\": " + reason), FileName(fileName)
{
}

// ------------------------------------------------------------ construction

struct TMosUnit::TPendingRead {
    TLoadDeferral Deferral;
};

TMosUnit::TMosUnit() : Symbols(std::make_unique<TSymbolTable>()), InlineStore(CreateInlineCodeStore(this)) {}

TMosUnit::TMosUnit(const std::string& path, TStringList* filesRead, float version) : TMosUnit()
{
    if (!path.empty())
        LoadFromFile(path, filesRead, version);
    RegisterTableListener();
    Symbols->SetNotify(true);
    SetNotify(true);
}

std::unique_ptr<TMosUnit> TMosUnit::ReadAside(const std::string& path, TStringList* filesRead, float version)
{
    std::unique_ptr<TMosUnit> unit(new TMosUnit());
    unit->PendingRead = std::make_unique<TPendingRead>();
    unit->ReadFile(path, filesRead, version, false);
    unit->PendingRead->Deferral.Close();
    return unit;
}

void TMosUnit::FinishReading()
{
    if (!PendingRead)
        return;
    const std::unique_ptr<TPendingRead> pending = std::move(PendingRead);
    pending->Deferral.Apply();
    RegisterTableListener();
    Symbols->SetNotify(true);
    SetNotify(true);
}

TMosUnit::TMosUnit(const std::string& name, const std::string& className, bool mainUnit, std::uint8_t kind,
                   const std::string& parentClassName)
    : Name(name),
      ClassName(className),
      ParentClassName(parentClassName),
      Kind(kind),
      Symbols(std::make_unique<TSymbolTable>()),
      InlineStore(CreateInlineCodeStore(this))
{
    Flags.Assign(ufMainUnit, mainUnit);
    Symbols->SetNotify(true);
    RegisterTableListener();
    SetNotify(true);
}

TMosUnit::~TMosUnit()
{
    Notify(ueDestroyed, nullptr);
    Listeners.Free();
    Peer.reset();
    RemoveUnitSymbolReference(this, ConstantsSymbol);
    InlineCodes.clear();
    InlineStore.reset();
    Procedures.clear();
    ProcedureMap.clear();
    OwnedProcedures.clear();
    Symbols.reset();
}

void TMosUnit::RegisterTableListener()
{
    TableListener.UserData = this;
    TableListener.Callback = [](void* userData, TSymbolTable*, int event, TSymbol* symbol) {
        static_cast<TMosUnit*>(userData)->OnTableEvent(event, symbol);
    };
    Symbols->AddListener(&TableListener);
}

void TMosUnit::OnTableEvent(int event, TSymbol* symbol)
{
    switch (event) {
    case teNotifyOff:
        RemoveTableTypeReferences(Symbols.get());
        break;
    case teNotifyOn:
        SetModified(true);
        AddTableTypeReferences(Symbols.get());
        break;
    case teSymbolAdded:
        SetModified(true);
        AddTypeReference(symbol);
        break;
    case teSymbolRemoved:
        SetModified(true);
        RemoveTypeReference(symbol);
        if (symbol == ConstantsSymbol)
            ConstantsSymbol = nullptr; // it is being freed
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ procedures

TMosProcedure* TMosUnit::Append(std::unique_ptr<TMosProcedure> procedure)
{
    TMosProcedure* added = procedure.get();
    OwnedProcedures.push_back(std::move(procedure));
    Procedures.push_back(added);
    ProcedureMap[added->GetId()] = added;
    return added;
}

TMosProcedure* TMosUnit::CreateProcedure(const std::string& name, const std::string& caption, bool final,
                                         bool constructor, std::uint8_t access, std::unique_ptr<TSymbol> result)
{
    const std::int32_t id = ++LastProcedureId;
    TMosProcedure* procedure =
        Append(std::make_unique<TMosProcedure>(this, name, id, access, std::move(result), caption));
    procedure->GetFlags().Assign(pfConstructor, constructor);
    procedure->GetFlags().Assign(pfFinal, final);
    SetModified(true);
    Notify(ueProcedureAdded, procedure);
    return procedure;
}

TMosProcedure* TMosUnit::CreateCaseProcedure(const std::string& name)
{
    const std::int32_t id = ++LastProcedureId;
    TMosProcedure* procedure =
        Append(std::make_unique<TMosProcedure>(this, "Case " + name, id, 0, nullptr, "Case " + name));
    SetModified(true);
    Notify(ueProcedureAdded, procedure);
    return procedure;
}

TMosProcedure* TMosUnit::AddProcedure(std::unique_ptr<TMosProcedure> procedure)
{
    procedure->SetId(++LastProcedureId);
    procedure->SetUnit(this);
    TMosProcedure* added = Append(std::move(procedure));
    SetModified(true);
    Notify(ueProcedureAdded, added);
    return added;
}

bool TMosUnit::RemoveProcedure(TMosProcedure* procedure)
{
    const auto listed = std::find(Procedures.begin(), Procedures.end(), procedure);
    if (listed == Procedures.end())
        return false;
    procedure->GetPeer()->ClearChart();
    Procedures.erase(listed);
    const auto mapped = ProcedureMap.find(procedure->GetId());
    if (mapped != ProcedureMap.end() && mapped->second == procedure)
        ProcedureMap.erase(mapped);
    const auto owned = std::find_if(OwnedProcedures.begin(), OwnedProcedures.end(),
                                    [procedure](const auto& p) { return p.get() == procedure; });
    std::unique_ptr<TMosProcedure> removed = std::move(*owned);
    OwnedProcedures.erase(owned);
    SetModified(true);
    Notify(ueProcedureRemoved, procedure);
    return true;
}

TMosProcedure* TMosUnit::FindProcedure(std::int32_t id) const
{
    const auto found = ProcedureMap.find(id);
    return found == ProcedureMap.end() ? nullptr : found->second;
}

void TMosUnit::FindProceduresByName(TProcList* out, const std::string& name) const
{
    for (TMosProcedure* procedure : Procedures) {
        if (procedure->GetName() == name)
            out->push_back(procedure);
    }
}

TMosProcedure* TMosUnit::FindProcedureBySignature(const std::string& name, const std::string& parameterTypes) const
{
    const std::string wanted = SanitizeIdentifier(name);
    for (TMosProcedure* procedure : Procedures) {
        if (SanitizeIdentifier(procedure->GetName()) == wanted && procedure->GetParameterTypes() == parameterTypes)
            return procedure;
    }
    return nullptr;
}

void TMosUnit::GenerateTokenStreams()
{
    for (TMosProcedure* procedure : Procedures) {
        if (procedure->GetPeer()->IsChartModified())
            procedure->GetPeer()->CompileByteCode();
    }
}

void TMosUnit::ReopenProcedurePages()
{
    for (TMosProcedure* procedure : TProcList(Procedures)) {
        if (procedure->GetFlags().Test(pfPageOpen))
            OpenProcedurePage(procedure);
    }
}

// ------------------------------------------------------------ symbols

// The constants member another project gave the class: it names a class
// only that project has.
void TMosUnit::DropOtherConstantsSymbols(const std::string& name)
{
    std::vector<TSymbol*> others;
    for (const auto& [id, symbol] : Symbols->GetSymbolList()) {
        const std::string& other = symbol->GetName();
        const bool constants = other.size() > ConstantsSuffix.size() &&
                               other.compare(other.size() - ConstantsSuffix.size(), ConstantsSuffix.size(),
                                             ConstantsSuffix) == 0;
        if (constants && other != name && symbol->GetTypeName() == other && symbol->GetTypeCode() == tcClass &&
            !symbol->IsWritable() && symbol != ConstantsSymbol && ObjectManager().IsUnused(symbol))
            others.push_back(symbol);
    }
    for (TSymbol* symbol : others)
        Symbols->RemoveSymbol(symbol);
}

void TMosUnit::CreateConstantsSymbol(const std::string& name)
{
    DropOtherConstantsSymbols(name);
    if (ConstantsSymbol)
        return;
    auto symbol = std::make_unique<TSymbol>(name, false, false, false, scPublic, name, tcClass, name);
    TMemoryStream* value = symbol->GetValueStream();
    value->WriteInt32(2);
    value->WriteBytes("()");
    value->SetPosition(0);
    TSymbol* added = symbol.get();
    if (!Symbols->AddSymbol(symbol))
        return;
    ConstantsSymbol = added;
    AddUnitSymbolReference(this, ConstantsSymbol);
}

void TMosUnit::SetConstantsSymbol(const std::string& name)
{
    DropOtherConstantsSymbols(name);
    if (ConstantsSymbol)
        return;
    ConstantsSymbol = Symbols->FindByName(name);
    if (ConstantsSymbol)
        AddUnitSymbolReference(this, ConstantsSymbol);
}

void TMosUnit::InheritFromClass(TClassInfo* parent)
{
    TClassLookup* lookup = GetClassLookup();
    TClassView view;
    if (!parent || !lookup || !lookup->DescribeClass(parent, view))
        return;
    const bool unitOn = NotifyOn;
    const bool tableOn = Symbols->GetNotify();
    SetNotify(false);
    Symbols->SetNotify(false);
    for (const TClassMethodView& method : view.Methods) {
        auto result = method.Result ? std::make_unique<TSymbol>(*method.Result) : nullptr;
        const bool constructor = method.Flags.Test(pfConstructor);
        TMosProcedure* procedure = CreateProcedure(constructor ? Name : method.Name, method.Caption,
                                                   method.Flags.Test(pfFinal), constructor, acPublic,
                                                   std::move(result));
        procedure->GetFlags().Assign(pfInherited, !method.Flags.Test(pfAbstract));
        if (!method.Parameters)
            continue;
        for (const auto& [id, symbol] : method.Parameters->GetSymbolList()) {
            auto copy = std::make_unique<TSymbol>(*symbol);
            procedure->GetLocals()->AddSymbol(copy);
        }
    }
    if (view.Members) {
        const auto members = view.Members->FilterByScope(scPublic);
        for (const auto& [id, symbol] : members->GetSymbolList()) {
            auto copy = std::make_unique<TSymbol>(*symbol);
            Symbols->AddSymbol(copy);
        }
    }
    Symbols->SetNotify(tableOn);
    SetNotify(unitOn);
}

// ------------------------------------------------------------ pictures, Java, inline code

void TMosUnit::AddBitmap(const std::string& bmpImage)
{
    Pictures[static_cast<int>(Pictures.size()) + 1] = bmpImage;
}

void TMosUnit::SetJavaSource(TStrings* lines)
{
    if (!Peer)
        Peer = CreateUnitPeer(this);
    JavaLines = lines;
}

void TMosUnit::SetPeer(std::unique_ptr<TMosUnitPeerBase> peer) { Peer = std::move(peer); }

VDInlineCode* TMosUnit::NewInlineCodePage(TMosProcedure* procedure)
{
    if (!InlineStore)
        return nullptr;
    TStringList lines;
    for (const char* line : InlineCodeBanner)
        lines.Add(line);
    const int id = InlineStore->AddPage(lines);
    return AddInlineCode(std::make_unique<VDInlineCode>(procedure, this, id));
}

VDInlineCode* TMosUnit::AddInlineCode(std::unique_ptr<VDInlineCode> code)
{
    InlineCodes.push_back(std::move(code));
    return InlineCodes.back().get();
}

VDInlineCode* TMosUnit::FindInlineCode(std::int32_t id) const
{
    for (const auto& code : InlineCodes) {
        if (code->GetId() == id)
            return code.get();
    }
    return nullptr;
}

void TMosUnit::SetModified(bool modified)
{
    Flags.Assign(ufModified, modified);
    if (modified && Project)
        Project->MarkModified();
}

TStrings* TMosUnit::GetInlineCodeLines(std::int32_t id) const
{
    return InlineStore ? InlineStore->GetLines(id) : nullptr;
}

// ------------------------------------------------------------ listeners

void TMosUnit::SetNotify(bool on)
{
    if (on == NotifyOn)
        return;
    if (!on) {
        Notify(ueNotifyOff, nullptr);
        NotifyOn = false;
        return;
    }
    NotifyOn = true;
    Notify(ueNotifyOn, nullptr);
}

void TMosUnit::Notify(int event, TMosProcedure* procedure)
{
    if (!NotifyOn)
        return;
    Listeners.Walk([&](TMosUnitListener* listener) {
        if (listener->Callback)
            listener->Callback(listener->UserData, this, event, procedure);
    });
}

// ------------------------------------------------------------ writing

void TMosUnit::WriteHeader(TStream* stream) const
{
    WriteStringToStream(UnitMagic, stream);
    stream->WriteFloat(UnitFileVersion);
    stream->WriteDouble(Header.CreationTime);
    stream->WriteBuffer(Header.Reserved.data(), UnitHeaderReservedSize);
    stream->WriteBuffer(Reserved.data(), UnitReservedSize);
    Flags.SaveToStream(stream);
    WriteStringToStream(Name, stream);
    WriteStringToStream(ClassName, stream);
    WriteStringToStream(ParentClassName, stream);
    WriteStringToStream(Description, stream);
    stream->WriteUInt8(Kind);
}

int TMosUnit::SaveToFile(const std::string& path)
{
    // Compiling marks nothing modified, so it may come before the flags
    // are taken.
    if (!IsJavaSource())
        GenerateTokenStreams();
    TFileImage image = MakeFileImage(path);
    if (!IsJavaSource()) {
        if (TSaveBatch* batch = TSaveBatch::Current()) {
            batch->Add(path, std::move(image.Bytes), std::move(image.OnWritten), std::move(image.OnFailed));
            return 1;
        }
    }
    try {
        SaveFileAtomically(path, image.Bytes);
    } catch (...) {
        image.OnFailed();
        throw;
    }
    if (IsJavaSource())
        return WriteJavaSource(path);
    image.OnWritten();
    return 1;
}

TMosUnit::TFileImage TMosUnit::MakeFileImage(const std::string& path)
{
    const TFlag before = Flags;
    SetModified(false);
    Flags.Reset(ufShownOnPage);
    Flags.Reset(ufJavaOnCodePage);
    if (!FileExists(path) && !HasCreated) {
        HasCreated = true;
        CreationTime = Now();
        Header.CreationTime = CreationTime;
    }
    TMemoryStream data;
    WriteHeader(&data);
    if (IsJavaSource())
        return {BytesOf(data), [] {}, [this, before] { Flags.Assign(ufModified, before.Test(ufModified)); }};
    Symbols->SaveToStream(&data, false);
    data.WriteInt32(static_cast<std::int32_t>(Imports.size()));
    for (const std::string& import : Imports)
        WriteStringToStream(import, &data);
    data.WriteInt32(static_cast<std::int32_t>(Procedures.size()));
    std::vector<TMosProcedure*> modified;
    for (TMosProcedure* procedure : Procedures) {
        if (procedure->IsModified())
            modified.push_back(procedure);
        procedure->SaveToStream(&data);
    }
    data.WriteInt32(static_cast<std::int32_t>(Pictures.size()));
    for (const auto& [key, image] : Pictures)
        data.WriteBytes(image);
    if (Kind != ukExternal)
        WriteProcedureCalls(&data);
    // Nothing was saved: the work stays marked unsaved.
    auto unsaved = [this, before, modified] {
        Flags.Assign(ufModified, before.Test(ufModified));
        for (TMosProcedure* procedure : modified)
            procedure->GetFlags().Set(pfModified);
    };
    auto saved = [this, path] {
        if (InlineStore)
            InlineStore->SaveToFile(path);
    };
    return {BytesOf(data), std::move(saved), std::move(unsaved)};
}

int TMosUnit::WriteJavaSource(const std::string& path)
{
    if (!JavaLines)
        return 0;
    TMemoryStream text;
    JavaLines->SaveToStream(text);
    SaveFileAtomically(ForceExtensionL(path, "java"), BytesOf(text));
    return 1;
}

void TMosUnit::KeepJavaSource(const TStrings& lines)
{
    auto own = std::make_unique<TStringList>();
    own->Assign(lines);
    OwnedJavaLines = std::move(own);
    JavaLines = OwnedJavaLines.get();
}

void TMosUnit::LoadJavaSource(const std::string& path)
{
    auto lines = std::make_unique<TStringList>();
    lines->LoadFromFile(ForceExtensionL(path, "java"));
    OwnedJavaLines = std::move(lines);
    JavaLines = OwnedJavaLines.get();
}

void TMosUnit::WriteProcedureCalls(TStream* stream) const
{
    std::int32_t count = 0;
    for (const TMosProcedure* procedure : Procedures)
        count += static_cast<std::int32_t>(procedure->GetCalls().size());
    stream->WriteInt32(count);
    for (const TMosProcedure* procedure : Procedures) {
        for (const TProcCall& call : procedure->GetCalls()) {
            stream->WriteInt32(procedure->GetId());
            for (const std::string& text : call.Texts)
                WriteStringToStream(text, stream);
        }
    }
}

// ------------------------------------------------------------ reading

void TMosUnit::ReadProcedureCalls(TStream* stream)
{
    const std::int32_t count = ReadCount(stream);
    for (std::int32_t i = 0; i < count; ++i) {
        TProcCall call;
        call.ProcedureId = stream->ReadInt32();
        for (std::string& text : call.Texts)
            text = ReadStringFromStream(stream);
        // A call of a procedure the unit does not have is dropped.
        if (TMosProcedure* procedure = FindProcedure(call.ProcedureId))
            procedure->AddCall(call);
    }
}

int TMosUnit::LoadFromFile(const std::string& path, TStringList* filesRead, float version)
{
    const bool wasOn = NotifyOn;
    TLoadDeferral deferral;
    const int result = ReadFile(path, filesRead, version, wasOn);
    // The unit is read whole: its nodes resolve against all its procedures.
    deferral.Apply();
    if (result != ulNotUnitFile && !IsJavaSource())
        SetNotify(wasOn);
    return result;
}

// LoadFromFile up to the counting of the nodes' uses; notifications stay off.
int TMosUnit::ReadFile(const std::string& path, TStringList* filesRead, float version, bool wasOn)
{
    SetNotify(false);
    TScratchStream block(FileBlock, FileBlockKept);
    TMemoryStream& data = block.Get();
    data.LoadFromFile(path, UnitFileBounds());
    if (filesRead)
        filesRead->Add(path);
    int result = ulRead;
    try {
        result = ReadUnit(&data, path, version);
    } catch (const EUnitFileError&) {
        ResetContents();
        SetNotify(wasOn);
        throw;
    } catch (const Exception& e) {
        ResetContents();
        SetNotify(wasOn);
        throw EUnitFileError(path, ReasonOf(e));
    }
    if (result != ulNotUnitFile && IsJavaSource() && filesRead)
        filesRead->Add(ForceExtensionL(path, "java")); // the unit's text is there
    if (result == ulNotUnitFile || IsJavaSource())
        return result; // notifications stay off, as the openers expect
    if (InlineStore)
        InlineStore->LoadFromFile(path, filesRead);
    return result;
}

int TMosUnit::ReadUnit(TStream* stream, const std::string& path, float version)
{
    if (stream->GetSize() < 4 + UnitMagicLength || stream->ReadInt32() != UnitMagicLength)
        return ulNotUnitFile;
    if (stream->ReadBytes(UnitMagicLength) != std::string(UnitMagic, UnitMagicLength))
        return ulNotUnitFile;
    const float fileVersion = stream->ReadFloat();
    if (!std::isfinite(fileVersion) || fileVersion <= 0 || fileVersion > UnitFileVersion)
        throw EUnitFileError(path, Format("unknown version %.2f", {static_cast<double>(fileVersion)}));
    if (fileVersion >= UnitFileVersion506) {
        Header.CreationTime = stream->ReadDouble();
        stream->ReadBuffer(Header.Reserved.data(), UnitHeaderReservedSize);
    }
    stream->ReadBuffer(Reserved.data(), UnitReservedSize);
    Flags.LoadFromStream(stream);
    Name = ReadStringFromStream(stream);
    ClassName = ReadStringFromStream(stream);
    ParentClassName = ReadStringFromStream(stream);
    Description = ReadStringFromStream(stream);
    Kind = stream->ReadUInt8();
    if (IsJavaSource()) {
        LoadJavaSource(path);
        return ulRead;
    }
    if (fileVersion < UnitFileVersion)
        SetModified(true);
    ReadBody(stream, fileVersion <= UnitFileVersion506);
    int result = ulRead;
    // Older files may end before the call section.
    if (Kind != ukExternal && version != UnitFileVersion && stream->Remaining() > 0) {
        ReadProcedureCalls(stream);
        result = ulReadWithCalls;
    }
    if (Kind != ukExternal && fileVersion < UnitFileVersion506)
        DeferWhileLoading([] { MessageDlg(SEarlyVersion, mtWarning, mbYes | mbNo); }); // the load goes on either way
    return result;
}

void TMosUnit::ReadBody(TStream* stream, bool convert)
{
    Symbols->LoadFromStream(stream, false, convert);
    const std::int32_t imports = ReadCount(stream);
    for (std::int32_t i = 0; i < imports; ++i)
        Imports.push_back(ReadStringFromStream(stream));
    const std::int32_t procedures = ReadCount(stream);
    for (std::int32_t i = 0; i < procedures; ++i) {
        auto procedure = std::make_unique<TMosProcedure>(this);
        procedure->LoadFromStream(stream, convert);
        if (procedure->GetId() > MaxStoredId)
            throw Exception("the file is damaged (procedure id " + std::to_string(procedure->GetId()) + ")");
        LastProcedureId = i == 0 ? procedure->GetId() : std::max(LastProcedureId, procedure->GetId());
        Append(std::move(procedure));
    }
    ++LastProcedureId;
    for (TMosProcedure* procedure : Procedures)
        procedure->GetPeer()->AttachNodeObjects();
    ReadPictures(stream);
}

// Each picture is a BMP file image whose header gives its length.
void TMosUnit::ReadPictures(TStream* stream)
{
    const std::int32_t count = ReadCount(stream);
    constexpr std::int64_t FileHeaderSize = 14;
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::int64_t start = stream->GetPosition();
        if (stream->Remaining() < FileHeaderSize || stream->ReadUInt16() != 0x4D42)
            throw Exception(SInvalidBitmap);
        const std::uint32_t size = stream->ReadUInt32();
        if (size < FileHeaderSize || size > static_cast<std::uint64_t>(stream->GetSize() - start))
            throw Exception(SInvalidBitmap);
        stream->SetPosition(start);
        Pictures[i] = stream->ReadBytes(size);
    }
}

void TMosUnit::ResetContents()
{
    InlineCodes.clear();
    Procedures.clear();
    ProcedureMap.clear();
    OwnedProcedures.clear();
    if (ConstantsSymbol) {
        RemoveUnitSymbolReference(this, ConstantsSymbol);
        ConstantsSymbol = nullptr;
    }
    Symbols->Clear();
    Imports.clear();
    Pictures.clear();
    JavaLines = nullptr;
    OwnedJavaLines.reset();
    Name.clear();
    ClassName.clear();
    ParentClassName.clear();
    Description.clear();
    Kind = ukFlowchart;
    Flags.Clear();
    Reserved.fill(0);
    Header = TMosUnitHeader();
    LastProcedureId = 0;
}
