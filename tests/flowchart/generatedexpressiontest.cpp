// Expressions generated from a small grammar, in every place an expression
// goes, built through the dialogs and held to what Java prints for the same
// words.
#include <gtest/gtest.h>

#include "tests/flowchart/generationfixture.h"

namespace {

// A token of a generated expression: a leaf (a whole number, a decimal, a
// character, a text, a variable, a call), an operator or a bracket.
struct TGenToken {
    char Kind; // 'w' 'd' 'h' 't' 'v' 'k' 'a' (an array's element) leaves, 'o' operator, '(' ')'
    std::string Text;
    std::vector<TGenToken> Arguments = {}; // a call of twice: its argument; an element: its index
};
using TGenExpression = std::vector<TGenToken>;

struct TGenVerdict;
TGenVerdict GenNumberPlace(const TGenExpression& e, const std::string& place, bool strict);
// A call's argument, as its int parameter takes it: refused, or its Java.
bool GenArgumentStops(const TGenToken& call);
std::string GenArgumentJava(const TGenToken& call);
// An index Java takes: an int or narrower.
bool GenIndexStops(const TGenToken& element);
std::string GenJavaText(const TGenExpression& e, bool floats);

// The values the expressions use, with Java's type: the program's
// variables and the results of calls.
const std::map<std::string, std::string>& GenTypes()
{
    static const std::map<std::string, std::string> types{
        {"b", "byte"},           {"sh", "short"},        {"i", "int"},
        {"f", "float"},          {"c", "char"},          {"s", "java.lang.String"},
        {"bi", "java.lang.Integer"}, {"bl", "java.lang.Long"}, {"tb", "byte"},
        {"tsh", "short"},        {"ti", "int"},          {"tf", "float"},
        {"tc", "char"},          {"ts", "java.lang.String"}, {"rInt", "int"},
        {"rShort", "short"},     {"rChar", "char"},      {"rFloat", "float"},
        {"rLong", "long"},       {"rStr", "java.lang.String"}, {"rBoxInt", "java.lang.Integer"},
        {"twice", "int"},        {"ok", "boolean"},      {"no", "boolean"},
        {"tok", "boolean"},      {"rBool", "boolean"},   {"k", "int"},
        {"ai", "int"},           {"af", "float"},        {"ax", "java.lang.String"}};
    return types;
}

int GenRank(const std::string& type)
{
    static const std::vector<std::string> order{"byte", "short", "int", "long", "float", "double"};
    if (type == "char")
        return 1;
    const auto at = std::find(order.begin(), order.end(), type);
    return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

std::string GenUnboxed(const std::string& type)
{
    if (type == "java.lang.Integer")
        return "int";
    if (type == "java.lang.Long")
        return "long";
    return type;
}

// Java's assignment conversions: the same type, a widening, a box's value.
bool GenJavaTakes(const std::string& type, const std::string& place)
{
    const std::string value = GenUnboxed(type);
    if (value == place)
        return true;
    return place != "char" && GenRank(value) >= 0 && GenRank(place) > GenRank(value);
}

// The numbers a chart narrows into each other, as its assignments do.
bool GenChartNumber(const std::string& type)
{
    return type == "byte" || type == "short" || type == "char" || type == "int" || type == "float";
}

bool GenWholePlace(const std::string& place)
{
    return place == "byte" || place == "short" || place == "char" || place == "int" || place == "long";
}

long double GenWhole(const std::string& text) { return std::stold(text); }

// The expression without the brackets round all of it.
TGenExpression GenUnbracketed(TGenExpression e)
{
    while (e.size() >= 2 && e.front().Kind == '(' && e.back().Kind == ')') {
        int depth = 0;
        bool whole = true;
        for (std::size_t k = 0; k + 1 < e.size(); ++k) {
            depth += e[k].Kind == '(' ? 1 : e[k].Kind == ')' ? -1 : 0;
            if (depth == 0)
                whole = false;
        }
        if (!whole)
            break;
        e = TGenExpression(e.begin() + 1, e.end() - 1);
    }
    return e;
}

const TGenToken* GenLoneLeaf(const TGenExpression& e)
{
    static thread_local TGenExpression inner;
    inner = GenUnbracketed(e);
    return inner.size() == 1 ? &inner.front() : nullptr;
}

const TGenToken* GenLoneNumber(const TGenExpression& e)
{
    const TGenToken* leaf = GenLoneLeaf(e);
    return leaf && (leaf->Kind == 'w' || leaf->Kind == 'd') ? leaf : nullptr;
}

// Java's type of the expression, read by Java's precedence: a sum with a
// text is text, numbers promote.
class TGenTypeReader {
public:
    explicit TGenTypeReader(const TGenExpression& e, bool floats) : E(e), Floats(floats) {}
    std::string Read() { return Bits(); }

private:
    // The chart's AND and OR: one level, below + and -, from the left.
    std::string Bits()
    {
        std::string type = Sum();
        while (At < E.size() && E[At].Kind == 'o' && (E[At].Text == "&" || E[At].Text == "|")) {
            const std::string op = E[At++].Text;
            type = Join(type, op, Sum());
        }
        return type;
    }
    std::string Sum()
    {
        std::string type = Product();
        while (At < E.size() && E[At].Kind == 'o' && (E[At].Text == "+" || E[At].Text == "-")) {
            const std::string op = E[At++].Text;
            type = Join(type, op, Product());
        }
        return type;
    }
    std::string Product()
    {
        std::string type = Factor();
        while (At < E.size() && E[At].Kind == 'o' && (E[At].Text == "*" || E[At].Text == "/" || E[At].Text == "%")) {
            const std::string op = E[At++].Text;
            type = Join(type, op, Factor());
        }
        return type;
    }
    std::string Factor()
    {
        const TGenToken& t = E[At++];
        if (t.Kind == '(') {
            const std::string type = Bits();
            ++At;
            return type;
        }
        switch (t.Kind) {
        case 'w':
            return GenWhole(t.Text) > 2147483647.0L ? "long" : "int";
        case 'd':
            return Floats ? "float" : "double";
        case 'h':
            return "char";
        case 't':
            return "java.lang.String";
        default:
            // Java passes twice's argument as an int, or the call is refused.
            if (t.Kind == 'k' && t.Text == "twice" && GenArgumentStops(t))
                return {};
            if (t.Kind == 'a' && GenIndexStops(t))
                return {};
            return GenTypes().at(t.Text);
        }
    }
    // The type Java gives the operation, "" where javac refuses it.
    static std::string Join(const std::string& l, const std::string& op, const std::string& r)
    {
        if (l.empty() || r.empty())
            return {};
        if (op == "+" && (l == "java.lang.String" || r == "java.lang.String"))
            return "java.lang.String";
        const bool bits = op == "&" || op == "|";
        if (bits && l == "boolean" && r == "boolean")
            return "boolean";
        static const char* const promoted[] = {"int", "int", "int", "long", "float", "double"};
        const int left = GenRank(GenUnboxed(l));
        const int right = GenRank(GenUnboxed(r));
        const int rank = std::max(left, right);
        if (left < 0 || right < 0 || (bits && rank > 3))
            return {};
        return promoted[rank];
    }
    const TGenExpression& E;
    bool Floats;
    std::size_t At = 0;
};

// The operands of the expression's own sum, brackets kept.
std::vector<TGenExpression> GenSumOperands(const TGenExpression& e)
{
    std::vector<TGenExpression> operands(1);
    int depth = 0;
    for (const TGenToken& t : e) {
        depth += t.Kind == '(' ? 1 : t.Kind == ')' ? -1 : 0;
        if (depth == 0 && t.Kind == 'o' && (t.Text == "+" || t.Text == "-")) {
            operands.emplace_back();
            continue;
        }
        operands.back().push_back(t);
    }
    return operands;
}

// Whether a text parameter takes the value as it stands: a text, or a
// sum with a text (or a bracket that is one) as one of its own operands.
bool GenIsText(const TGenExpression& e)
{
    for (const TGenExpression& operand : GenSumOperands(e)) {
        if (operand.size() == 1) {
            const TGenToken& t = operand.front();
            if (t.Kind == 't' || ((t.Kind == 'v' || t.Kind == 'k' || t.Kind == 'a') && GenTypes().at(t.Text) == "java.lang.String"))
                return true;
            continue;
        }
        if (operand.front().Kind == '(' && GenUnbracketed(operand).size() < operand.size() &&
            GenIsText(GenUnbracketed(operand)))
            return true;
    }
    return false;
}

// Whether the chart computes the value as a Float (its decimals floats):
// its first value is one, or (a number first) its first variable; a call
// of a library method further on names its object first.
bool GenComputesFloat(const TGenExpression& e)
{
    const auto first = std::find_if(e.begin(), e.end(), [](const TGenToken& t) { return t.Kind != '('; });
    if (first != e.end() && (first->Kind == 'k' || first->Kind == 'v' || first->Kind == 'a'))
        return GenTypes().at(first->Text) == "float";
    for (const TGenToken& t : e) {
        if (t.Kind == 'v' || t.Kind == 'a')
            return GenTypes().at(t.Text) == "float";
        if (t.Kind == 'k' && t.Text != "twice")
            return false;
    }
    return false;
}

std::string GenJavaLeaf(const TGenToken& t, bool floats)
{
    switch (t.Kind) {
    case 'w':
        return t.Text + (GenWhole(t.Text) > 2147483647.0L ? "L" : "");
    case 'd':
        return t.Text + (floats ? "F" : "");
    case 'h':
        return "'" + t.Text + "'";
    case 't':
        return "\"" + t.Text + "\"";
    case 'k':
        return t.Text == "twice" ? "twice(" + GenArgumentJava(t) + ")" : "nums." + t.Text + "()";
    case 'a':
        return t.Text + "[" + GenJavaText(t.Arguments, false) + "]";
    default:
        return t.Text;
    }
}

// The tokens from..to as Java reads what the chart means: a chain of AND
// and OR is grouped from the left in brackets (Java would take & first).
std::string GenJavaRange(const TGenExpression& e, std::size_t from, std::size_t to, bool floats)
{
    std::vector<std::pair<std::size_t, std::size_t>> parts{{from, from}};
    std::vector<std::string> joins;
    int depth = 0;
    for (std::size_t k = from; k < to; ++k) {
        depth += e[k].Kind == '(' ? 1 : e[k].Kind == ')' ? -1 : 0;
        if (depth == 0 && e[k].Kind == 'o' && (e[k].Text == "&" || e[k].Text == "|")) {
            parts.back().second = k;
            parts.emplace_back(k + 1, k + 1);
            joins.push_back(e[k].Text);
        }
    }
    parts.back().second = to;
    const auto flat = [&e, floats](std::size_t begin, std::size_t end) {
        std::string text;
        for (std::size_t k = begin; k < end; ++k) {
            if (!text.empty())
                text += " ";
            if (e[k].Kind != '(') {
                text += e[k].Kind == 'o' ? e[k].Text : GenJavaLeaf(e[k], floats);
                continue;
            }
            int level = 0;
            std::size_t close = k;
            for (; close < end; ++close) {
                level += e[close].Kind == '(' ? 1 : e[close].Kind == ')' ? -1 : 0;
                if (level == 0)
                    break;
            }
            text += "(" + GenJavaRange(e, k + 1, close, floats) + ")";
            k = close;
        }
        return text;
    };
    std::string text = flat(parts[0].first, parts[0].second);
    for (std::size_t k = 1; k < parts.size(); ++k)
        text = "(" + text + ") " + joins[k - 1] + " (" + flat(parts[k].first, parts[k].second) + ")";
    return text;
}

std::string GenJavaText(const TGenExpression& e, bool floats) { return GenJavaRange(e, 0, e.size(), floats); }

// What the manual's rules make of an expression in a place: the build
// stops at its element, or the Java that gives its value.
struct TGenVerdict {
    bool Stops = false;
    std::string Java;
};

// A number or Character place of the Java type; strict for a parameter
// (Java passes no value narrowed), else an assignment's (the chart's own
// numbers narrow).
TGenVerdict GenNumberPlace(const TGenExpression& e, const std::string& place, bool strict)
{
    const bool floats = place == "float";
    if (const TGenToken* number = GenLoneNumber(e)) {
        static const std::map<std::string, std::pair<long double, long double>> ranges{
            {"byte", {-128, 127}}, {"short", {-32768, 32767}}, {"char", {0, 65535}},
            {"int", {-2147483648.0L, 2147483647.0L}}, {"long", {-9223372036854775808.0L, 9223372036854775807.0L}}};
        const auto range = ranges.find(place);
        if (number->Kind == 'd' && range != ranges.end())
            return {true, {}};
        if (range != ranges.end() && (GenWhole(number->Text) < range->second.first ||
                                      GenWhole(number->Text) > range->second.second))
            return {true, {}};
        return {false, "(" + place + ")(" + GenJavaText({*number}, floats) + ")"};
    }
    // What javac refuses (AND of a Float, a truth value among numbers).
    const std::string type = TGenTypeReader(e, floats).Read();
    if (type.empty() || type == "boolean")
        return {true, {}};
    for (const TGenToken& t : e) {
        if (t.Kind == 'w' && place != "long" && GenWholePlace(place) && GenWhole(t.Text) > 2147483647.0L)
            return {true, {}};
        if (t.Kind == 'd' && GenWholePlace(place))
            return {true, {}};
        if (t.Kind == 't')
            return {true, {}};
        if (t.Kind == 'v' || t.Kind == 'k' || t.Kind == 'a') {
            const std::string& type = GenTypes().at(t.Text);
            if (!GenJavaTakes(type, place) && (strict || !GenChartNumber(type) || !GenChartNumber(place)))
                return {true, {}};
        }
    }
    return {false, "(" + place + ")(" + GenJavaText(e, floats) + ")"};
}

bool GenArgumentStops(const TGenToken& call) { return GenNumberPlace(call.Arguments, "int", true).Stops; }

std::string GenArgumentJava(const TGenToken& call) { return GenNumberPlace(call.Arguments, "int", true).Java; }

bool GenIndexStops(const TGenToken& element)
{
    const int rank = GenRank(GenUnboxed(TGenTypeReader(element.Arguments, false).Read()));
    return rank < 0 || rank > 2;
}

// A text place: a text as it stands, any other value as its text.
TGenVerdict GenTextPlace(const TGenExpression& e)
{
    if (TGenTypeReader(e, false).Read().empty())
        return {true, {}};
    if (GenIsText(e))
        return {false, GenJavaText(e, false)};
    if (const TGenToken* number = GenLoneNumber(e))
        return {false, "\"" + number->Text + "\""};
    const auto first = std::find_if(e.begin(), e.end(), [](const TGenToken& t) { return t.Kind != '('; });
    const bool floats = (first->Kind == 'v' || first->Kind == 'k' || first->Kind == 'a') && GenTypes().at(first->Text) == "float";
    return {false, "String.valueOf(" + GenJavaText(e, floats) + ")"};
}

// A Boolean place takes truth values only.
TGenVerdict GenTruthPlace(const TGenExpression& e)
{
    if (TGenTypeReader(e, false).Read() != "boolean")
        return {true, {}};
    return {false, GenJavaText(e, false)};
}

// A java.lang box's parameter: its own box as it is, a number it widens
// to as that number, anything else refused.
TGenVerdict GenBoxPlace(const TGenExpression& e, const std::string& box, const std::string& primitive)
{
    if (GenLoneNumber(e))
        return GenNumberPlace(e, primitive, true);
    const std::string given = TGenTypeReader(e, false).Read();
    if (given == box)
        return {false, GenJavaText(e, false)};
    const std::string from = GenUnboxed(given);
    if (GenRank(from) < 0 || !GenJavaTakes(from, primitive))
        return {true, {}};
    return GenNumberPlace(e, primitive, true);
}

// The seeded grammar: leaves of every kind, + - * / MOD, brackets.
class TGenGrammar {
public:
    explicit TGenGrammar(std::uint32_t seed) : Random(seed) {}
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Random); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T>
    const T& Pick(const std::vector<T>& from)
    {
        return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))];
    }

    // A leaf; the values named are the usual ones, with now and then one
    // of another kind. A divisor is never 0.
    TGenToken Leaf(const std::vector<std::string>& variables)
    {
        if (Plain) {
            static const std::vector<std::string> small{"1", "2", "3", "7", "9", "12", "100"};
            const int roll = Below(100);
            if (roll < 50)
                return {'w', Pick(small)};
            if (roll < 55)
                return {'d', "1.5"};
            if (roll < 60)
                return {'h', "a"};
            return {'v', Pick(variables)};
        }
        static const std::vector<std::string> wholes{"1", "2", "3", "7", "9", "12", "100", "127", "128", "200",
                                                     "300", "40000", "70000", "3000000000"};
        static const std::vector<std::string> decimals{"1.5", "0.25", "2.5", "0.1"};
        static const std::vector<std::string> characters{"a", "A", "0"};
        static const std::vector<std::string> calls{"rInt", "rShort", "rChar", "rFloat", "rLong",
                                                    "rStr", "rBoxInt", "twice", "twice", "twice", "rBool"};
        static const std::vector<std::string> others{"s", "bi", "bl", "ok", "no"};
        const int roll = Below(100);
        if (roll < 30)
            return {'w', Pick(wholes)};
        if (roll < 40)
            return {'d', Pick(decimals)};
        if (roll < 45)
            return {'h', Pick(characters)};
        if (roll < 47)
            return {'t', "x"};
        if (roll < 76 || (roll < 80 && Divisor))
            return {'v', Pick(variables)};
        if (roll < 80) {
            static const std::vector<std::string> arrays{"ai", "ai", "af", "ax"};
            return Element(Pick(arrays));
        }
        if (roll < 85)
            return {'v', Pick(others)};
        TGenToken call{'k', Pick(calls), {}};
        if (call.Text == "twice") {
            // Its argument: a number, now and then an expression or a call.
            // A divisor's stays 3: an expression could give 0.
            if (Nesting < 2 && !Divisor && Chance(60)) {
                ++Nesting;
                static const std::vector<std::string> sources{"b", "sh", "i", "f", "c"};
                Number(call.Arguments, Below(3), sources);
                --Nesting;
            } else {
                call.Arguments = {{'w', "3", {}}};
            }
        }
        return call;
    }
    void Number(TGenExpression& into, int depth, const std::vector<std::string>& variables)
    {
        if (depth == 0 || Chance(35)) {
            into.push_back(Leaf(variables));
            return;
        }
        if (Chance(15)) {
            into.push_back({'(', "("});
            Number(into, depth - 1, variables);
            into.push_back({')', ")"});
            return;
        }
        static const std::vector<std::string> ops{"+", "-", "*", "/", "%", "&", "|"};
        const std::string& op = Pick(ops);
        if ((op == "&" || op == "|") && !Bits) {
            Number(into, depth, variables);
            return;
        }
        Number(into, depth - 1, variables);
        into.push_back({'o', op});
        // A target may hold 0: a divisor is one of the sources, never 0.
        static const std::vector<std::string> sources{"b", "sh", "i", "f", "c"};
        if (op == "/" || op == "%") {
            // An array's element may have been given 0.
            Divisor = true;
            into.push_back(Leaf(sources));
            Divisor = false;
        }
        else
            Number(into, depth - 1, variables);
    }
    TGenExpression Number(const std::vector<std::string>& variables)
    {
        TGenExpression e;
        Number(e, 1 + Below(3), variables);
        return e;
    }
    // An expression of what a builder offers: small numbers and the
    // variables it lists.
    TGenExpression Offered(const std::vector<std::string>& variables, bool bits)
    {
        Plain = true;
        Bits = bits;
        TGenExpression e = Number(variables);
        Plain = false;
        Bits = true;
        return e;
    }
    // Truth values joined by AND and OR, now and then a number among them.
    TGenExpression Truth(int depth)
    {
        TGenExpression e;
        Truth(e, depth);
        return e;
    }
    void Truth(TGenExpression& into, int depth)
    {
        if (depth == 0 || Chance(35)) {
            const int roll = Below(100);
            into.push_back(roll < 40 ? TGenToken{'v', "ok"} : roll < 80 ? TGenToken{'v', "no"}
                           : roll < 95 ? TGenToken{'k', "rBool"} : roll < 98 ? TGenToken{'w', "1"} : TGenToken{'v', "i"});
            return;
        }
        if (Chance(15)) {
            into.push_back({'(', "("});
            Truth(into, depth - 1);
            into.push_back({')', ")"});
            return;
        }
        Truth(into, depth - 1);
        into.push_back({'o', Chance(50) ? "&" : "|"});
        Truth(into, depth - 1);
    }
    // An element of the array: its index in 0..2 (k is 0 or 1), now and
    // then one Java does not take.
    TGenToken Element(const std::string& array)
    {
        static const std::vector<TGenExpression> indexes{
            {{'w', "0"}}, {{'w', "1"}}, {{'w', "2"}}, {{'v', "k"}}, {{'v', "b"}, {'o', "+"}, {'w', "6"}},
            {{'v', "i"}, {'o', "-"}, {'w', "199"}}, {{'v', "c"}, {'o', "-"}, {'w', "121"}},
            {{'(', "("}, {'v', "k"}, {'o', "&"}, {'w', "1"}, {')', ")"}}, {{'k', "rChar"}, {'o', "-"}, {'h', "z"}}};
        static const std::vector<TGenExpression> refused{
            {{'d', "1.5"}}, {{'v', "f"}}, {{'v', "bl"}}, {{'w', "3000000000"}}, {{'v', "ok"}}, {{'k', "rLong"}}};
        return {'a', array, Chance(92) ? Pick(indexes) : Pick(refused)};
    }
    // A text to compare: a sum as a text is built, or a text alone.
    TGenExpression Words()
    {
        const int roll = Below(100);
        if (roll < 40)
            return Text();
        static const std::vector<TGenToken> alone{{'v', "s"}, {'k', "rStr"}, {'t', "12"}, {'t', "x"}, {'t', "ab"}};
        if (roll < 50)
            return {Element("ax")};
        return {Pick(alone)};
    }
    // A number with no text in it, as a text's builder makes one (it offers
    // no operator but +).
    TGenExpression Numeric(int depth)
    {
        static const std::vector<std::string> numbers{"b", "sh", "i", "f", "c"};
        for (;;) {
            TGenExpression number;
            Number(number, depth, numbers);
            if (std::none_of(number.begin(), number.end(), [](const TGenToken& t) {
                    return t.Kind == 't' ||
                           ((t.Kind == 'v' || t.Kind == 'k' || t.Kind == 'a') && GenTypes().at(t.Text) == "java.lang.String");
                }))
                return number;
        }
    }
    // A sum of texts and numbers, as a text is built.
    TGenExpression Text()
    {
        static const std::vector<std::string> numbers{"b", "sh", "i", "f", "c"};
        TGenExpression e;
        const int parts = 1 + Below(3);
        for (int k = 0; k < parts; ++k) {
            if (k > 0)
                e.push_back({'o', "+"});
            if (Chance(40)) {
                static const std::vector<TGenToken> texts{{'v', "s"}, {'k', "rStr"}, {'t', "x"}, {'v', "ok"}};
                e.push_back(Pick(texts));
                continue;
            }
            // A text among numbers is built with + only.
            const TGenExpression number = Numeric(Below(2));
            // After a text, a difference needs its brackets (Java would
            // subtract from the text).
            const bool difference = std::any_of(number.begin(), number.end(),
                                                [](const TGenToken& t) { return t.Kind == 'o' && t.Text == "-"; });
            const bool bracket = number.size() > 1 && (Chance(50) || (k > 0 && difference));
            if (bracket)
                e.push_back({'(', "("});
            e.insert(e.end(), number.begin(), number.end());
            if (bracket)
                e.push_back({')', ")"});
        }
        return e;
    }

