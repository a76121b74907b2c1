#pragma once
// VDJavaBuilder: the Java half of the unit builder. Each emission operation
// adds the Java lines of one declaration, method header or statement at the
// template marker that fits or at the insertion point, and marks the lines
// that may carry a breakpoint of the element being translated.
#include "language/unitbuilder.h"

class TStrings;

class VDJavaBuilder : public VDUnitBuilder {
public:
    // Becomes the unit's peer only when the caller gives it to the unit.
    explicit VDJavaBuilder(TMosUnit* unit) : VDUnitBuilder(unit) {}

    // Where messages of the build go (the Messages page); may be null.
    void SetMessages(TStrings* messages) { Messages = messages; }

    void SetSuperClass(const std::string& className) override;
    void BeginMethodBody() override { AddLine("{", false); }
    void BeginCaseBody() override {}
    void EmitInheritedCall(TMosProcedure* procedure, TMosUnit* unit) override;
    void SpareOperation() override {}
    void EmitFormInitialization(TMosUnit* unit) override;
    void EndMethodBody(bool hasResult) override;
    void EndCaseBody() override {}
    void EmitReturn() override { AddLine("return(Result);", true); }
    void BeginIf(const P_BooleanExpression* condition, TMosProcedure* procedure) override;
    void EndIf() override { AddLine("} // End If", false); }
    void BeginElse() override;
    void EndElse() override { AddLine("} // End Else", false); }
    void BeginWhile(const P_BooleanExpression* condition, TMosProcedure* procedure) override;
    void EndWhile() override { AddLine("} // End While", false); }
    void BeginRepeat() override { AddLine("do {", false); }
    void EndRepeat(const P_BooleanExpression* condition, TMosProcedure* procedure) override;
    void BeginFor(const P_ForStatement* statement, TMosProcedure* procedure) override;
    void EndFor() override { AddLine("} // End For", false); }
    void BeginSwitch(const P_SwitchStatement* subject, TMosProcedure* procedure) override;
    void BeginCase(const P_SimpleExpression* value, TMosProcedure* procedure, const P_SwitchStatement* subject,
                   bool firstCase) override;
    void BeginDefault(const P_SwitchStatement* subject, TMosProcedure* procedure) override;
    void EndCase(const P_SwitchStatement* subject, TMosProcedure* procedure) override;
    void EndSwitch(const P_SwitchStatement* subject, TMosProcedure* procedure) override;
    void EmitAssignment(const P_AssignmentStatement* statement, TMosProcedure* procedure) override;
    void EmitProcedureCall(const P_ProcedureCall* call, TMosProcedure* procedure) override;
    void EmitMethodCall(const P_MethodCall* call, TMosProcedure* procedure) override;
    void AppendComment(const std::string& text) override { AppendToPreviousLine("// " + text); }
    void EmitInlineCode(const std::string& pageId) override;
    void EmitMethodHeader(const std::string& name, const std::string& parameters, std::uint8_t access,
                          const std::string& resultType, bool constructor, bool isStatic) override;
    void DeclareVariable(const std::string& name, const std::string& type, std::uint8_t scope,
                         const TMemoryStream* initialValue) override;
    void DeclareArray(const std::string& name, const std::string& type, std::uint8_t scope,
                      std::int32_t size) override;
    void DeclareObject(const std::string& name, const std::string& type, std::uint8_t scope,
                       const std::string& value, bool dotted) override;
    void DeclareObjectArray(const std::string& name, const std::string& type, std::uint8_t scope,
                            std::int32_t size) override;
    std::string GetJavaTypeName(std::uint8_t typeCode, const std::string& className) override;
    void BeginTryBlock() override;

    static int TypeCodeOfJavaName(const std::string& typeText);

    // The helpers that the emitted conditions call, declared once among the
    // private methods; none when no condition needs one.
    void EmitHelpers();

private:
    void NoteHelpers(const P_BooleanExpression* condition, TMosProcedure* procedure);

    // The prefix of a declaration's scope, the insertion point placed when
    // the scope has a marker (constants only for variables).
    std::string PlaceDeclaration(std::uint8_t scope, bool variable);
    void AddDeclaration(const std::string& name, const std::string& line);
    TMosUnit* GetBuiltUnit() const { return GetUnit(); }

    TStrings* Messages = nullptr;
    bool NeedsTextOrder = false;
};

// The Messages line of a form unit that has no designer (or none answers).
extern const char* const SWindowDesignerNotAvailable;
