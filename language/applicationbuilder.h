#pragma once
// VDApplicationBuilder: one unit of the program model into its Java source
// file. It gives the unit a fresh Java builder as its peer, loads the code
// template, declares the members, writes every procedure's header and
// interprets its compiled token stream into the builder's operations; the
// builder then writes the file and keeps which Java line belongs to which
// flowchart element. Also the build's first stage, which brings the token
// streams of changed charts up to date, and the installation of the
// generator behind the project's GenerateJava.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class P_SwitchStatement;
class P_Token;
class P_BooleanExpression;
class P_ProcedureCall;
class P_AssignmentExpression;
class TMosApplication;
class TMosProcedure;
class TMosUnit;
class TStrings;
class TSymbol;
class TfrmBuildApp;
class VDJavaBuilder;

// Opcodes of the token stream: each is followed by its text (a 32-bit
// length and the bytes) where it has one.
enum : std::uint8_t {
    opPad = 0,
    opStart = 1,
    opEnd = 2,
    opDecision = 3,
    opEndDecision = 4,
    opNoDecision = 5,
    opEndNoDecision = 6,
    opNothing = 7,
    opFor = 8,
    opEndFor = 9,
    opWhile = 10,
    opEndWhile = 11,
    opRepeat = 12,
    opEndRepeat = 13,
    opFindMatch = 14,
    opCase = 15,
    opDefault = 16,
    opEndOfMatch = 17,
    opAssignment = 18,
    opCall = 19,
    opComment = 20,
    opEndCase = 21,
    opInlineCode = 22,
};

class VDApplicationBuilder {
public:
    // Makes sure the classes-folder setting exists.
    VDApplicationBuilder();
    // A builder for one more unit with the settings (output folder) of
    // another; without one, as the plain constructor.
    explicit VDApplicationBuilder(const VDApplicationBuilder* settings);
    ~VDApplicationBuilder();
    VDApplicationBuilder(const VDApplicationBuilder&) = delete;
    VDApplicationBuilder& operator=(const VDApplicationBuilder&) = delete;

    // Where the messages of a build go (the Messages page); may be null.
    void SetMessages(TStrings* messages) { Messages = messages; }
    // The folder the sources go to, with its delimiter; empty (the default)
    // is the current folder.
    void SetOutputFolder(const std::string& folder) { OutputFolder = folder; }

    // The unit's Java file from its code template: kind 1 for window and
    // console applications, 2 for applets. False, with the reason on the
    // messages, when a token stream is damaged (that unit's file is then not
    // written) or the file could not be written; a missing template raises.
    bool BuildUnit(TMosUnit* unit, int codeTemplateKind);
    // False, with nothing emitted, when the stream does not begin with Start
    // (the build then reports the stream as damaged).
    bool TranslateProcedure(TMosProcedure* procedure);
    // One text operand at the position into TextOperand; false, with the
    // position unchanged, when the stream ends inside it.
    bool ReadText(const std::vector<std::uint8_t>& stream, std::size_t& position);

    VDJavaBuilder* GetBuilder() const { return Builder; }
    const std::string& GetTextOperand() const { return TextOperand; }

private:
    static void EnsureClassPath();
    void CreateBuilder(int kind, bool mainUnit);
    void DeclareSymbol(TSymbol* symbol, TMosProcedure* procedure);
    void DeclareProcedure(TMosProcedure* procedure);
    bool Interpret(TMosProcedure* procedure, const std::vector<std::uint8_t>& stream, std::size_t& position);
    bool Damaged(TMosProcedure* procedure, std::size_t position, const std::string& reason);
    // Reports the pending refusal of a value against what; true when there
    // was one.
    bool ReportEmitRefusal(const std::string& what);
    // Reports the refusal at the element; false, which stops the walk.
    bool StopAtRefusal(TMosProcedure* procedure, const std::string& shown);
    std::string Shown(const P_Token* token, TMosProcedure* procedure) const;
    std::string Shown(const P_AssignmentExpression* assignment, TMosProcedure* procedure) const;
    std::string ShownCondition(const P_BooleanExpression* condition, TMosProcedure* procedure) const;
    std::string ShownCall(const P_ProcedureCall* call, TMosProcedure* procedure) const;
    bool Translating(const TMosProcedure* procedure) const;

    TMosUnit* Unit = nullptr;
    VDJavaBuilder* Builder = nullptr;
    std::string TextOperand;
    TStrings* Messages = nullptr;
    std::string OutputFolder;
    bool StreamDamaged = false;
    // The case branches being translated, innermost last.
    std::vector<const TMosProcedure*> Active;
};

// Installs the generator as the project's BuildUnit call (start-up), and
// removes it (shut-down).
void InstallJavaGeneration();
void RemoveJavaGeneration();

// The build's first stage: every chart changed since its stream was last
// compiled, collected first, then compiled: a unit's charts one after the
// other, units side by side; the log and progress follow the list's order.
// Charts are listed by their procedures, whose peers hold and compile them.
using TChartList = std::vector<TMosProcedure*>;
void GenerateAllTokenStreams(TMosApplication* project, TfrmBuildApp* progress, TStrings* log);
void CollectProjectCharts(TMosApplication* project, TChartList& list);
void CollectUnitCharts(TMosUnit* unit, TChartList& list);
void CollectProcedureChart(TMosProcedure* procedure, TChartList& list);
void RegenerateTokenStreams(const TChartList& list, TfrmBuildApp* progress, TStrings* log);
