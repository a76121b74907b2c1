#include "editor/engine/reparser.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "editor/engine/edstream.h"
#include "platform/rtl/exception.h"

std::string REErrorText(int id)
{
    switch (id) {
    case RE_NO_ERRORS: return "No errors detected";
    case RE_INVALID_PARAMETER: return "Invalid parameter";
    case RE_TOO_COMPLEX: return "Expression too complex";
    case RE_TOO_MANY_SUBEXPRESSIONS: return "Too many sub-expressions";
    case RE_UNMATCHED_PARENTHESIS: return "Unmatched parenthesis";
    case RE_INVALID_REPEAT: return "Invalid repeat";
    case RE_NESTED_REPEAT: return "Nested repeat";
    case RE_INVALID_RANGE: return "Invalid range";
    case RE_UNMATCHED_BRACKET: return "Unmatched bracket";
    case RE_HEX_DIGIT_EXPECTED: return "Hex digit expected";
    case RE_QUOTE_EXPECTED: return "' expected";
    case RE_INDEX_RANGE: return "Index range error";
    default: return std::string();
    }
}

namespace {

enum : std::uint8_t {
    opEND = 0,
    opBOL = 1,
    opEOL = 2,
    opANY = 3,
    opANYOF = 4,
    opANYBUT = 5,
    opBRANCH = 6,
    opBACK = 7,
    opEXACTLY = 8,
    opNOTHING = 9,
    opSTAR = 10,
    opPLUS = 11,
    opOPEN = 20,  // + group 1-9
    opCLOSE = 40, // + group 1-9
    opSETCOUNT = 150,
    opDECCOUNT = 152,
    opIFZERO = 153,
    opIFPOS = 155,
};

constexpr std::uint8_t ProgramMarker = 0x9C;
constexpr std::uint8_t NoProgramMarker = 0x9D;
constexpr int NodeSize = 3;
constexpr int CounterNodeSize = NodeSize + 3;
// Links are 16-bit distances, so neither a program nor a rewritten pattern
// may grow beyond what they can span.
constexpr int MaxProgram = 65535;
constexpr int MaxCount = 65535;

constexpr char CR = '\r';

bool IsOpen(std::uint8_t op) { return op > opOPEN && op < opOPEN + 10; }
bool IsClose(std::uint8_t op) { return op > opCLOSE && op < opCLOSE + 10; }

void FillClass(std::array<std::uint8_t, 256>& map, char letter)
{
    map.fill(0);
    auto set = [&](const char* chars) {
        for (; *chars; ++chars)
            map[static_cast<unsigned char>(*chars)] = 1;
    };
    switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'd': set("0123456789"); break;
    case 'w': set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"); break;
    default: set("\r \n\f\t\b"); break;
    }
}

bool IsClassEscape(char c) { return c && std::string_view("dwsDWS").find(c) != std::string_view::npos; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const int l = std::tolower(static_cast<unsigned char>(c));
    return (l >= 'a' && l <= 'f') ? l - 'a' + 10 : -1;
}

} // namespace

TREParser::TREParser() : Program(256, 0)
{
    Program[0] = NoProgramMarker;
    Positions.fill(-1);
}

void TREParser::Error(int id)
{
    ErrorCode = id;
    ErrorPos = ParsePos;
    throw Exception(REErrorText(id));
}

// --- Compiling ------------------------------------------------------------

bool TREParser::SetExpression(const std::string& pattern)
{
    if (pattern == PatternText && !PatternText.empty())
        return true;
    ProgramSize = 0;
    EmitPos = 0;
    PatternText = pattern;
    Pattern = pattern;
    PatternLen = static_cast<std::int32_t>(Pattern.size());
    ParsePos = 0;
    ErrorCode = RE_NO_ERRORS;
    ErrorPos = 0;
    try {
        Compile();
        return true;
    } catch (const Exception&) {
        PatternText.clear();
        // A half-emitted program must never be run.
        ProgramSize = 0;
        Program.assign(256, 0);
        Program[0] = NoProgramMarker;
        return false;
    }
}

