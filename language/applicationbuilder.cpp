#include "language/applicationbuilder.h"

#include <QCoreApplication>
#include <algorithm>
#include <QProgressBar>
#include <filesystem>
#include <mutex>
#include <set>

#include "foundation/orderedwork.h"
#include "foundation/stregini.h"
#include "foundation/ststrl.h"
#include "language/javabuilder.h"
#include "language/flowchartpeer.h"
#include "language/displaytext.h"
#include "language/javaemit.h"
#include "language/procedurepeer.h"
#include "language/pstatement.h"
#include "model/buildapp.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/projectseams.h"
#include "model/symbol.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application.h"
#include "platform/win/fixedpath.h"

namespace {

const char* const MainKey = "SOFTWARE\\Vardane\\Korvex";

std::vector<std::uint8_t> StreamBytes(const TMosProcedure* procedure)
{
    const std::vector<std::uint8_t>& bytes = procedure->GetCode().Bytes();
    if (bytes.empty())
        return {opStart, opEnd};
    return bytes;
}

bool ReadInt32(const std::vector<std::uint8_t>& stream, std::size_t& position, std::int32_t& value)
{
    if (stream.size() - position < 4)
        return false;
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = (word << 8) | stream[position + static_cast<std::size_t>(i)];
    value = static_cast<std::int32_t>(word);
    position += 4;
    return true;
}

// The text stored at the start of a value stream (int32 length, the bytes);
// empty when the stored length does not fit the stream.
std::string StoredText(const TMemoryStream& value)
{
    const std::vector<std::uint8_t>& bytes = value.Bytes();
    std::size_t position = 0;
    std::int32_t length = 0;
    if (!ReadInt32(bytes, position, length) || length < 0 ||
        static_cast<std::size_t>(length) > bytes.size() - position)
        return {};
    return std::string(bytes.begin() + 4, bytes.begin() + 4 + length);
}

TMosProcedurePeer* PeerOf(const TMosProcedure* procedure)
{
    return dynamic_cast<TMosProcedurePeer*>(procedure->GetPeer());
}

// Lines of the last build name lines of a file about to be replaced: an
// element that gets no line now must not keep its old one.
void ForgetJavaLines(TMosUnit* unit)
{
    for (TMosProcedure* procedure : unit->GetProcedures()) {
        TMosProcedurePeer* peer = PeerOf(procedure);
        if (!peer || !peer->GetChartPeer())
            continue;
        for (const auto& [id, element] : peer->GetChartPeer()->GetElementPeers())
            element->ResetLine();
    }
}

// Where each unit's run of charts starts in the list, and the list's size
// last; a list that comes back to a unit is one run, since two threads must
// never compile one unit's charts.
std::vector<std::size_t> UnitGroups(const TChartList& list)
{
    std::vector<std::size_t> firsts;
    std::set<const TMosUnit*> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TMosUnit* unit = list[i]->GetUnit();
        if (i > 0 && unit == list[i - 1]->GetUnit())
            continue;
        if (!seen.insert(unit).second)
            return {0, list.size()};
        firsts.push_back(i);
    }
    firsts.push_back(list.size());
    return firsts;
}

} // namespace

VDApplicationBuilder::VDApplicationBuilder()
{
    EnsureClassPath();
}

VDApplicationBuilder::VDApplicationBuilder(const VDApplicationBuilder* settings)
{
    if (settings)
        OutputFolder = settings->OutputFolder;
    else
        EnsureClassPath();
}

void VDApplicationBuilder::EnsureClassPath()
{
    // Units are built on several threads, and the registry is one file.
    static std::mutex registryLock;
    const std::lock_guard guard(registryLock);
    // The classes folder of the class registry: set once, beside the program.
    try {
        TStRegIni registry("MACHINE", false);
        if (!registry.KeyExists(MainKey))
            registry.CreateKey(MainKey);
        registry.SetCurSubKey(MainKey);
        if (!registry.ReadString("Class Path", "").empty())
            return;
        const std::string folder = AddBackSlashL(InstallationDirectory()) + "classes/";
        registry.WriteString("Class Path", folder);
        std::filesystem::create_directories(folder);
    } catch (const std::exception&) {
        // A registry or folder that cannot be written leaves the options'
        // own default in force; generation does not need the setting.
    }
}

