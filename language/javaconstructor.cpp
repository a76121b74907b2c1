#include "language/javaconstructor.h"

#include "language/displaytext.h"
#include "language/exprshape.h"
#include "language/javaliteral.h"
#include "language/javaplace.h"
#include "language/javatypes.h"
#include "language/ptoken.h"
#include "model/classinfo.h"
#include "model/mainaccessors.h"
#include "model/symbol.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// How an argument reaches a parameter, as Java chooses among constructors:
// by its own conversions without boxing, then with boxing, and then by the
// conversions the build writes for what the chart means (a number into
// the range of its parameter, a cast among the chart's numbers, a boxed
// number's primitive, then a text). Beyond them an argument does not
// reach: a number out of its parameter's range nearly, anything else not.
enum TReach : int { ReachStrict, ReachBoxing, ReachNumber, ReachText, ReachOutOfRange, ReachNone };

TReach NumberReach(const P_Constant* number, const std::string& wanted)
{
    const std::string& text = number->GetText();
    const std::string own = NumberJavaType(text);
    if (IsJavaPrimitive(wanted) && wanted != "boolean" && Widens(own, wanted))
        return ReachStrict;
    if (IsReferenceType(wanted) && ReferenceIsA(BoxOf(own), wanted))
        return ReachBoxing;
    if (wanted == JavaStringType)
        return ReachText;
    const std::string primitive = UnboxedType(wanted);
    TNumberRange range;
    if (!JavaTypeRange(primitive, range))
        return ReachNone;
    if (NumberRangeRefusal(text, range).empty())
        return ReachNumber;
    return range.Whole && !IsWholeNumber(text) ? ReachNone : ReachOutOfRange;
}

TReach ValueReach(const std::string& given, const std::string& wanted)
{
    if (given == wanted)
        return ReachStrict;
    if (IsJavaPrimitive(given) && IsJavaPrimitive(wanted)) {
        if (given == "boolean" || wanted == "boolean")
            return ReachNone;
        return Widens(given, wanted) ? ReachStrict : ChartNarrows(given, wanted) ? ReachNumber : ReachNone;
    }
    if (IsJavaPrimitive(given)) {
        if (ReferenceIsA(BoxOf(given), wanted))
            return ReachBoxing;
        const std::string box = BoxedType(wanted);
        if (!box.empty() && given != "boolean" && Widens(given, box))
            return ReachNumber;
        return wanted == JavaStringType ? ReachText : ReachNone;
    }
    if (IsJavaPrimitive(wanted)) {
        const std::string value = UnboxedType(given);
        return value != given && value != "boolean" && Widens(value, wanted) ? ReachBoxing : ReachNone;
    }
    if (ReferenceIsA(given, wanted))
        return ReachStrict;
    // A class the registry does not describe may still be one: javac knows.
    return !IsArrayType(given) && !FindRegisteredClass(given) ? ReachText : ReachNone;
}

TReach ArgumentReach(const P_SimpleExpression* argument, const TSymbol* parameter, TMosProcedure* procedure,
                     TMosUnit* unit)
{
    const std::string wanted = SymbolJavaType(parameter);
    if (wanted.empty())
        return ReachStrict;
    if (const P_Constant* number = LoneNumber(argument))
        return NumberReach(number, wanted);
    // A value of no known type is left to javac, where nothing else fits.
    const std::string given = ExpressionJavaType(argument, procedure, unit);
    return given.empty() ? ReachText : ValueReach(given, wanted);
}

struct TConstructorFit {
    const TMethodInfo* Method = nullptr;
    std::vector<std::string> Types; // of its parameters
    TReach Reach = ReachStrict;      // of its farthest argument
    int Missed = 0;                  // arguments that do not reach
    int OutOfRange = 0;
};

// Whether the constructor is at least as specific as the other: each of
// its parameter types a subtype of the other's.
bool AtLeastAsSpecific(const TConstructorFit& one, const TConstructorFit& other)
{
    for (std::size_t k = 0; k < one.Types.size(); ++k)
        if (!IsSubtype(one.Types[k], other.Types[k]))
            return false;
    return true;
}

std::string ParameterTypesText(const TConstructorFit& fit)
{
    std::string text = "(";
    for (const std::string& type : fit.Types)
        text += (text.size() > 1 ? ", " : "") + type;
    return text + ")";
}

// The one of the fits more specific than every other; several alike that
// Java itself would choose between are refused, as javac refuses them,
// else the first is taken.
const TMethodInfo* MostSpecific(const std::vector<TConstructorFit>& fits, const std::string& className,
                                const std::string& shownArguments)
{
    for (const TConstructorFit& fit : fits) {
        const bool most = std::all_of(fits.begin(), fits.end(), [&](const TConstructorFit& other) {
            return &other == &fit || AtLeastAsSpecific(fit, other);
        });
        if (most)
            return fit.Method;
    }
    if (fits.front().Reach > ReachBoxing)
        return fits.front().Method;
    std::string alike;
    for (const TConstructorFit& fit : fits)
        alike += (alike.empty() ? "" : " and ") + ParameterTypesText(fit);
    RefuseEmit("(" + shownArguments + ") fits the constructors " + alike + " of " + className +
           " alike, and none of them is more specific: Java would not know which to call.");
    return fits.front().Method;
}

} // namespace

const TMethodInfo* ConstructorFor(const P_Parameters* arguments, const std::string& className,
                                  TMosProcedure* procedure, TMosUnit* unit)
{
    std::vector<const P_SimpleExpression*> given;
    if (arguments && arguments->GetAlternative() != P_Parameters::Empty)
        for (const P_NonEmptyParameters* at = arguments->GetList(); at; at = at->GetRest())
            given.push_back(at->GetArgument());
    const TClassInfo* info = FindRegisteredClass(className);
    if (!info)
        return nullptr;
    std::vector<TConstructorFit> fits;
    for (const auto& method : info->GetMethods()) {
        if (!method->GetFlags().Test(pfConstructor))
            continue;
        const std::vector<const TSymbol*> parameters = ParametersOf(method->GetParameters());
        if (parameters.size() != given.size())
            continue;
        TConstructorFit fit;
        fit.Method = method.get();
        for (std::size_t k = 0; k < given.size(); ++k) {
            const TReach reach = ArgumentReach(given[k], parameters[k], procedure, unit);
            fit.Types.push_back(SymbolJavaType(parameters[k]));
            fit.Reach = std::max(fit.Reach, reach);
            fit.Missed += reach == ReachNone;
            fit.OutOfRange += reach == ReachOutOfRange;
        }
        fits.push_back(std::move(fit));
    }
    if (fits.empty())
        return nullptr;
    const TReach first = std::min_element(fits.begin(), fits.end(), [](const auto& a, const auto& b) {
                             return a.Reach < b.Reach;
                         })->Reach;
    if (first >= ReachOutOfRange)
        return std::min_element(fits.begin(), fits.end(), [](const auto& a, const auto& b) {
                   return std::tie(a.Missed, a.OutOfRange) < std::tie(b.Missed, b.OutOfRange);
               })->Method;
    std::vector<TConstructorFit> taking;
    for (TConstructorFit& fit : fits)
        if (fit.Reach == first)
            taking.push_back(std::move(fit));
    const std::string shown = arguments ? TokenToDisplayText(arguments, LocalsOf(procedure), GlobalsOf(unit)) : "";
    return MostSpecific(taking, className, shown);
}