void TREParser::Compile()
{
    if (PatternLen == 0)
        Error(RE_INVALID_PARAMETER);
    // Measuring; an either-order rewrite changes the pattern, which is then
    // measured again so that the buffer fits what is emitted.
    Sizing = true;
    NextCounter = 0;
    do {
        Rewritten = false;
        NextGroup = 1;
        ProgramSize = 1;
        ParsePos = 0;
        ParsePass();
    } while (Rewritten);

    Sizing = false;
    Program.clear();
    Program.reserve(static_cast<size_t>(ProgramSize) + 256);
    Program.push_back(ProgramMarker);
    NextGroup = 1;
    NextCounter = 0;
    ParsePos = 0;
    ParsePass();
    EmitPos = static_cast<std::int32_t>(Program.size());
}

void TREParser::ParsePass() { ParseExpression(false); }

char TREParser::Peek(int ahead) const
{
    const int at = ParsePos + ahead;
    return (at >= 0 && at < PatternLen) ? Pattern[static_cast<size_t>(at)] : '\0';
}

int TREParser::EmitNode(std::uint8_t op)
{
    if (Sizing) {
        ProgramSize += NodeSize;
        if (ProgramSize > MaxProgram)
            Error(RE_TOO_COMPLEX);
        return 0;
    }
    const int at = static_cast<int>(Program.size());
    if (at + NodeSize > MaxProgram)
        Error(RE_TOO_COMPLEX);
    Program.push_back(op);
    Program.push_back(0);
    Program.push_back(0);
    return at;
}

void TREParser::EmitByte(std::uint8_t b)
{
    if (Sizing) {
        if (++ProgramSize > MaxProgram)
            Error(RE_TOO_COMPLEX);
        return;
    }
    if (static_cast<int>(Program.size()) + 1 > MaxProgram)
        Error(RE_TOO_COMPLEX);
    Program.push_back(b);
}

void TREParser::InsertNode(std::uint8_t op, int at, const std::uint8_t* operand, int operandLen)
{
    if (Sizing) {
        ProgramSize += NodeSize + operandLen;
        if (ProgramSize > MaxProgram)
            Error(RE_TOO_COMPLEX);
        return;
    }
    if (static_cast<int>(Program.size()) + NodeSize + operandLen > MaxProgram)
        Error(RE_TOO_COMPLEX);
    std::uint8_t node[NodeSize + 3] = {op, 0, 0};
    std::copy(operand, operand + operandLen, node + NodeSize);
    Program.insert(Program.begin() + at, node, node + NodeSize + operandLen);
}

int TREParser::NewCounter()
{
    if (NextCounter > 255)
        Error(RE_TOO_COMPLEX); // counter ids are bytes
    return NextCounter++;
}

int TREParser::EmitCounterNode(std::uint8_t op, int counter, int count)
{
    const int at = EmitNode(op);
    EmitByte(static_cast<std::uint8_t>(counter));
    EmitByte(static_cast<std::uint8_t>(count & 0xFF));
    EmitByte(static_cast<std::uint8_t>(count >> 8));
    return at;
}

int TREParser::NextNode(int node) const
{
    const int offset = (Program[static_cast<size_t>(node) + 1] << 8) | Program[static_cast<size_t>(node) + 2];
    if (offset == 0)
        return -1;
    return Program[static_cast<size_t>(node)] == opBACK ? node - offset : node + offset;
}

void TREParser::Tail(int chain, int target)
{
    if (Sizing)
        return;
    int scan = chain;
    for (int next = NextNode(scan); next >= 0; next = NextNode(scan))
        scan = next;
    const int offset = Program[static_cast<size_t>(scan)] == opBACK ? scan - target : target - scan;
    Program[static_cast<size_t>(scan) + 1] = static_cast<std::uint8_t>(offset >> 8);
    Program[static_cast<size_t>(scan) + 2] = static_cast<std::uint8_t>(offset & 0xFF);
}

void TREParser::OperandTail(int node, int target)
{
    if (Sizing || node < 0 || Program[static_cast<size_t>(node)] != opBRANCH)
        return;
    Tail(node + NodeSize, target);
}