VDApplicationBuilder::~VDApplicationBuilder() = default;

bool VDApplicationBuilder::BuildUnit(TMosUnit* unit, int kind)
{
    if (kind == 2 && !unit->GetFlags().Test(ufAppletClass))
        kind = 1;
    if (kind != 1 && kind != 2) {
        if (Messages)
            Messages->Add("No code template of kind " + std::to_string(kind) + " for " + unit->GetName());
        return false;
    }
    Unit = unit;
    // What a message names shows calls of the unit's procedures too.
    const TShownProcedures shown(unit);
    StreamDamaged = false;
    TakeEmitRefusal();
    ForgetJavaLines(unit);
    CreateBuilder(kind, unit->IsMainUnit());
    Builder->SetSuperClass(unit->GetParentClassName());
    for (const auto& [id, symbol] : unit->GetSymbols()->GetSymbolList())
        DeclareSymbol(symbol, nullptr);
    for (TMosProcedure* procedure : std::vector<TMosProcedure*>(unit->GetProcedures()))
        DeclareProcedure(procedure);
    if (StreamDamaged) {
        if (Messages)
            Messages->Add("The Java file of " + unit->GetName() + " was not written");
        Builder->ClearLines();
        return false;
    }
    Builder->EmitHelpers();
    Builder->ReplaceMarkers();
    std::string error;
    const bool written = Builder->WriteJavaSource(&error);
    Builder->ClearLines();
    if (!written && Messages)
        Messages->Add(error);
    return written;
}

void VDApplicationBuilder::CreateBuilder(int kind, bool mainUnit)
{
    Unit->SetPeer(nullptr);
    auto builder = std::make_unique<VDJavaBuilder>(Unit);
    Builder = builder.get();
    Builder->SetMessages(Messages);
    Builder->SetFileExtension(".java");
    Builder->SetSourceFolder(OutputFolder);
    Unit->SetPeer(std::move(builder));
    const int templateId = kind == 2 ? 105 : (mainUnit ? 104 : 103);
    Builder->LoadCodeTemplate(templateId);
}

void VDApplicationBuilder::DeclareProcedure(TMosProcedure* procedure)
{
    const bool hasCode = ProcedureHasCode(procedure);
    if (TMosProcedurePeer* peer = PeerOf(procedure))
        peer->SetGenerated(hasCode);
    if (!hasCode)
        return;
    std::string parameters;
    for (const auto& [id, symbol] : procedure->GetLocals()->GetSymbolList()) {
        if (symbol->GetScope() != scParameter)
            continue;
        if (!parameters.empty())
            parameters += " , ";
        parameters += SanitizeIdentifier(Builder->GetJavaTypeName(symbol->GetTypeCode(), symbol->GetTypeName()));
        if (symbol->IsArray())
            parameters += "[]";
        parameters += " " + SanitizeIdentifier(symbol->GetName());
    }
    std::string resultType;
    if (const TSymbol* result = procedure->GetResult()) {
        resultType = SanitizeIdentifier(Builder->GetJavaTypeName(result->GetTypeCode(), result->GetTypeName()));
        if (result->IsArray())
            resultType += "[]";
    }
    const TFlag& flags = procedure->GetFlags();
    Builder->EmitMethodHeader(SanitizeIdentifier(procedure->GetName()), parameters, procedure->GetAccess(),
                              resultType, flags.Test(pfConstructor), flags.Test(pfStatic));
    // A header without a body is no Java either.
    if (!TranslateProcedure(procedure))
        Damaged(procedure, 0, "it does not begin with Start");
}

