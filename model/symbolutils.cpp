#include "model/symbolutils.h"

#include "model/classlookup.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "platform/ui/dialogs.h"

namespace {

const char* const JavaLangString = "java.lang.String";
const char* const JavaLangObject = "java.lang.Object";

// Strings count as the class java.lang.String.
TMosType AsClassType(int typeCode, const std::string& className, bool isArray)
{
    if (typeCode == tcString)
        return TMosType(tcClass, JavaLangString, isArray);
    return TMosType(static_cast<std::uint8_t>(typeCode), className, isArray);
}

bool Widens(int wanted, int given)
{
    switch (wanted) {
    case tcShort:
        return given == tcByte;
    case tcInteger:
        return given == tcByte || given == tcShort;
    case tcFloat:
        return given == tcByte || given == tcShort || given == tcInteger;
    default:
        return false;
    }
}

bool ClassFits(const TSymbol* symbol, const std::string& symbolClass, const std::string& wanted)
{
    if (symbol->GetName() == "null" || symbolClass == JavaLangObject || symbolClass == wanted)
        return true;
    TClassLookup* lookup = GetClassLookup();
    TClassInfo* info = lookup ? lookup->FindClass(symbolClass) : nullptr;
    if (!info)
        return false;
    if (lookup->IsInterface(wanted))
        return lookup->Implements(wanted, info);
    TClassView view;
    return lookup->DescribeClass(info, view) && IsInNameList(view.AncestorList, wanted);
}

std::vector<TSymbol*> Select(const TSymbolTable* table, const std::function<bool(const TSymbol*)>& take)
{
    std::vector<TSymbol*> selected;
    for (const auto& [id, symbol] : table->GetSymbolList()) {
        if (take(symbol))
            selected.push_back(symbol);
    }
    return selected;
}

} // namespace

std::string JavaSourceTypeName(int typeCode, const std::string& className)
{
    static const char* const names[] = {"boolean", "byte", "char", "short", "int", "float", "java.lang.String"};
    if (typeCode >= tcBoolean && typeCode <= tcString)
        return names[typeCode];
    if (typeCode == tcClass)
        return SanitizeIdentifier(className);
    return "???";
}

std::string JavaSourceTypeText(int typeCode, const std::string& className, bool isArray)
{
    return JavaSourceTypeName(typeCode, className) + (isArray ? "[]" : "");
}

std::string JavaSourceTypeOfSymbol(const TSymbol* symbol)
{
    const TMosType type = symbol->GetType();
    return JavaSourceTypeText(type.TypeCode, type.ClassName, type.IsArray);
}

TMosType GetSymbolMosType(const TSymbol* symbol)
{
    return AsClassType(symbol->GetTypeCode(), symbol->GetTypeName(), symbol->IsArray());
}

std::string JvmTypeCode(int typeCode, const std::string& className)
{
    static const char* const codes[] = {"Z", "B", "C", "S", "I", "F"};
    if (typeCode >= tcBoolean && typeCode <= tcFloat)
        return codes[typeCode];
    std::string name = JavaSourceTypeName(typeCode, className);
    for (char& c : name) {
        if (c == '.')
            c = '/';
    }
    return "L" + name + ";";
}

std::string JvmTypeDescriptorOfType(int typeCode, const std::string& className, bool isArray)
{
    return (isArray ? "[" : "") + JvmTypeCode(typeCode, className);
}

std::string JvmTypeDescriptor(const TSymbol* symbol)
{
    if (!symbol)
        return "V";
    const TMosType type = symbol->GetType();
    return JvmTypeDescriptorOfType(type.TypeCode, type.ClassName, type.IsArray);
}

std::string JvmMethodDescriptor(const TMosProcedure* procedure)
{
    std::string descriptor = "(";
    for (const auto& [id, symbol] : procedure->GetLocals()->GetSymbolList()) {
        if (symbol->GetScope() == scParameter)
            descriptor += JvmTypeDescriptor(symbol);
    }
    return descriptor + ")" + JvmTypeDescriptor(procedure->GetResult());
}