TREParser::TParsed TREParser::ParseExpression(bool group)
{
    int ret = -1;
    int groupNo = 0;
    if (group) {
        if (NextGroup >= 10)
            Error(RE_TOO_MANY_SUBEXPRESSIONS);
        groupNo = NextGroup++;
        ret = EmitNode(static_cast<std::uint8_t>(opOPEN + groupNo));
    }
    TParsed result{ret, true, false};

    int altStart = ParsePos;
    TParsed br = ParseAlternative();
    if (ret >= 0)
        Tail(ret, br.Node);
    else
        ret = br.Node;
    int lastBranch = br.Node;
    result.HasWidth = br.HasWidth;
    while (ParsePos < PatternLen && Peek() == '|') {
        const int bar = ParsePos++;
        const bool eitherOrder = Sizing && Peek() == '|';
        if (eitherOrder)
            ++ParsePos;
        const int rightStart = ParsePos;
        br = ParseAlternative();
        Tail(lastBranch, br.Node);
        lastBranch = br.Node;
        result.HasWidth = result.HasWidth && br.HasWidth;
        if (eitherOrder) {
            RewriteEitherOrder(altStart, bar);
            // The replacement as a whole precedes a further '||'.
        } else {
            altStart = rightStart;
        }
    }

    const int ender = EmitNode(static_cast<std::uint8_t>(group ? opCLOSE + groupNo : opEND));
    Tail(ret, ender);
    if (!Sizing)
        for (int b = ret; b >= 0; b = NextNode(b))
            OperandTail(b, ender);

    if (group) {
        if (ParsePos >= PatternLen || Peek() != ')')
            Error(RE_UNMATCHED_PARENTHESIS);
        ++ParsePos;
        --NextGroup;
    } else if (ParsePos < PatternLen) {
        Error(RE_UNMATCHED_PARENTHESIS); // a ')' left over
    }
    result.Node = ret;
    return result;
}

void TREParser::RewriteEitherOrder(int altStart, int bar)
{
    const std::string a = Pattern.substr(static_cast<size_t>(altStart), static_cast<size_t>(bar - altStart));
    const std::string b = Pattern.substr(static_cast<size_t>(bar) + 2, static_cast<size_t>(ParsePos - bar - 2));
    auto wrap = [](const std::string& s) { return (!s.empty() && s[0] == '(') ? s : "(" + s + ")"; };
    const std::string wa = wrap(a);
    const std::string wb = wrap(b);
    const std::string replacement = "((" + wa + wb + "?)|(" + wb + wa + "?))";
    if (static_cast<std::int64_t>(PatternLen) - (ParsePos - altStart) + static_cast<std::int64_t>(replacement.size()) >
        MaxProgram)
        Error(RE_TOO_COMPLEX);
    Pattern.replace(static_cast<size_t>(altStart), static_cast<size_t>(ParsePos - altStart), replacement);
    PatternLen = static_cast<std::int32_t>(Pattern.size());
    ParsePos = altStart + static_cast<std::int32_t>(replacement.size());
    Rewritten = true;
}

TREParser::TParsed TREParser::ParseAlternative()
{
    TParsed result{EmitNode(opBRANCH), false, false};
    int chain = -1;
    while (ParsePos < PatternLen && Peek() != '|' && Peek() != ')') {
        const TParsed piece = ParsePiece();
        result.HasWidth = result.HasWidth || piece.HasWidth;
        if (chain >= 0)
            Tail(chain, piece.Node);
        chain = piece.Node;
    }
    if (chain < 0)
        EmitNode(opNOTHING);
    return result;
}

bool TREParser::ParseBounds(int& low, int& high)
{
    ++ParsePos; // '{'
    auto number = [this]() {
        int value = -1;
        while (ParsePos < PatternLen && std::isdigit(static_cast<unsigned char>(Peek()))) {
            value = std::max(value, 0) * 10 + (Peek() - '0');
            if (value > MaxCount)
                Error(RE_INVALID_RANGE);
            ++ParsePos;
        }
        return value;
    };
    low = number();
    high = low;
    const bool comma = ParsePos < PatternLen && Peek() == ',';
    if (comma) {
        ++ParsePos;
        high = number();
    }
    if (low < 0 && high < 0)
        Error(RE_INVALID_RANGE);
    if (low >= 0 && high >= 0 && low > high)
        Error(RE_INVALID_RANGE);
    if (ParsePos >= PatternLen || Peek() != '}')
        Error(RE_INVALID_RANGE);
    ++ParsePos;
    return !comma;
}