private:
    std::mt19937 Random;
    bool Plain = false;
    bool Bits = true;
    bool Divisor = false;
    int Nesting = 0;
};

std::uint32_t GenSetting(const char* name, std::uint32_t otherwise)
{
    const char* value = std::getenv(name);
    return value && *value ? static_cast<std::uint32_t>(std::stoul(value)) : otherwise;
}

} // namespace

namespace {

// The program the generated expressions go into: sources of every type,
// a target of each type, procedures that print a parameter of each type,
// and the library methods of acme.Nums; each batch of cases is Run's chart
// in a project of its own, built, compiled and run once, beside one Java
// program of the same statements as the manual's rules read them.
class GeneratedExpressionTest : public GenerationTest {
protected:
    struct TCase {
        std::string Place;            // words for a failure
        std::uint8_t Kind = 0;        // the element
        std::string Code;             // its token text
        std::int32_t Called = 0;      // the procedure a call calls
        TGenVerdict Verdict;
        std::string Java;             // statements that print what the element's line prints
        std::string Shown;            // the expression
        std::string Target;           // the variable an assignment or step sets
        std::string Printed;          // the chart's text of what it sets, where not a variable
        std::string Start;            // a loop's start
    };

    // A fresh project for each batch, over the library registered once.
    void MakeProgram(bool first)
    {
        if (!first) {
            Project = std::make_unique<TMosApplication>();
            Project->SetTitle("Hello");
            Project->SetKind(akConsoleApplication);
            Main = Project->CreateMainUnit("Hello", Run_);
            References.clear();
            Printers.clear();
            Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
            Member("nums", scPublic, tcClass, "acme.Nums")->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
            MakeMembers();
            return;
        }
        UseNums({{"pByte", "Byte", ""}, {"pShort", "Short", ""}, {"pChar", "Character", ""}, {"pInt", "Integer", ""},
                 {"f", "Float", ""}, {"d", "Float", "double"}, {"l", "Integer", "long"}, {"text", "String", ""},
                 {"boxed", "java.lang.Long", ""}, {"pBool", "Boolean", ""}},
                {{"rInt", "Integer", ""}, {"rShort", "Short", ""}, {"rChar", "Character", ""},
                 {"rFloat", "Float", ""}, {"rLong", "Integer", "long"}, {"rStr", "String", ""},
                 {"rBoxInt", "java.lang.Integer", ""}, {"rBoxLong", "java.lang.Long", ""}, {"rBool", "Boolean", ""}});
        MakeMembers();
    }
    void MakeMembers()
    {
        UseTwice();
        for (const auto& [name, code, type] : std::vector<std::tuple<std::string, std::uint8_t, std::string>>{
                 {"b", tcByte, "Byte"}, {"sh", tcShort, "Short"}, {"i", tcInteger, "Integer"},
                 {"f", tcFloat, "Float"}, {"c", tcCharacter, "Character"}, {"s", tcString, "String"},
                 {"bi", tcClass, "java.lang.Integer"}, {"bl", tcClass, "java.lang.Long"},
                 {"tb", tcByte, "Byte"}, {"tsh", tcShort, "Short"}, {"ti", tcInteger, "Integer"},
                 {"tf", tcFloat, "Float"}, {"tc", tcCharacter, "Character"}, {"ts", tcString, "String"},
                 {"k", tcInteger, "Integer"}, {"tok", tcBoolean, "Boolean"}})
            Member(name, scPrivate, code, type);
        for (const auto& [name, code, type] : std::vector<std::tuple<std::string, std::uint8_t, std::string>>{
                 {"ai", tcInteger, "Integer"}, {"af", tcFloat, "Float"}, {"ax", tcString, "String"}}) {
            Member(name, scPrivate, code, type)->SetArray(true);
            Main->GetSymbols()->FindByName(name)->SetArraySize(3);
        }
        // A truth value is given where it is declared: no builder makes one.
        Member("ok", scPrivate, tcBoolean, "Boolean")->GetValueStream()->WriteBytes(std::string("true"));
        Member("no", scPrivate, tcBoolean, "Boolean")->GetValueStream()->WriteBytes(std::string("false"));
        for (const auto& [word, code, type] : std::vector<std::tuple<std::string, std::uint8_t, std::string>>{
                 {"byte", tcByte, "Byte"}, {"short", tcShort, "Short"}, {"int", tcInteger, "Integer"},
                 {"float", tcFloat, "Float"}, {"char", tcCharacter, "Character"}, {"String", tcString, "String"},
                 {"boolean", tcBoolean, "Boolean"}}) {
            TMosProcedure* printer = Printer("show" + type, word, code, type);
            References["show" + type] = "$" + std::to_string(printer->GetId());
            Printers[word] = printer->GetId();
        }
        RunEnd = ChartOf(Run_)->CreateStartAndEnd("")->GetNext();
    }