std::string JvmMethodName(const TMosProcedure* procedure)
{
    const TMosUnit* unit = procedure->GetUnit();
    if (unit && procedure->GetName() == unit->GetName())
        return "<init>";
    return SanitizeIdentifier(procedure->GetName());
}

std::string JvmClassName(const TMosProcedure* procedure)
{
    const TMosUnit* unit = procedure->GetUnit();
    return SanitizeIdentifier(unit ? unit->GetName() : std::string());
}

std::string ParameterTypesText(const symbol_list& symbols)
{
    std::string text;
    for (const auto& [id, symbol] : symbols) {
        if (symbol->GetScope() != scParameter)
            continue;
        if (!text.empty())
            text += " ";
        text += symbol->GetTypeText();
    }
    return text;
}

std::vector<TSymbol*> GetAssignableSymbols(const TSymbolTable* table)
{
    return Select(table, [](const TSymbol* s) { return s->IsAssignable(); });
}

std::vector<TSymbol*> FindSymbolsOfType(const TSymbolTable* table, int typeCode, const std::string& className,
                                        bool isArray)
{
    return Select(table, [&](const TSymbol* s) { return IsSymbolOfType(s, typeCode, className, isArray); });
}

std::unique_ptr<TSymbolTable> FilterAssignable(const TSymbolTable* table, int typeCode, const std::string& className,
                                               bool isArray)
{
    return TSymbolTable::MakeView(
        *table, [&](const TSymbol& s) { return IsAssignmentCompatible(&s, typeCode, className, isArray); });
}

std::vector<TMethodInfo*> GetCallableMethods(const TSymbol* symbol)
{
    std::vector<TMethodInfo*> methods;
    const TMosType type = GetSymbolMosType(symbol);
    TClassLookup* lookup = GetClassLookup();
    if (type.TypeCode != tcClass || symbol->GetName() == "null" || !lookup)
        return methods;
    TClassInfo* info = lookup->FindClass(type.ClassName);
    TClassView view;
    if (!info || !lookup->DescribeClass(info, view))
        return methods;
    for (const TClassMethodView& method : view.Methods) {
        if (!method.Flags.Test(pfConstructor))
            methods.push_back(method.Method);
    }
    return methods;
}

bool HasCallableMethods(const TSymbol* symbol) { return !GetCallableMethods(symbol).empty(); }

bool IsSymbolOfType(const TSymbol* symbol, int typeCode, const std::string& className, bool isArray)
{
    if (!symbol->IsAssignable())
        return false;
    if (isArray && typeCode == tcArray)
        return symbol->IsArray();
    if (symbol->IsArray() != isArray)
        return false;
    if (typeCode == tcClass)
        return symbol->GetTypeCode() == tcClass && symbol->GetTypeName() == className;
    return symbol->GetTypeCode() == typeCode;
}

bool IsAssignmentCompatible(const TSymbol* symbol, int typeCode, const std::string& className, bool isArray)
{
    if (isArray && !symbol->IsArray())
        return symbol->GetName() == "null";
    const TMosType wanted = AsClassType(typeCode, className, isArray);
    const TMosType given = GetSymbolMosType(symbol);
    if (wanted.TypeCode == tcClass)
        return given.TypeCode == tcClass && ClassFits(symbol, given.ClassName, wanted.ClassName);
    return given.TypeCode == wanted.TypeCode || Widens(wanted.TypeCode, given.TypeCode);
}

bool NeedsObjectCast(const TSymbol* symbol, int typeCode, const std::string& className)
{
    const bool wantsClass = (typeCode == tcClass && className != JavaLangObject) || typeCode == tcString;
    return wantsClass && symbol->GetTypeCode() == tcClass && symbol->GetTypeName() == JavaLangObject &&
           symbol->GetName() != "null";
}

bool IsInNameList(const std::string& list, const std::string& name)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string entry = list.substr(start, comma - start);
        if (!entry.empty() && entry == name)
            return true;
        start = comma + 1;
    }
    return false;
}

bool AddSymbolChecked(TSymbolTable* table, std::unique_ptr<TSymbol> symbol)
{
    if (table->AddSymbol(symbol))
        return true;
    ShowError("Duplicate variable names are not allowed");
    return false;
}