// A bounded repeat of a small atom is compiled as its copies, the optional
// ones nested ("x{1,3}" as "x(x(x)?)?"), so that it costs what that form
// costs: the counter form reaches some counts on more than one path, which
// inside a loop multiplies with every iteration.
constexpr int MaxUnrolledCopies = 16;
constexpr int MaxUnrolledBytes = 4096;

int TREParser::ProgramEnd() const { return Sizing ? ProgramSize : static_cast<int>(Program.size()); }

bool TREParser::Unrollable(int atomBytes, int low, int high) const
{
    return low <= high && high >= 1 && high <= MaxUnrolledCopies && atomBytes * high <= MaxUnrolledBytes;
}

void TREParser::Unroll(int x, int atomStart, int low, int high)
{
    const int resume = ParsePos;
    std::vector<int> starts{x};
    for (int i = 1; i < high; ++i) {
        ParsePos = atomStart;
        const int copy = ParseAtom().Node;
        Tail(x, copy);
        starts.push_back(copy);
    }
    ParsePos = resume;
    // From the innermost optional copy out, each as "?" over the rest.
    for (int i = high - 1; i >= std::max(low, 0); --i) {
        const int at = starts[static_cast<size_t>(i)];
        InsertNode(opBRANCH, at);
        Tail(at, EmitNode(opBRANCH));
        const int nothing = EmitNode(opNOTHING);
        Tail(at, nothing);
        OperandTail(at, nothing);
    }
}