    std::string ChartText(const TGenExpression& e)
    {
        std::string text;
        for (const TGenToken& t : e) {
            switch (t.Kind) {
            case 'h':
                text += "'" + t.Text + "'";
                break;
            case 't':
                text += "\"" + t.Text + "\"";
                break;
            case 'v':
                text += T("{" + t.Text + "}");
                break;
            case 'k':
                text += t.Text == "twice" ? T("{twice}") + "(" + ChartText(t.Arguments) + ")"
                                          : T(NumsMethod(t.Text) + "()");
                break;
            case 'a':
                text += T("{" + t.Text + "}") + "[" + ChartText(t.Arguments) + "]";
                break;
            default:
                text += t.Text;
            }
        }
        return text;
    }
    static std::string Shown(const TGenExpression& e) { return GenJavaText(e, false); }

    // The expression made in the expression builder of the mode for the
    // target's type, as a user makes it: each variable picked, each number
    // or character typed, each operator and bracket clicked; "" where the
    // builder offers no way to a token or refuses one where it is typed.
    std::string Built(int mode, std::uint8_t code, const TGenExpression& e)
    {
        // A Character's box outside a loop takes one value, no operator.
        const bool operators = std::any_of(e.begin(), e.end(), [](const TGenToken& t) { return t.Kind == 'o'; });
        if (code == tcCharacter && mode != amForLoop && operators)
            return {};
        std::vector<std::string> keys;
        for (const TGenToken& t : e) {
            if (t.Kind == 'k' || t.Kind == 't' || (t.Kind == 'h' && code != tcCharacter))
                return {};
            keys.push_back(t.Kind == 'v' ? "{" + t.Text + "}" : t.Kind == 'h' ? "'" + t.Text + "'" : t.Text);
        }
        Boxes.clear();
        TAssignFrm form(nullptr, Main->GetSymbols(), nullptr, mode, code, "", false);
        form.show();
        QApplication::setActiveWindow(&form);
        const bool numbers = !form.ConstNum->isHidden() || code == tcCharacter;
        if (!numbers || !PressKeys(form, form.GlobalView, keys))
            return {};
        form.OKBtnClick();
        return Boxes.empty() && form.result() == mrOk ? form.ResultByteCode : std::string();
    }