void VDApplicationBuilder::DeclareSymbol(TSymbol* symbol, TMosProcedure* procedure)
{
    if (symbol->IsBuiltIn())
        return;
    const std::string typeText = Builder->GetJavaTypeName(symbol->GetTypeCode(), symbol->GetTypeName());
    const std::string name = SanitizeIdentifier(symbol->GetName());
    if (symbol->GetTypeCode() != tcClass) {
        if (symbol->IsArray())
            Builder->DeclareArray(name, SanitizeIdentifier(typeText), symbol->GetScope(), symbol->GetArraySize());
        else
            Builder->DeclareVariable(name, SanitizeIdentifier(typeText), symbol->GetScope(),
                                     symbol->GetValueStream());
        return;
    }
    // The full class name, also for a registered class: its record keeps only
    // the simple name, and the generated class imports nothing. Sanitised: a
    // name with blanks (the constants unit's) is never Java.
    const std::string classText = SanitizeIdentifier(symbol->GetTypeName());
    TMemoryStream& stream = *symbol->GetValueStream();
    if (stream.GetSize() == 0) {
        const std::uint8_t empty[5] = {0, 0, 0, 0, 0};
        stream.WriteBuffer(empty, 5);
        stream.SetPosition(0);
    }
    const std::string value = StoredText(stream);
    const bool dotted = !value.empty() && value[0] == '.';
    std::string valueText;
    if (!value.empty()) {
        const std::unique_ptr<P_Call> call = P_Call::Parse(value);
        valueText = classText + (call ? ConstructorArgumentsToJava(call.get(), symbol->GetTypeName(), procedure, Unit)
                                      : value);
        ReportEmitRefusal("The variable \"" + symbol->GetCaption() + "\" of " + Unit->GetName() +
                          (procedure ? "." + procedure->GetCaption() : std::string()));
    }
    if (symbol->IsArray())
        Builder->DeclareObjectArray(name, SanitizeIdentifier(typeText), symbol->GetScope(), symbol->GetArraySize());
    else
        Builder->DeclareObject(name, SanitizeIdentifier(typeText), symbol->GetScope(), valueText, dotted);
}

bool VDApplicationBuilder::ReadText(const std::vector<std::uint8_t>& stream, std::size_t& position)
{
    std::size_t at = position;
    std::int32_t length = 0;
    if (!ReadInt32(stream, at, length) || length < 0 || static_cast<std::size_t>(length) > stream.size() - at)
        return false;
    TextOperand.assign(stream.begin() + static_cast<std::ptrdiff_t>(at),
                       stream.begin() + static_cast<std::ptrdiff_t>(at) + length);
    position = at + static_cast<std::size_t>(length);
    return true;
}

bool VDApplicationBuilder::Damaged(TMosProcedure* procedure, std::size_t position, const std::string& reason)
{
    StreamDamaged = true;
    if (Messages)
        Messages->Add("The token stream of " + Unit->GetName() + "." + procedure->GetCaption() +
                      " is damaged at byte " + std::to_string(position) + ": " + reason);
    Builder->SetCurrentElementPeer(nullptr);
    return true;
}

// The element's text as the chart shows it.
std::string VDApplicationBuilder::Shown(const P_Token* token, TMosProcedure* procedure) const
{
    return TokenToDisplayText(token, procedure->GetLocals(), Unit->GetSymbols());
}

std::string VDApplicationBuilder::Shown(const P_AssignmentExpression* assignment, TMosProcedure* procedure) const
{
    return assignment ? Shown(assignment->GetTarget(), procedure) + " = " + Shown(assignment->GetValue(), procedure)
                      : std::string();
}

std::string VDApplicationBuilder::ShownCondition(const P_BooleanExpression* condition, TMosProcedure* procedure) const
{
    return TokenListToDisplayText(condition, procedure->GetLocals(), Unit->GetSymbols());
}