TREParser::TParsed TREParser::ParsePiece()
{
    const int atomStart = ParsePos;
    const int atomProgram = ProgramEnd();
    TParsed atom = ParseAtom();
    const int atomBytes = ProgramEnd() - atomProgram;
    const char op = ParsePos < PatternLen ? Peek() : '\0';
    if (op != '*' && op != '+' && op != '?' && op != '{')
        return atom;
    if (!atom.HasWidth && op != '?')
        Error(RE_INVALID_REPEAT);

    const int x = atom.Node;
    TParsed result{x, false, false};
    if (op == '{') {
        int low = 0;
        int high = 0;
        const bool exact = ParseBounds(low, high);
        if (Unrollable(atomBytes, low, high)) {
            Unroll(x, atomStart, low, high);
        } else if (exact) {
            if (low >= 2) {
                const int c = NewCounter();
                const std::uint8_t set[3] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(low & 0xFF),
                                             static_cast<std::uint8_t>(low >> 8)};
                InsertNode(opSETCOUNT, x, set, 3);
                const int xs = x + CounterNodeSize;
                Tail(x, xs);
                Tail(x, EmitCounterNode(opDECCOUNT, c, low));
                Tail(x, EmitCounterNode(opIFZERO, c, low));
                Tail(EmitNode(opBACK), xs);
                Tail(x, EmitNode(opNOTHING));
            }
        } else if (high < 0 && low > 0) {
            const int c = NewCounter();
            const std::uint8_t set[3] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(low & 0xFF),
                                         static_cast<std::uint8_t>(low >> 8)};
            InsertNode(opSETCOUNT, x, set, 3);
            const int xs = x + CounterNodeSize;
            Tail(x, xs);
            Tail(x, EmitCounterNode(opDECCOUNT, c, low));
            Tail(x, EmitCounterNode(opIFPOS, c, low));
            const int br1 = EmitNode(opBRANCH);
            Tail(x, br1);
            Tail(EmitNode(opBACK), xs);
            Tail(x, EmitNode(opBRANCH));
            Tail(x, EmitNode(opNOTHING));
        } else if (high < 0) {
            // {0,}: nothing is required, as with '*'.
            InsertNode(opBRANCH, x);
            OperandTail(x, EmitNode(opBACK));
            OperandTail(x, x);
            Tail(x, EmitNode(opBRANCH));
            Tail(x, EmitNode(opNOTHING));
        } else if (low <= 0) {
            // {,m} and {0,m}. An upper bound of 0 would loop for ever.
            if (high == 0)
                Error(RE_INVALID_RANGE);
            const int c = NewCounter();
            const std::uint8_t set[3] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(high & 0xFF),
                                         static_cast<std::uint8_t>(high >> 8)};
            InsertNode(opBRANCH, x);
            InsertNode(opSETCOUNT, x, set, 3);
            InsertNode(opBRANCH, x);
            const int br1 = x;
            const int setc = x + NodeSize;
            const int inner = setc + CounterNodeSize;
            const int xs = inner + NodeSize;
            Tail(setc, inner);
            Tail(xs, EmitCounterNode(opDECCOUNT, c, high));
            const int ifz = EmitCounterNode(opIFZERO, c, high);
            Tail(xs, ifz);
            Tail(EmitNode(opBACK), inner);
            const int br2 = EmitNode(opBRANCH);
            Tail(br1, br2);
            Tail(inner, br2);
            const int nothing = EmitNode(opNOTHING);
            Tail(br1, nothing);
            Tail(ifz, nothing);
        } else {
            const int c = NewCounter();
            const int c1 = NewCounter();
            const std::uint8_t setLow[3] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(low & 0xFF),
                                            static_cast<std::uint8_t>(low >> 8)};
            const std::uint8_t setHigh[3] = {static_cast<std::uint8_t>(c1), static_cast<std::uint8_t>(high & 0xFF),
                                             static_cast<std::uint8_t>(high >> 8)};
            InsertNode(opSETCOUNT, x, setHigh, 3);
            InsertNode(opSETCOUNT, x, setLow, 3);
            const int s2 = x + CounterNodeSize;
            const int xs = s2 + CounterNodeSize;
            Tail(x, s2);
            Tail(s2, xs);
            Tail(x, EmitCounterNode(opDECCOUNT, c1, high));
            Tail(x, EmitCounterNode(opDECCOUNT, c, low));
            Tail(x, EmitCounterNode(opIFZERO, c, low));
            Tail(EmitNode(opBACK), xs);
            Tail(x, EmitCounterNode(opSETCOUNT, c, 1));
            Tail(x, EmitNode(opBRANCH));
            const int ifz1 = EmitCounterNode(opIFZERO, c1, high);
            Tail(EmitNode(opBACK), xs);
            Tail(x, EmitNode(opBRANCH));
            const int nothing = EmitNode(opNOTHING);
            Tail(x, nothing);
            Tail(ifz1, nothing);
        }
    } else if (op == '*' && atom.Simple) {
        ++ParsePos;
        InsertNode(opSTAR, x);
    } else if (op == '*') {
        ++ParsePos;
        InsertNode(opBRANCH, x);
        OperandTail(x, EmitNode(opBACK));
        OperandTail(x, x);
        Tail(x, EmitNode(opBRANCH));
        Tail(x, EmitNode(opNOTHING));
    } else if (op == '+' && atom.Simple) {
        ++ParsePos;
        InsertNode(opPLUS, x);
        result.HasWidth = true;
    } else if (op == '+') {
        ++ParsePos;
        const int br = EmitNode(opBRANCH);
        Tail(x, br);
        Tail(EmitNode(opBACK), x);
        Tail(br, EmitNode(opBRANCH));
        Tail(x, EmitNode(opNOTHING));
        result.HasWidth = true;
    } else { // '?'
        ++ParsePos;
        InsertNode(opBRANCH, x);
        Tail(x, EmitNode(opBRANCH));
        const int nothing = EmitNode(opNOTHING);
        Tail(x, nothing);
        OperandTail(x, nothing);
    }
    if (ParsePos < PatternLen && (Peek() == '?' || Peek() == '*' || Peek() == '+'))
        Error(RE_NESTED_REPEAT);
    // After a complete bounded repeat, or after '+', a '{' begins a literal.
    if (op != '{' && ParsePos < PatternLen && Peek() == '{' && !result.HasWidth)
        Error(RE_INVALID_REPEAT);
    return result;
}