    // Whether the builder for the type offers AND and OR (not for a Float
    // or a Character).
    static bool Bits(const std::string& type) { return type == "byte" || type == "short" || type == "int"; }

    // The variables a builder for the type lists (its own type and
    // narrower numbers), the target among them.
    static std::vector<std::string> Offered(const std::string& type, const std::string& target)
    {
        static const std::map<std::string, std::vector<std::string>> offered{
            {"byte", {"b"}}, {"short", {"b", "sh"}}, {"int", {"b", "sh", "i"}}, {"float", {"b", "sh", "i", "f"}},
            {"char", {"c"}}};
        std::vector<std::string> variables = offered.at(type);
        variables.insert(variables.end(), 2, target);
        return variables;
    }

    // A condition, its words and Java's reading of them: the build stops
    // where any comparison stops.
    struct TGenCondition {
        std::string Code;
        std::string Java;
        std::string Shown;
        bool Stops = false;
    };

    // A number with no text or truth value in it; boxes give their value.
    static TGenExpression PlainNumber(TGenGrammar& grammar)
    {
        static const std::vector<std::string> numbers{"b", "sh", "i", "f", "c"};
        for (;;) {
            TGenExpression e = grammar.Number(numbers);
            const bool mixed = std::any_of(e.begin(), e.end(), [](const TGenToken& t) {
                return t.Kind == 't' || ((t.Kind == 'v' || t.Kind == 'k' || t.Kind == 'a') &&
                                         GenRank(GenUnboxed(GenTypes().at(t.Text))) < 0);
            });
            if (!mixed)
                return e;
        }
    }