std::string VDApplicationBuilder::ShownCall(const P_ProcedureCall* call, TMosProcedure* procedure) const
{
    const TMosProcedure* called = Unit->FindProcedure(call->GetId());
    return (called ? called->GetCaption() : std::string(UnknownMethodText)) + " (" +
           Shown(call->GetArguments(), procedure) + ")";
}

// A value its place cannot take, kept by the Java text of the element or
// declaration just written: the unit stops there, since Java would refuse
// it or compute another value than the chart shows.
bool VDApplicationBuilder::ReportEmitRefusal(const std::string& what)
{
    const std::string reason = TakeEmitRefusal();
    if (reason.empty())
        return false;
    StreamDamaged = true;
    if (Messages)
        Messages->Add(what + " cannot be built: " + reason);
    return true;
}

bool VDApplicationBuilder::StopAtRefusal(TMosProcedure* procedure, const std::string& shown)
{
    return !ReportEmitRefusal("The element \"" + shown + "\" of " + Unit->GetName() + "." +
                              procedure->GetCaption());
}

bool VDApplicationBuilder::TranslateProcedure(TMosProcedure* procedure)
{
    const std::vector<std::uint8_t> stream = StreamBytes(procedure);
    if (stream[0] != opStart)
        return false;
    const TFlag& flags = procedure->GetFlags();
    const bool caseBranch = flags.Test(pfCaseBranch);
    if (caseBranch) {
        Builder->BeginCaseBody();
    } else {
        Builder->BeginMethodBody();
        const bool inherited = flags.Test(pfInherited);
        if (procedure->IsConstructor() && inherited)
            Builder->EmitInheritedCall(procedure, Unit);
        Builder->BeginTryBlock();
        for (const auto& [id, symbol] : procedure->GetLocals()->GetSymbolList()) {
            if (symbol->GetScope() == scLocal)
                DeclareSymbol(symbol, procedure);
        }
        if (!procedure->IsConstructor() && inherited)
            Builder->EmitInheritedCall(procedure, Unit);
    }
    if (procedure->GetName() == "Initialize" && Unit->GetFlags().Test(ufFormUnit))
        Builder->EmitFormInitialization(Unit);
    std::size_t position = 1;
    if (Interpret(procedure, stream, position)) {
        if (caseBranch)
            Builder->EndCaseBody();
        else
            Builder->EndMethodBody(procedure->GetResult() != nullptr);
    }
    return true;
}