std::uint8_t TREParser::ParseEscape()
{
    if (ParsePos >= PatternLen)
        return '\\'; // a backslash that ends the pattern stands for itself
    const char c = Peek();
    ++ParsePos;
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'n': return 13; // the editor's line break
    case 'r': return 10;
    case 't': return 9;
    case 'b': return 8;
    case 'f': return 12;
    case 'x': {
        int value = HexValue(Peek());
        if (ParsePos >= PatternLen || value < 0)
            Error(RE_HEX_DIGIT_EXPECTED);
        ++ParsePos;
        const int second = ParsePos < PatternLen ? HexValue(Peek()) : -1;
        if (second >= 0) {
            value = value * 16 + second;
            ++ParsePos;
        }
        return static_cast<std::uint8_t>(value);
    }
    default: break;
    }
    if (c >= '0' && c <= '7') {
        int value = c - '0';
        for (int i = 0; i < 2 && ParsePos < PatternLen && Peek() >= '0' && Peek() <= '7'; ++i, ++ParsePos)
            value = value * 8 + (Peek() - '0');
        return static_cast<std::uint8_t>(value & 0xFF);
    }
    return static_cast<std::uint8_t>(c);
}

void TREParser::ParseClass(std::array<std::uint8_t, 256>& map)
{
    map.fill(0);
    auto member = [this]() -> std::uint8_t {
        const char c = Peek();
        ++ParsePos;
        return c == '\\' ? ParseEscape() : static_cast<std::uint8_t>(c);
    };
    if (ParsePos >= PatternLen || Peek() == ']')
        Error(RE_UNMATCHED_BRACKET);
    while (ParsePos >= PatternLen || Peek() != ']') {
        if (ParsePos >= PatternLen)
            Error(RE_UNMATCHED_BRACKET);
        const std::uint8_t low = member();
        std::uint8_t high = low;
        if (ParsePos < PatternLen && Peek() == '-') {
            ++ParsePos;
            if (ParsePos >= PatternLen || Peek() == ']')
                Error(RE_INVALID_RANGE);
            high = member();
            if (high < low)
                Error(RE_INVALID_RANGE);
        }
        for (int ch = low; ch <= high; ++ch)
            map[static_cast<size_t>(ch)] = 1;
    }
    ++ParsePos; // ']'
}

TREParser::TParsed TREParser::ParseAtom()
{
    const char c = Peek();
    if (c == '*' || c == '+' || c == '?')
        Error(RE_INVALID_REPEAT);
    ++ParsePos;
    auto emitMap = [this](std::uint8_t op, const std::array<std::uint8_t, 256>& map) {
        const int node = EmitNode(op);
        for (const std::uint8_t b : map)
            EmitByte(b);
        return TParsed{node, true, true};
    };
    auto emitLiteral = [this, &emitMap](const std::string& text) {
        // NUL ends the text of the stream, so a literal holding one never
        // matches: an empty class says so without cutting the literal.
        if (text.find('\0') != std::string::npos)
            return emitMap(opANYOF, std::array<std::uint8_t, 256>{});
        const int node = EmitNode(opEXACTLY);
        for (const char ch : text)
            EmitByte(static_cast<std::uint8_t>(ch));
        EmitByte(0);
        return TParsed{node, true, text.size() == 1};
    };
    switch (c) {
    case '^': return TParsed{EmitNode(opBOL), false, false};
    case '$': return TParsed{EmitNode(opEOL), false, false};
    case '.': return TParsed{EmitNode(opANY), true, true};
    case '(': {
        const TParsed group = ParseExpression(true);
        return TParsed{group.Node, group.HasWidth, false};
    }
    case '[': {
        const bool negated = Peek() == '^' && ParsePos < PatternLen;
        if (negated)
            ++ParsePos;
        std::array<std::uint8_t, 256> map{};
        ParseClass(map);
        return emitMap(negated ? opANYBUT : opANYOF, map);
    }
    case '"': {
        std::string text;
        for (;;) {
            if (ParsePos >= PatternLen)
                Error(RE_QUOTE_EXPECTED);
            const char ch = Peek();
            ++ParsePos;
            if (ch == '"')
                break;
            text += ch == '\\' ? static_cast<char>(ParseEscape()) : ch;
        }
        return emitLiteral(text);
    }
    case '\\': {
        if (ParsePos < PatternLen && IsClassEscape(Peek())) {
            const char letter = Peek();
            ++ParsePos;
            std::array<std::uint8_t, 256> map{};
            FillClass(map, letter);
            return emitMap(std::isupper(static_cast<unsigned char>(letter)) ? opANYBUT : opANYOF, map);
        }
        return emitLiteral(std::string(1, static_cast<char>(ParseEscape())));
    }
    default: return emitLiteral(std::string(1, c));
    }
}