    // One comparison: of numbers, of truth values, of texts, and now and
    // then of values of two kinds, which javac refuses.
    TGenCondition Comparison(TGenGrammar& grammar)
    {
        static const std::vector<std::string> comparisons{"<", "<=", ">", ">=", "==", "!="};
        const auto side = [&grammar](int kind) {
            return kind == 0 ? PlainNumber(grammar) : kind == 1 ? grammar.Truth(1 + grammar.Below(2)) : grammar.Words();
        };
        const int roll = grammar.Below(100);
        const int kind = roll < 55 ? 0 : roll < 72 ? 1 : 2;
        const int otherKind = roll < 95 ? kind : (kind + 1 + grammar.Below(2)) % 3;
        const TGenExpression left = side(kind);
        TGenExpression right = side(otherKind);
        // Two boxes compare as objects in Java (7 == 7L is refused): one
        // box, opposite a number, gives its value.
        const auto boxed = [](const TGenExpression& e) {
            const std::string type = TGenTypeReader(e, false).Read();
            return GenUnboxed(type) != type;
        };
        while (kind == 0 && otherKind == 0 && boxed(left) && boxed(right))
            right = side(otherKind);
        std::string op = grammar.Pick(comparisons);
        if (kind == 1 && grammar.Chance(85))
            op = grammar.Chance(50) ? "==" : "!=";
        TGenCondition c;
        c.Code = ChartText(left) + op + ChartText(right);
        c.Shown = Shown(left) + " " + op + " " + Shown(right);
        const std::string l = TGenTypeReader(left, false).Read();
        const std::string r = TGenTypeReader(right, false).Read();
        const auto number = [](const std::string& type) { return GenRank(GenUnboxed(type)) >= 0; };
        if (number(l) && number(r)) {
            const auto floats = [](const TGenExpression& one, const TGenExpression& other) {
                return GenComputesFloat(one) || (GenLoneNumber(one) && GenComputesFloat(other));
            };
            c.Java = "(" + GenJavaText(left, floats(left, right)) + ") " + op + " (" +
                     GenJavaText(right, floats(right, left)) + ")";
            return c;
        }
        const std::string lj = "(" + GenJavaText(left, false) + ")";
        const std::string rj = "(" + GenJavaText(right, false) + ")";
        if (l == "boolean" && r == "boolean" && (op == "==" || op == "!=")) {
            c.Java = lj + " " + op + " " + rj;
            return c;
        }
        if (l == "java.lang.String" && r == "java.lang.String") {
            c.Java = op == "==" ? lj + ".equals" + rj
                   : op == "!=" ? "!" + lj + ".equals" + rj
                                : lj + ".compareTo" + rj + " " + op + " 0";
            return c;
        }
        c.Stops = true;
        return c;
    }

