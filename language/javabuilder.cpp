#include "language/javabuilder.h"

#include <string_view>

#include "language/javaemit.h"
#include "language/pstatement.h"
#include "model/formcachebase.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/projectseams.h"
#include "model/symbol.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"

const char* const SWindowDesignerNotAvailable = "No window designer holds this form: no form initialisation for ";

namespace {

// Whether a line of inline Java holds code: something besides blanks,
// braces, semicolons and comments. inComment carries an open block comment
// from line to line.
bool HoldsCode(const std::string& line, bool& inComment)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool opens = line.compare(i, 2, "/*") == 0;
        if (inComment) {
            if (line.compare(i, 2, "*/") == 0) {
                inComment = false;
                ++i;
            }
        } else if (line.compare(i, 2, "//") == 0) {
            return false;
        } else if (opens) {
            inComment = true;
            ++i;
        } else if (std::string_view(" \t\r{};").find(line[i]) == std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

void VDJavaBuilder::SetSuperClass(const std::string& className)
{
    if (!className.empty())
        ExtendsText = "extends " + className;
}

void VDJavaBuilder::EmitInheritedCall(TMosProcedure* procedure, TMosUnit*)
{
    std::string text = procedure->GetResult() ? "Result = " : "";
    text += "super";
    text += procedure->IsConstructor() ? "(" : "." + procedure->GetName() + "(";
    bool first = true;
    for (const auto& [id, symbol] : procedure->GetLocals()->GetSymbolList()) {
        if (symbol->GetScope() != scParameter)
            continue;
        if (!first)
            text += ",";
        text += symbol->GetName();
        first = false;
    }
    AddLine(text + ");", false);
}

void VDJavaBuilder::EmitFormInitialization(TMosUnit* unit)
{
    TMosApplication* project = unit->GetProject();
    VDFormCacheBase* cache = project ? project->GetFormCache() : nullptr;
    CPanelcraft* designer = cache ? cache->GetDesigner(unit) : nullptr;
    TFormDesignerService* service = GetFormDesignerService();
    TStringList lines;
    if (!designer || !service || !service->GetInitCode(designer, unit->GetName(), &lines)) {
        if (Messages)
            Messages->Add(SWindowDesignerNotAvailable + unit->GetName());
        return;
    }
    for (int i = 0; i < lines.GetCount(); ++i)
        AddLine(lines.Get(i), true);
}

void VDJavaBuilder::EndMethodBody(bool hasResult)
{
    for (int i = 0; i < 4; ++i)
        NextLine();
    if (hasResult)
        EmitReturn();
    AddLine("}", false);
}

void VDJavaBuilder::NoteHelpers(const P_BooleanExpression* condition, TMosProcedure* procedure)
{
    if (!NeedsTextOrder)
        NeedsTextOrder = UsesTextOrderHelper(condition, procedure, GetBuiltUnit());
}

void VDJavaBuilder::EmitHelpers()
{
    if (!NeedsTextOrder)
        return;
    SeekLine(PrivateMethodMarker);
    if (AtEnd())
        return;
    // The helper belongs to no flowchart element.
    VDFlowElementPeer* element = GetCurrentElementPeer();
    SetCurrentElementPeer(nullptr);
    for (const std::string& line : TextOrderHelperLines())
        AddLine(line, false);
    SetCurrentElementPeer(element);
}

void VDJavaBuilder::BeginIf(const P_BooleanExpression* condition, TMosProcedure* procedure)
{
    NoteHelpers(condition, procedure);
    // The decision stops here, before its condition is evaluated.
    AddLine("if(" + BooleanExpressionToJava(condition, procedure, GetBuiltUnit()) + ")", true);
    AddLine("{", false);
}

void VDJavaBuilder::BeginElse()
{
    AddLine("else", true);
    AddLine("{", false);
}

void VDJavaBuilder::BeginWhile(const P_BooleanExpression* condition, TMosProcedure* procedure)
{
    NoteHelpers(condition, procedure);
    AddLine("while(" + BooleanExpressionToJava(condition, procedure, GetBuiltUnit()) + ")", true);
    AddLine("{", false);
}

void VDJavaBuilder::EndRepeat(const P_BooleanExpression* condition, TMosProcedure* procedure)
{
    NoteHelpers(condition, procedure);
    AddLine("}while(!(" + BooleanExpressionToJava(condition, procedure, GetBuiltUnit()) + ")); // End Repeat Until",
            true);
}

void VDJavaBuilder::BeginFor(const P_ForStatement* statement, TMosProcedure* procedure)
{
    if (statement)
        NoteHelpers(statement->GetCondition(), procedure);
    AddLine(ForStatementToJava(statement, procedure, GetBuiltUnit()), true);
    AddLine("{", false);
}

void VDJavaBuilder::BeginSwitch(const P_SwitchStatement* subject, TMosProcedure* procedure)
{
    const std::string header = SwitchHeaderToJava(subject, procedure, GetBuiltUnit());
    if (!header.empty())
        AddLine(header, true);
}

void VDJavaBuilder::BeginCase(const P_SimpleExpression* value, TMosProcedure* procedure,
                              const P_SwitchStatement* subject, bool firstCase)
{
    AddLine(CaseLabelToJava(value, procedure, GetBuiltUnit(), firstCase, subject), false);
}

void VDJavaBuilder::BeginDefault(const P_SwitchStatement* subject, TMosProcedure* procedure)
{
    AddLine(IsJavaSwitch(subject, procedure, GetBuiltUnit()) ? "default: " : "else { ", true);
    AddLine(" ", false);
}

void VDJavaBuilder::EndCase(const P_SwitchStatement* subject, TMosProcedure* procedure)
{
    if (!IsJavaSwitch(subject, procedure, GetBuiltUnit())) {
        AddLine(" } // End Find Match For", false);
        return;
    }
    AddLine("break;", false);
    AddLine(" } // End Case", false);
}

void VDJavaBuilder::EndSwitch(const P_SwitchStatement* subject, TMosProcedure* procedure)
{
    if (IsJavaSwitch(subject, procedure, GetBuiltUnit()))
        AddLine(" } // End Switch ", false);
}

void VDJavaBuilder::EmitAssignment(const P_AssignmentStatement* statement, TMosProcedure* procedure)
{
    AddLine(AssignmentStatementToJava(statement, procedure, GetBuiltUnit()), true);
}

void VDJavaBuilder::EmitProcedureCall(const P_ProcedureCall* call, TMosProcedure* procedure)
{
    AddLine(ProcedureCallToJava(call, procedure, GetBuiltUnit()) + ";", true);
}

void VDJavaBuilder::EmitMethodCall(const P_MethodCall* call, TMosProcedure* procedure)
{
    AddLine(MethodCallToJava(call, procedure, GetBuiltUnit()) + ";", true);
}

void VDJavaBuilder::EmitInlineCode(const std::string& pageId)
{
    AddLine("", false);
    std::int32_t id = 0;
    try {
        std::size_t used = 0;
        id = std::stoi(pageId, &used);
        if (used != pageId.size())
            return;
    } catch (const std::exception&) {
        return;
    }
    TStrings* lines = GetBuiltUnit()->GetInlineCodeLines(id);
    if (!lines)
        return;
    // The element's line, where its breakpoint stops, is its first line of code.
    bool placed = false;
    bool inComment = false;
    for (int i = 0; i < lines->GetCount(); ++i) {
        const std::string line = lines->Get(i);
        const bool first = HoldsCode(line, inComment) && !placed;
        placed = placed || first;
        AddLine(line, first);
    }
    AddLine("// end of programmer inserted inline code.", false);
    AddLine("", false);
}

void VDJavaBuilder::EmitMethodHeader(const std::string& name, const std::string& parameters, std::uint8_t access,
                                     const std::string& resultType, bool constructor, bool isStatic)
{
    std::string text;
    switch (access) {
    case scPublic:
        text = "public ";
        SeekLine(PublicMethodMarker);
        break;
    case scPrivate:
        text = "private ";
        SeekLine(PrivateMethodMarker);
        break;
    case scConstant:
        text = "public static final ";
        break;
    default:
        break;
    }
    if (isStatic)
        text += "static ";
    if (!resultType.empty())
        text += resultType + " ";
    else if (!constructor)
        text += "void ";
    text += name + "(" + parameters + ")";
    if (!AtEnd())
        AddLine(text, false);
}

std::string VDJavaBuilder::PlaceDeclaration(std::uint8_t scope, bool variable)
{
    switch (scope) {
    case scPublic:
        SeekLine(PublicMemberMarker);
        return "public ";
    case scPrivate:
        SeekLine(PrivateMemberMarker);
        return "private ";
    case scConstant:
        if (variable)
            SeekLine(PublicMemberMarker);
        return "public static final ";
    default:
        return {};
    }
}

void VDJavaBuilder::AddDeclaration(const std::string& name, const std::string& line)
{
    if (AtEnd())
        return;
    if (name != "Result") {
        AddLine(line, false);
        return;
    }
    // The result variable stands above "try {" so that "return(Result);" sees it.
    PreviousLine();
    AddLine(line, false);
    NextLine();
}

void VDJavaBuilder::DeclareVariable(const std::string& name, const std::string& type, std::uint8_t scope,
                                    const TMemoryStream* initialValue)
{
    std::string line = PlaceDeclaration(scope, true) + type + " " + name;
    const int code = TypeCodeOfJavaName(type);
    if (code < 7) {
        line += " = ";
        switch (code) {
        case tcBoolean: {
            const std::vector<std::uint8_t>* bytes = initialValue ? &initialValue->Bytes() : nullptr;
            line += bytes && !bytes->empty() ? std::string(bytes->begin(), bytes->end()) : "false";
            break;
        }
        case tcFloat:
            line += "0.0f";
            break;
        case tcString:
            line += "\"\"";
            break;
        default:
            line += "0";
            break;
        }
    }
    AddDeclaration(name, line + ";");
}

void VDJavaBuilder::DeclareArray(const std::string& name, const std::string& type, std::uint8_t scope,
                                 std::int32_t size)
{
    std::string line = PlaceDeclaration(scope, false) + type + " " + name + "[]";
    line += size <= 0 ? " = null" : " = new " + type + "[" + std::to_string(size) + "]";
    AddDeclaration(name, line + ";");
}

void VDJavaBuilder::DeclareObject(const std::string& name, const std::string& type, std::uint8_t scope,
                                  const std::string& value, bool dotted)
{
    std::string line = PlaceDeclaration(scope, false) + type + " " + name;
    if (value.empty())
        line += " = null";
    else
        line += (dotted ? " = " : " = new ") + value;
    AddDeclaration(name, line + ";");
}

void VDJavaBuilder::DeclareObjectArray(const std::string& name, const std::string& type, std::uint8_t scope,
                                       std::int32_t size)
{
    std::string line = PlaceDeclaration(scope, false) + type + " " + name + "[]";
    if (size > 0)
        line += " = new " + type + "[" + std::to_string(size) + "]";
    AddDeclaration(name, line + ";");
}

std::string VDJavaBuilder::GetJavaTypeName(std::uint8_t typeCode, const std::string& className)
{
    switch (typeCode) {
    case tcBoolean:
        return "boolean";
    case tcByte:
        return "byte";
    case tcCharacter:
        return "char";
    case tcShort:
        return "short";
    case tcInteger:
        return "int";
    case tcFloat:
        return "float";
    case tcString:
        return "String";
    case tcClass:
        return className;
    default:
        return "UNKNOWN";
    }
}

void VDJavaBuilder::BeginTryBlock()
{
    for (const char* line :
         {"try {", "}catch(Exception ex){", "// TODO: custom exception handler ", "ex.printStackTrace();", "}"})
        AddLine(line, false);
    for (int i = 0; i < 4; ++i)
        PreviousLine();
}

int VDJavaBuilder::TypeCodeOfJavaName(const std::string& typeText)
{
    if (typeText == "int" || typeText == "long")
        return tcInteger;
    if (typeText == "float" || typeText == "double")
        return tcFloat;
    if (typeText == "boolean")
        return tcBoolean;
    if (typeText == "byte")
        return tcByte;
    if (typeText == "char")
        return tcCharacter;
    if (typeText == "short")
        return tcShort;
    if (typeText == "java.lang.String" || typeText == "String")
        return tcString;
    return tcNone;
}