// --- Matching -------------------------------------------------------------

std::int32_t TREParser::GetMatchPos(int index)
{
    if (index < 0 || index >= 256)
        Error(RE_INDEX_RANGE);
    return Positions[static_cast<size_t>(index)];
}

bool TREParser::AtEnd() const { return Stream->GetYYpos() >= Stream->GetNumChars(); }

char TREParser::Cur() const { return Stream->GetYYchar(); }

void TREParser::Step(std::int64_t n)
{
    Steps += n;
    if (Steps > MaxSteps)
        Error(RE_TOO_COMPLEX);
}

void TREParser::Record(std::int32_t pos)
{
    if (NextSlot > 254)
        Error(RE_INDEX_RANGE);
    Positions[static_cast<size_t>(NextSlot++)] = pos;
}

void TREParser::SetCounter(std::uint8_t id, std::int32_t value)
{
    CounterLog.emplace_back(id, Counters[id]);
    Counters[id] = value;
}

void TREParser::UndoCounters(std::size_t mark)
{
    while (CounterLog.size() > mark) {
        Counters[CounterLog.back().first] = CounterLog.back().second;
        CounterLog.pop_back();
    }
}

bool TREParser::MatchesOne(int atom, char c) const
{
    const std::uint8_t op = Program[static_cast<size_t>(atom)];
    const auto* operand = &Program[static_cast<size_t>(atom) + NodeSize];
    switch (op) {
    case opANY: return c != CR;
    case opANYOF: return operand[static_cast<unsigned char>(c)] != 0;
    case opANYBUT: return operand[static_cast<unsigned char>(c)] == 0;
    case opEXACTLY: return static_cast<char>(operand[0]) == c;
    default: return false;
    }
}

bool TREParser::MatchRepeat(int node, int depth)
{
    const int minimum = Program[static_cast<size_t>(node)] == opPLUS ? 1 : 0;
    const int atom = node + NodeSize;
    const std::int32_t start = Stream->GetYYpos();
    Record(start);
    const std::int32_t slotAfter = NextSlot;
    const std::int32_t mark = GroupMark;
    const std::size_t counters = CounterLog.size();
    std::int32_t count = 0;
    while (!AtEnd() && MatchesOne(atom, Cur())) {
        Step();
        Stream->yyadvance();
        ++count;
    }
    if (count < minimum)
        return false;
    const int next = NextNode(node);
    const bool literalNext = next >= 0 && Program[static_cast<size_t>(next)] == opEXACTLY;
    const char literal = literalNext ? static_cast<char>(Program[static_cast<size_t>(next) + NodeSize]) : '\0';
    if (depth >= MaxDepth)
        Error(RE_TOO_COMPLEX);
    for (std::int32_t len = count; len >= minimum; --len) {
        Step();
        Stream->SetYYpos(start + len);
        NextSlot = slotAfter;
        GroupMark = mark;
        UndoCounters(counters);
        if (literalNext && (AtEnd() || Cur() != literal))
            continue;
        if (MatchFrom(next, depth + 1))
            return true;
    }
    return false;
}