    // Comparisons joined by And and Or, from the left, some in brackets.
    TGenCondition Condition(TGenGrammar& grammar, int depth)
    {
        const auto part = [this, &grammar, depth] {
            if (depth == 0 || !grammar.Chance(20))
                return Comparison(grammar);
            TGenCondition inner = Condition(grammar, depth - 1);
            return TGenCondition{"(" + inner.Code + ")", "(" + inner.Java + ")", "(" + inner.Shown + ")", inner.Stops};
        };
        TGenCondition all = part();
        for (int more = grammar.Below(3); more > 0; --more) {
            const std::string op = grammar.Chance(50) ? "&&" : "||";
            const TGenCondition next = part();
            all.Code += op + next.Code;
            all.Shown += " " + op + " " + next.Shown;
            all.Java = "(" + all.Java + ") " + op + " (" + next.Java + ")";
            all.Stops = all.Stops || next.Stops;
        }
        return all;
    }

    // One case in a place the grammar picks.
    TCase Generate(TGenGrammar& grammar, int label)
    {
        static const std::vector<std::string> numbers{"b", "sh", "i", "f", "c"};
        static const std::vector<std::pair<std::string, std::string>> targets{
            {"tb", "byte"}, {"tsh", "short"}, {"ti", "int"}, {"tf", "float"}, {"tc", "char"}};
        static const std::map<std::string, std::uint8_t> codes{
            {"byte", tcByte}, {"short", tcShort}, {"int", tcInteger}, {"float", tcFloat}, {"char", tcCharacter}};
        const std::string n = std::to_string(label);
        TCase c;
        switch (grammar.Below(8)) {
        case 0: { // put into a number or a Character
            const auto& [target, type] = grammar.Pick(targets);
            std::vector<std::string> variables = numbers;
            variables.push_back(target);
            const bool build = grammar.Chance(50);
            const TGenExpression e = build ? grammar.Offered(Offered(type, target), Bits(type)) : grammar.Number(variables);
            c.Place = "put into " + type + " " + target;
            c.Kind = veAssignment;
            c.Target = target;
            c.Shown = Shown(e);
            c.Verdict = GenNumberPlace(e, type, false);
            c.Code = build ? Built(amAssign, codes.at(type), e) : std::string();
            c.Place += c.Code.empty() ? " (stored)" : " (built)";
            // The Character box takes a digit as its character.
            if (const TGenToken* lone = GenLoneNumber(e); lone && type == "char" && !c.Code.empty())
                c.Verdict = {false, "'" + lone->Text + "'"};
            if (c.Code.empty())
                c.Code = ChartText(e);
            c.Code = "(" + T("{" + target + "}") + "=" + c.Code + ")";
            c.Java = target + " = " + c.Verdict.Java + "; System.out.println(\"" + n + " \" + " + target + ");";
            return c;
        }
        case 1: { // put into a String
            const TGenExpression e = grammar.Chance(70) ? grammar.Text() : grammar.Numeric(1 + grammar.Below(3));
            c.Place = "put into String ts";
            c.Kind = veAssignment;
            c.Target = "ts";
            c.Shown = Shown(e);
            c.Verdict = GenTextPlace(e);
            c.Code = "(" + T("{ts}") + "=" + ChartText(e) + ")";
            c.Java = "ts = " + c.Verdict.Java + "; System.out.println(\"" + n + " \" + ts);";
            return c;
        }
        case 2: { // a For loop's step
            const auto& [target, type] = grammar.Pick(targets);
            std::vector<std::string> variables = numbers;
            variables.insert(variables.end(), 3, target);
            const bool build = grammar.Chance(60);
            const TGenExpression e = build ? grammar.Offered(Offered(type, target), Bits(type)) : grammar.Number(variables);
            c.Place = "step of " + type + " " + target;
            c.Kind = veRepeatForCount;
            c.Target = target;
            c.Shown = Shown(e);
            c.Start = type == "char" ? "'a'" : type == "float" ? "1.5" : "1";
            c.Verdict = GenNumberPlace(e, type, false);
            std::string step = build ? Built(amForLoop, codes.at(type), e) : std::string();
            c.Place += step.empty() ? " (stored)" : " (built)";
            // Alone, a digit built in a Character loop is its character.
            const TGenToken* lone = GenLoneNumber(e);
            if (!step.empty() && lone && type == "char")
                c.Verdict = {false, "'" + lone->Text + "'"};
            if (step.empty())
                step = ChartText(e);
            c.Code = T("{" + target + "}=" + c.Start + ";{k}<1;{" + target + "}=") + step;
            c.Java = "k = 0; for (" + target + " = (" + type + ")(" + (type == "float" ? "1.5F" : c.Start) + "); k < 1; " +
                     target + " = " + c.Verdict.Java + ") { k = k + 1; } System.out.println(\"" + n + " \" + " +
                     target + ");";
            return c;
        }
        case 3: { // a condition
            const TGenCondition condition = Condition(grammar, 2);
            c.Place = "condition";
            c.Kind = veDecision;
            c.Shown = condition.Shown;
            c.Code = condition.Code;
            c.Verdict.Stops = condition.Stops;
            c.Java = "if (" + condition.Java + ") System.out.println(\"" + n + " yes\");";
            return c;
        }
        case 4: { // a procedure's parameter
            static const std::vector<std::string> words{"byte", "short", "int", "float", "char", "String", "boolean"};
            const std::string& word = grammar.Pick(words);
            const TGenExpression e = word == "boolean"    ? grammar.Truth(1 + grammar.Below(3))
                                     : word != "String"   ? grammar.Number(numbers)
                                     : grammar.Chance(70) ? grammar.Text()
                                                          : grammar.Numeric(1 + grammar.Below(3));
            c.Place = "parameter " + word + " of a procedure";
            c.Kind = veProcedureCall;
            c.Called = Printers.at(word);
            c.Shown = Shown(e);
            c.Verdict = word == "String"    ? GenTextPlace(e)
                        : word == "boolean" ? GenTruthPlace(e)
                                            : GenNumberPlace(e, word, true);
            c.Code = "$" + std::to_string(c.Called) + "(" + ChartText(e) + ")";
            c.Java = "{ " + word + " v = " + c.Verdict.Java + "; System.out.println(\"" + word + " \" + v); }";
            return c;
        }
        case 5: { // put into a Boolean
            const TGenExpression e = grammar.Chance(90) ? grammar.Truth(1 + grammar.Below(3)) : grammar.Number(numbers);
            c.Place = "put into Boolean tok";
            c.Kind = veAssignment;
            c.Target = "tok";
            c.Shown = Shown(e);
            c.Verdict = GenTruthPlace(e);
            c.Code = "(" + T("{tok}") + "=" + ChartText(e) + ")";
            c.Java = "tok = " + c.Verdict.Java + "; System.out.println(\"" + n + " \" + tok);";
            return c;
        }
        case 6: { // put into an array's element
            static const std::vector<std::pair<std::string, std::string>> arrays{
                {"ai", "int"}, {"af", "float"}, {"ax", "String"}};
            const auto& [array, type] = grammar.Pick(arrays);
            const TGenToken element = grammar.Element(array);
            const TGenExpression e = type != "String"     ? grammar.Number(numbers)
                                     : grammar.Chance(70) ? grammar.Text()
                                                          : grammar.Numeric(1 + grammar.Below(3));
            c.Place = "put into " + type + " " + array + "[]";
            c.Kind = veAssignment;
            c.Shown = GenJavaLeaf(element, false) + " = " + Shown(e);
            c.Verdict = type == "String" ? GenTextPlace(e) : GenNumberPlace(e, type, false);
            c.Verdict.Stops = c.Verdict.Stops || GenIndexStops(element);
            c.Printed = ChartText({element});
            c.Code = "(" + c.Printed + "=" + ChartText(e) + ")";
            const std::string java = GenJavaLeaf(element, false);
            c.Java = java + " = " + c.Verdict.Java + "; System.out.println(\"" + n + " \" + " + java + ");";
            return c;
        }
        default: { // a library method's parameter
            static const std::vector<std::pair<std::string, std::string>> methods{
                {"pByte", "byte"}, {"pShort", "short"}, {"pChar", "char"}, {"pInt", "int"}, {"f", "float"},
                {"d", "double"}, {"l", "long"}, {"text", "String"}, {"boxed", "java.lang.Long"}, {"pBool", "boolean"}};
            const auto& [method, type] = grammar.Pick(methods);
            const TGenExpression e = type == "boolean"    ? grammar.Truth(1 + grammar.Below(3))
                                     : type != "String"   ? grammar.Number(numbers)
                                     : grammar.Chance(70) ? grammar.Text()
                                                          : grammar.Numeric(1 + grammar.Below(3));
            c.Place = "parameter " + type + " of nums." + method;
            c.Kind = veMethodCall;
            c.Shown = Shown(e);
            c.Verdict = type == "String"           ? GenTextPlace(e)
                        : type == "boolean"        ? GenTruthPlace(e)
                        : type == "java.lang.Long" ? GenBoxPlace(e, type, "long")
                                                   : GenNumberPlace(e, type, true);
            c.Code = T(NumsMethod(method)) + "(" + ChartText(e) + ")";
            c.Java = "nums." + method + "(" + c.Verdict.Java + ");";
            return c;
        }
        }
    }