// The walk from the position to the End opcode; false when the stream is
// damaged (reported), so that nothing pretends the method is whole.
bool VDApplicationBuilder::Interpret(TMosProcedure* procedure, const std::vector<std::uint8_t>& stream,
                                     std::size_t& position)
{
    TMosProcedurePeer* peer = PeerOf(procedure);
    std::unique_ptr<P_SwitchStatement> subject;
    bool firstCase = true;
    while (position < stream.size()) {
        if (stream[position] == opEnd)
            return true;
        VDFlowElementPeer* element = peer ? peer->FindByCodeOffset(static_cast<std::int32_t>(position)) : nullptr;
        Builder->SetCurrentElementPeer(element);
        const std::size_t opcodeAt = position;
        const std::uint8_t opcode = stream[position++];
        auto text = [&]() { return ReadText(stream, position); };
        // A text the grammar no longer accepts would leave a statement out
        // or its block unbalanced: nothing of the unit is written.
        auto unparsed = [&]() {
            return !Damaged(procedure, opcodeAt, "the text \"" + TextOperand + "\" does not parse");
        };
        switch (opcode) {
        case opPad:
        case opStart:
        case opNothing:
            break;
        case opDecision:
        case opWhile:
        case opEndRepeat: {
            if (!text())
                return !Damaged(procedure, opcodeAt, "a text runs past the end");
            const std::unique_ptr<P_BooleanExpression> tree = P_BooleanExpression::Parse(TextOperand);
            if (!tree)
                return unparsed();
            if (opcode == opDecision)
                Builder->BeginIf(tree.get(), procedure);
            else if (opcode == opWhile)
                Builder->BeginWhile(tree.get(), procedure);
            else
                Builder->EndRepeat(tree.get(), procedure);
            if (HasEmitRefusal())
                return StopAtRefusal(procedure, ShownCondition(tree.get(), procedure));
            break;
        }
        case opEndDecision:
            Builder->EndIf();
            break;
        case opNoDecision:
            Builder->BeginElse();
            break;
        case opEndNoDecision:
            Builder->EndElse();
            break;
        case opFor: {
            if (!text())
                return !Damaged(procedure, opcodeAt, "a text runs past the end");
            const auto tree = P_ForStatement::Parse(TextOperand);
            if (!tree)
                return unparsed();
            Builder->BeginFor(tree.get(), procedure);
            if (HasEmitRefusal())
                return StopAtRefusal(procedure, Shown(tree->GetInit(), procedure) + "; " +
                                                ShownCondition(tree->GetCondition(), procedure) + "; " +
                                                Shown(tree->GetStep(), procedure));
            break;
        }
        case opEndFor:
            Builder->EndFor();
            break;
        case opEndWhile:
            Builder->EndWhile();
            break;
        case opRepeat:
            Builder->BeginRepeat();
            break;
        case opFindMatch:
            if (!text())
                return !Damaged(procedure, opcodeAt, "a text runs past the end");
            subject = P_SwitchStatement::Parse(TextOperand);
            firstCase = true;
            if (!subject)
                return unparsed();
            Builder->BeginSwitch(subject.get(), procedure);
            break;
        case opCase: {
            std::int32_t caseId = 0;
            if (!text() || position >= stream.size() || (++position, !ReadInt32(stream, position, caseId)))
                return !Damaged(procedure, opcodeAt, "a case runs past the end");
            if (subject) {
                const auto value = P_SimpleExpression::Parse(TextOperand);
                if (!value)
                    return unparsed();
                Builder->BeginCase(value.get(), procedure, subject.get(), firstCase);
                if (HasEmitRefusal())
                    return StopAtRefusal(procedure, Shown(value.get(), procedure));
                firstCase = false;
            }
            TMosProcedure* body = Unit->FindProcedure(caseId);
            if (body && body != procedure && !Translating(body)) {
                Active.push_back(body);
                if (!TranslateProcedure(body))
                    Damaged(body, 0, "it does not begin with Start");
                Active.pop_back();
            }
            if (StreamDamaged)
                return false;
            Builder->SetCurrentElementPeer(element);
            if (subject)
                Builder->EndCase(subject.get(), procedure);
            break;
        }
        case opDefault:
            if (subject)
                Builder->BeginDefault(subject.get(), procedure);
            break;
        case opEndOfMatch:
            if (subject)
                Builder->EndSwitch(subject.get(), procedure);
            subject.reset();
            break;
        case opAssignment: {
            if (!text())
                return !Damaged(procedure, opcodeAt, "a text runs past the end");
            if (const auto tree = P_AssignmentStatement::Parse(TextOperand)) {
                Builder->EmitAssignment(tree.get(), procedure);
                if (HasEmitRefusal())
                    return StopAtRefusal(procedure, Shown(tree->GetAssignment(), procedure));
            } else if (!TextOperand.empty()) {
                return unparsed();
            }
            break;
        }
        case opCall: {
            if (!text())
                return !Damaged(procedure, opcodeAt, "a text runs past the end");
            if (const auto call = P_ProcedureCall::Parse(TextOperand)) {
                Builder->EmitProcedureCall(call.get(), procedure);
                if (HasEmitRefusal())
                    return StopAtRefusal(procedure, ShownCall(call.get(), procedure));
            } else if (const auto method = P_MethodCall::Parse(TextOperand)) {
                Builder->EmitMethodCall(method.get(), procedure);
                if (HasEmitRefusal())
                    return StopAtRefusal(procedure, Shown(method.get(), procedure));
            } else if (!TextOperand.empty()) {
                return unparsed();
            }
            break;
        }
        case opComment:
            if (!text() || position >= stream.size())
                return !Damaged(procedure, opcodeAt, "a comment runs past the end");
            ++position;
            Builder->AppendComment(TextOperand);
            break;
        case opEndCase:
            if (subject)
                Builder->EndCase(subject.get(), procedure);
            break;
        case opInlineCode:
            if (!text())
                return !Damaged(procedure, opcodeAt, "a text runs past the end");
            Builder->EmitInlineCode(TextOperand);
            break;
        default:
            return !Damaged(procedure, opcodeAt, "unknown opcode " + std::to_string(opcode));
        }
        Builder->SetCurrentElementPeer(nullptr);
    }
    return !Damaged(procedure, position, "the stream has no End");
}