bool TREParser::MatchFrom(int node, int depth)
{
    while (node >= 0) {
        Step();
        const std::uint8_t op = Program[static_cast<size_t>(node)];
        const auto* operand = &Program[static_cast<size_t>(node) + NodeSize];
        switch (op) {
        case opEND: {
            const std::int32_t pos = Stream->GetYYpos();
            for (int i = NextSlot; i < NextSlot + 3 && i < 256; ++i)
                Positions[static_cast<size_t>(i)] = pos;
            return true;
        }
        case opBOL:
            if (AtEnd() || Cur() != CR)
                return false;
            Stream->yyadvance();
            break;
        case opEOL:
            if (AtEnd() || Cur() != CR)
                return false;
            Record(Stream->GetYYpos());
            break;
        case opANY:
        case opANYOF:
        case opANYBUT:
            if (AtEnd() || Cur() == '\0' || !MatchesOne(node, Cur()))
                return false;
            Record(Stream->GetYYpos());
            Stream->yyadvance();
            break;
        case opEXACTLY: {
            const std::int32_t start = Stream->GetYYpos();
            if (AtEnd() || Cur() != static_cast<char>(operand[0]))
                return false;
            for (const std::uint8_t* p = operand; *p; ++p) {
                if (AtEnd() || Cur() != static_cast<char>(*p)) {
                    Stream->SetYYpos(start);
                    return false;
                }
                Stream->yyadvance();
            }
            Record(start);
            break;
        }
        case opBRANCH: {
            const int next = NextNode(node);
            if (next < 0 || Program[static_cast<size_t>(next)] != opBRANCH) {
                node += NodeSize; // a single alternative simply continues
                continue;
            }
            if (depth >= MaxDepth)
                Error(RE_TOO_COMPLEX);
            const std::int32_t pos = Stream->GetYYpos();
            const std::int32_t slot = NextSlot;
            const std::int32_t mark = GroupMark;
            const std::size_t counters = CounterLog.size();
            for (int scan = node; scan >= 0 && Program[static_cast<size_t>(scan)] == opBRANCH; scan = NextNode(scan)) {
                if (MatchFrom(scan + NodeSize, depth + 1))
                    return true;
                Stream->SetYYpos(pos);
                NextSlot = slot;
                GroupMark = mark;
                UndoCounters(counters);
            }
            return false;
        }
        case opSTAR:
        case opPLUS: return MatchRepeat(node, depth);
        case opBACK:
        case opNOTHING: break;
        case opSETCOUNT: SetCounter(operand[0], operand[1] | (operand[2] << 8)); break;
        case opDECCOUNT: SetCounter(operand[0], Counters[operand[0]] - 1); break;
        case opIFZERO:
            // The node that physically follows is the loop's BACK.
            node = Counters[operand[0]] == 0 ? NextNode(node) : node + CounterNodeSize;
            continue;
        case opIFPOS: {
            const int next = NextNode(node);
            node = (Counters[operand[0]] > 0 && next >= 0) ? next + NodeSize : next;
            continue;
        }
        default:
            if (IsOpen(op)) {
                Record(Stream->GetYYpos());
                if (op == opOPEN + 1)
                    GroupMark = NextSlot;
            } else if (IsClose(op)) {
                if (op == opCLOSE + 1 && GroupMark >= 0) {
                    NextSlot = GroupMark + 1;
                    GroupMark = -1;
                }
            } else {
                return false;
            }
            break;
        }
        node = NextNode(node);
    }
    return false;
}

bool TREParser::TryMatch(std::int32_t pos)
{
    Positions.fill(-1);
    NextSlot = 0;
    GroupMark = -1;
    CounterLog.clear();
    Stream->SetYYpos(pos);
    return MatchFrom(1, 0);
}

bool TREParser::Search(TEdStream* stream, bool forward)
{
    ErrorCode = 0;
    Stream = stream;
    if (ProgramSize == 0 || !Stream || Program.empty() || Program[0] != ProgramMarker)
        Error(RE_INVALID_PARAMETER);
    Steps = 0;
    std::int32_t pos = std::clamp(Stream->GetYYpos(), 0, Stream->GetNumChars());
    if (!forward) {
        if (pos == 0)
            return false;
        --pos;
    }
    SearchStart = pos;
    for (;;) {
        if (TryMatch(pos))
            return true;
        if (forward) {
            if (pos >= Stream->GetNumChars())
                return false;
            ++pos;
        } else {
            if (pos == 0)
                return false;
            --pos;
        }
    }
}