    // The case alone in a procedure of its own: the build stops at it with
    // a reason and writes no Java.
    void ExpectStops(const TCase& c, const std::string& seed)
    {
        TMosProcedure* holder = Main->CreateProcedure("Holder", "Holder", false, false, acPrivate, nullptr);
        VDProcFlowChartModel* chart = ChartOf(holder);
        VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
        if (c.Kind == veRepeatForCount || c.Kind == veDecision)
            chart->InsertBlock("block", c.Code, end, 0, c.Kind);
        else
            chart->InsertElement("Element", "element", end, c.Called, c.Kind, c.Code);
        std::filesystem::remove(Output + "Hello.java");
        const std::string ran = BuildAndRun();
        const bool stopped = ran.rfind("not generated: ", 0) == 0 &&
                             ran.find("of Hello.Holder cannot be built: ") != std::string::npos &&
                             !std::filesystem::exists(Output + "Hello.java");
        EXPECT_TRUE(stopped) << seed << ": " << c.Place << ": " << c.Shown
                             << " must stop the build, as the manual's rules read it\n"
                             << ran;
        Main->RemoveProcedure(holder);
    }

    // The cases that give a value, in Run: each line the program prints is
    // the line Java prints for the same words.
    void ExpectValues(const std::vector<TCase>& cases, const std::string& seed)
    {
        VDProcFlowChartModel* chart = ChartOf(Run_);
        VDFlowNodeModel* end = RunEnd;
        for (const auto& [name, start] : std::vector<std::pair<std::string, std::string>>{
                 {"b", "0-5"}, {"sh", "300"}, {"i", "200"}, {"f", "2.5"}, {"c", "'z'"}, {"s", "\"12\""},
                 {"bi", NumsMethod("rBoxInt") + "()"}, {"bl", NumsMethod("rBoxLong") + "()"}, {"tb", "0"},
                 {"tsh", "0"}, {"ti", "0"}, {"tf", "0"}, {"tc", "'a'"}, {"ts", "\"\""}, {"ai}[0]", "5"},
                 {"ai}[1]", "0-3"}, {"ai}[2]", "40000"}, {"af}[0]", "2.5"}, {"af}[1]", "0.1"}, {"af}[2]", "0-1"},
                 {"ax}[0]", "\"12\""}, {"ax}[1]", "\"x\""}, {"ax}[2]", "\"ab\""}})
            Put(chart, end, T("({" + name + (name.back() == ']' ? "" : "}") + "=" + start + ")"), "");
        std::string java = "        byte b = -5; short sh = 300; int i = 200; float f = 2.5F; char c = 'z';\n"
                           "        String s = \"12\"; Integer bi = 7; Long bl = 3000000000L;\n"
                           "        byte tb = 0; short tsh = 0; int ti = 0; float tf = 0; char tc = 'a'; String ts = \"\";\n"
                           "        int k = 0; boolean ok = true; boolean no = false; boolean tok = false;\n"
                           "        int[] ai = {5, -3, 40000}; float[] af = {2.5F, 0.1F, -1F}; String[] ax = {\"12\", \"x\", \"ab\"};\n";
        std::vector<std::string> places;
        for (const TCase& c : cases) {
            java += "        " + c.Java + "\n";
            places.push_back(c.Place + ": " + c.Shown);
            if (c.Kind == veAssignment) {
                Put(chart, end, c.Code, "");
                const std::string printed = c.Printed.empty() ? T("{" + c.Target + "}") : c.Printed;
                Say(chart, end, "\"" + std::to_string(places.size()) + " \"+" + printed, "");
            } else if (c.Kind == veRepeatForCount) {
                Put(chart, end, T("({k}=0)"), "");
                VDFlowNodeModel* loop = chart->InsertBlock("block", c.Code, end, 0, c.Kind);
                Put(chart, BlockEnd(loop), T("({k}={k}+1)"), "");
                Say(chart, end, "\"" + std::to_string(places.size()) + " \"+" + T("{" + c.Target + "}"), "");
            } else if (c.Kind == veDecision) {
                VDFlowNodeModel* test = chart->InsertBlock("block", c.Code, end, 0, c.Kind);
                Say(chart, BlockEnd(test), "\"" + std::to_string(places.size()) + " yes\"", "");
            } else {
                chart->InsertElement("Call", "call", end, c.Called, c.Kind, c.Code);
            }
        }
        const std::string ran = BuildAndRun(Output + "acme/Nums.java");
        const std::string expected = RunExpectedWithNums(java);
        CompareLines(ran, expected, cases, seed);
    }