bool VDApplicationBuilder::Translating(const TMosProcedure* procedure) const
{
    return std::find(Active.begin(), Active.end(), procedure) != Active.end();
}

// ------------------------------------------------------------ installation

void InstallJavaGeneration()
{
    // Called for several units at once: each gets a builder of its own with
    // the caller's settings.
    SetBuildUnitCall([](VDApplicationBuilder* settings, TMosUnit* unit, int kind, TStrings* log) {
        VDApplicationBuilder own(settings);
        own.SetMessages(log);
        return own.BuildUnit(unit, kind);
    });
}

void RemoveJavaGeneration() { SetBuildUnitCall({}); }

// ------------------------------------------------------------ token streams

void GenerateAllTokenStreams(TMosApplication* project, TfrmBuildApp* progress, TStrings* log)
{
    TChartList list;
    CollectProjectCharts(project, list);
    RegenerateTokenStreams(list, progress, log);
}

void CollectProjectCharts(TMosApplication* project, TChartList& list)
{
    const std::unique_ptr<TStringList> names = project->GetUnitNames();
    for (int i = 0; i < names->GetCount(); ++i) {
        if (TMosUnit* unit = project->FindUnit(names->Get(i)))
            CollectUnitCharts(unit, list);
    }
}

void CollectUnitCharts(TMosUnit* unit, TChartList& list)
{
    for (TMosProcedure* procedure : unit->GetProcedures())
        CollectProcedureChart(procedure, list);
}

void CollectProcedureChart(TMosProcedure* procedure, TChartList& list)
{
    TMosProcedurePeerBase* peer = procedure->GetPeer();
    if (peer && peer->GetChartModel() && peer->IsChartModified())
        list.push_back(procedure);
}

void RegenerateTokenStreams(const TChartList& list, TfrmBuildApp* progress, TStrings* log)
{
    QProgressBar* bar = progress ? progress->Tokenise : nullptr;
    const int maximum = list.empty() ? 1 : static_cast<int>(list.size());
    if (bar)
        bar->setMaximum(maximum);
    // A unit's charts are compiled together, in their order: a case's chart
    // is compiled by its owner's chart when it changed. Units go side by side.
    const std::vector<std::size_t> firsts = UnitGroups(list);
    int done = 0;
    TOrderedWork work;
    work.Work = [&](std::size_t group) {
        for (std::size_t i = firsts[group]; i < firsts[group + 1]; ++i)
            list[i]->GetPeer()->CompileByteCode();
    };
    work.Done = [&](std::size_t group) {
        for (std::size_t i = firsts[group]; i < firsts[group + 1]; ++i) {
            if (log)
                log->Add("Generating Token Stream: " + list[i]->GetUnit()->GetName() + "." + list[i]->GetCaption());
            ++done;
        }
        if (bar)
            bar->setValue(done);
        ProcessMessagesWithoutInput();
    };
    RunInOrder(firsts.size() - 1, work);
    if (bar)
        bar->setValue(maximum);
    ProcessMessagesWithoutInput();
}