    // Java's own program of the statements, with acme.Nums and twice.
    std::string RunExpectedWithNums(const std::string& statements)
    {
        std::filesystem::create_directories(Output + "expected");
        std::ofstream(Output + "expected/Expected.java")
            << "public class Expected {\n    static int twice(int n) { return n * 2; }\n"
               "    public static void main(String[] args) {\n        acme.Nums nums = new acme.Nums();\n"
            << statements << "    }\n}\n";
        const std::string jdk = TestInstallationPath() + "/JRE/bin/";
        const auto [compiled, status] = RunCommand(jdk + "javac -nowarn -d " + Output + "expected " + Output +
                                                   "expected/Expected.java " + Output + "acme/Nums.java");
        if (status != 0)
            return "not compiled: " + compiled;
        return RunCommand(jdk + "java -cp " + Output + "expected Expected").first;
    }

    static void CompareLines(const std::string& ran, const std::string& expected, const std::vector<TCase>& cases,
                             const std::string& seed)
    {
        const auto failed = [](const std::string& output) {
            return output.rfind("not compiled: ", 0) == 0 || output.rfind("not generated: ", 0) == 0;
        };
        if (failed(ran) || failed(expected)) {
            ADD_FAILURE() << seed << ": the program:\n" << ran.substr(0, 6000) << "\nJava:\n" << expected.substr(0, 6000);
            return;
        }
        std::istringstream got(ran);
        std::istringstream want(expected);
        std::string gotLine;
        std::string wantLine;
        for (std::size_t line = 1;; ++line) {
            const bool more = static_cast<bool>(std::getline(want, wantLine));
            const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
            if (!more && !moreGot)
                return;
            if (more && moreGot && gotLine == wantLine)
                continue;
            std::string near;
            for (const TCase& c : cases)
                near += "  " + c.Place + ": " + c.Shown + "  =>  " + c.Java + "\n";
            ADD_FAILURE() << seed << ": line " << line << " is \"" << gotLine << "\", Java's \"" << wantLine
                          << "\"\nthe program:\n" << ran.substr(0, 4000) << "\nJava:\n" << expected.substr(0, 4000)
                          << "\ncases:\n" << near;
            return;
        }
    }

    std::map<std::string, std::int32_t> Printers;
};

} // namespace

// Expressions generated from a small grammar (numbers, decimals,
// characters, texts, truth values, variables of every type, boxes, array
// elements, calls whose argument is an expression or a call, + - * / MOD
// AND OR, brackets), in every place an expression goes (an assignment to a
// variable or an element, a For loop's step, a condition of comparisons of
// numbers, truth values and texts joined by And and Or, a procedure's and
// a library method's parameter), made in the builder where it offers each
// token and stored
// as charts keep them otherwise: each either stops the build at its
// element with a reason, as the manual's rules refuse it, or prints what
// Java prints for the same words, never a javac error. The seed is printed
// with a failure; KORVEX_EXPRESSION_SEED repeats one, and
// KORVEX_EXPRESSION_CASES runs more (a soak of tens of thousands).
TEST_F(GeneratedExpressionTest, EveryGeneratedExpressionMeansWhatItsWordsShow)
{
    const std::unique_ptr<TApplication> application = ApplicationForDialogs();
    const std::uint32_t seed = GenSetting("KORVEX_EXPRESSION_SEED", std::random_device{}());
    const std::uint32_t count = GenSetting("KORVEX_EXPRESSION_CASES", 300);
    const std::uint32_t batch = 300;
    std::size_t stops = 0;
    std::size_t built = 0;
    std::size_t made = 0;
    for (std::uint32_t done = 0; done < count && !HasFailure(); done += batch) {
        const std::string said = "seed " + std::to_string(seed) + ", batch from case " + std::to_string(done) +
                                 " (KORVEX_EXPRESSION_SEED=" + std::to_string(seed) + ")";
        MakeProgram(done == 0);
        TGenGrammar grammar(seed + done);
        std::vector<TCase> values;
        for (std::uint32_t k = 0; k < std::min(batch, count - done); ++k) {
            TCase c = Generate(grammar, static_cast<int>(values.size() + 1));
            built += c.Place.find("(built)") != std::string::npos ? 1 : 0;
            ++made;
            if (c.Verdict.Stops) {
                ExpectStops(c, said);
                ++stops;
            } else {
                values.push_back(std::move(c));
            }
            if (HasFailure())
                return;
        }
        ExpectValues(values, said);
    }
    std::printf("%zu generated expressions, %zu made in the builder, %zu stopped the build\n", made, built, stops);
}
