// The section compilers of highlighting scripts: each section's entries
// become the parser's tables and settings.
#include <filesystem>

#include "editor/engine/symcompiler.h"
#include "editor/engine/syntaxmemoparser.h"
#include "editor/engine/tabcolumns.h"
#include "platform/rtl/format.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"

namespace {

TSM_MacroTableScripting*& MacroTableScripting()
{
    static TSM_MacroTableScripting* scripting = nullptr;
    return scripting;
}

} // namespace

void TSyntaxMemoParser::SetMacroTableScripting(TSM_MacroTableScripting* scripting)
{
    MacroTableScripting() = scripting;
}

TSM_MacroTableScripting* TSyntaxMemoParser::GetMacroTableScripting() { return MacroTableScripting(); }

class TSM_ScriptSections {
public:
    TSM_ScriptSections(TSyntaxMemoParser& parser, TSYM_Compiler& reader)
        : P(parser), R(reader), S(*parser.Settings)
    {
    }

    void Run()
    {
        Fetch();
        while (T() != symEOF) {
            switch (T()) {
            case symLANGUAGE: Language(); break;
            case symWORDS: Words(); break;
            case symKWTABLES: KeywordTables(); break;
            case symHANDLERS: Handlers(); break;
            case symTOKENS: Tokens(); break;
            case symMAP: Map(); break;
            case symEFFECTS: Effects(); break;
            case symSTATES: States(false); break;
            case symCONTAINERS: States(true); break;
            case symKEYS: Keys(); break;
            case symAUTOREPLACE: AutoReplace(); break;
            case symTEMPLATES: Templates(); break;
            default: Error(SM_SCRIPT_SYNTAX);
            }
        }
    }

private:
    // ---- compile routines ----

    std::int32_t T() const { return P.ScriptToken; }
    void Fetch() { P.ScriptToken = R.yylex(); }
    [[noreturn]] void Error(int id) const { R.RaiseError(SMParserStr(id)); }
    void Check(std::int32_t token, int error) const
    {
        if (T() != token)
            Error(error);
    }
    void Accept(std::int32_t token, int error)
    {
        Check(token, error);
        Fetch();
    }
    void FetchAccept(std::int32_t token, int error)
    {
        Fetch();
        Accept(token, error);
    }
    void SkipComma()
    {
        if (T() == symCOMMA)
            Fetch();
    }
    static void CheckRange(std::int32_t value, std::int32_t low, std::int32_t high)
    {
        if (value < low || value > high)
            throw ESyntaxMemo(Format(SMParserStr(SM_RANGE_ERROR), {low, high}));
    }
    bool StartsExpression() const { return T() == symNUMBER || T() == symLPAREN; }

    std::int32_t Term()
    {
        if (T() == symNUMBER) {
            const std::int32_t v = R.Number;
            Fetch();
            return v;
        }
        Accept(symLPAREN, SM_EXPRESSION_EXPECTED);
        if (!StartsExpression())
            Error(SM_EXPRESSION_EXPECTED);
        const std::int32_t v = Expression();
        Accept(symRPAREN, SM_RPAREN_EXPECTED);
        return v;
    }

    std::int32_t Expression()
    {
        if (!StartsExpression())
            Error(SM_SCRIPT_SYNTAX);
        auto v = static_cast<std::uint32_t>(Term());
        while (T() == symPLUS || T() == symMINUS || T() == symOR) {
            const std::int32_t op = T();
            Fetch();
            if (!StartsExpression())
                Error(SM_EXPRESSION_EXPECTED);
            const auto t = static_cast<std::uint32_t>(Term());
            v = op == symPLUS ? v + t : op == symMINUS ? v - t : v | t;
        }
        return static_cast<std::int32_t>(v);
    }

    std::int32_t ByteExpression()
    {
        const std::int32_t v = Expression();
        CheckRange(v, 0, 255);
        return v;
    }

    std::int32_t FetchExpression(bool equals = true)
    {
        Fetch();
        if (equals)
            Accept(symEQUALS, SM_EQUALS_EXPECTED);
        return Expression();
    }

    TSet256 ReadByteSet()
    {
        Accept(symLBRACKET, SM_LBRACKET_EXPECTED);
        TSet256 set;
        while (StartsExpression()) {
            set.Include(ByteExpression());
            SkipComma();
        }
        Accept(symRBRACKET, SM_RBRACKET_EXPECTED);
        return set;
    }

    // A set, or one value as a set of one.
    TSet256 SetOrValue()
    {
        if (T() == symLBRACKET)
            return ReadByteSet();
        return TSet256::Of({ByteExpression()});
    }

    std::string StringValue()
    {
        Check(symSTRING, SM_STRING_EXPECTED);
        std::string value;
        R.GetStrLiteral(value);
        Fetch();
        return value;
    }

    std::string StringText()
    {
        Check(symSTRING, SM_STRING_EXPECTED);
        std::string text = R.StringText;
        Fetch();
        return text;
    }

    std::string FetchString()
    {
        FetchAccept(symEQUALS, SM_EQUALS_EXPECTED);
        return StringValue();
    }

    // The literal is checked before the next token is read, so that an
    // error points at it.
    TSM_CharGroup ReadGroup()
    {
        Check(symSTRING, SM_STRING_EXPECTED);
        const std::string text = R.StringText;
        TSM_CharGroup group;
        int pos = 1;
        ParseSpecifier(text, pos, group);
        if (pos <= static_cast<int>(text.size()))
            Error(SM_SINGLE_CHAR_SPEC);
        Fetch();
        return group;
    }

    std::uint16_t GroupId(const TSM_CharGroup& group)
    {
        const int id = P.Keywords->GetCharSetID(group);
        if (id > 0xFFFF)
            Error(SM_NUMERIC_RANGE);
        return static_cast<std::uint16_t>(id);
    }

    void ParseSpecifier(const std::string& text, int& pos, TSM_CharGroup& group) const
    {
        try {
            TSM_CharGroup_SetFromString(text, pos, group);
        } catch (const Exception&) {
            Error(SM_CHAR_RANGE);
        }
    }

    TSM_EndChars ReadEndChars()
    {
        Check(symSTRING, SM_STRING_EXPECTED);
        const std::string text = R.StringText;
        TSM_EndChars chars;
        int pos = 1;
        while (pos <= static_cast<int>(text.size())) {
            if (chars.Count == 4)
                Error(SM_MAX_4_SPECS);
            TSM_CharGroup group;
            ParseSpecifier(text, pos, group);
            chars.Groups[chars.Count++] = GroupId(group);
        }
        Fetch();
        return chars;
    }

    // "match" "(" Expr ")": a custom routine.
    TSM_ActionSpec ReadMatch()
    {
        FetchAccept(symLPAREN, SM_LPAREN_EXPECTED);
        TSM_ActionSpec action;
        action.Custom = 1;
        action.Id = Expression();
        Accept(symRPAREN, SM_RPAREN_EXPECTED);
        P.UsesCustomParse = true;
        return action;
    }

    // A predefined routine id; character routines 0-2 and, where allowed,
    // token routines 10-20.
    TSM_ActionSpec ReadRoutine(bool tokenRoutines)
    {
        TSM_ActionSpec action;
        action.Id = Expression();
        const bool character = action.Id >= 0 && action.Id <= 2;
        const bool token = tokenRoutines && action.Id >= 10 && action.Id <= 20;
        if (!character && !token)
            Error(SM_NUMERIC_RANGE);
        return action;
    }

    std::uint8_t FontStyles()
    {
        Accept(symLBRACKET, SM_LBRACKET_EXPECTED);
        std::uint8_t style = 0;
        while (T() != symRBRACKET) {
            if (!StartsExpression())
                Error(SM_BAD_FONT_STYLE);
            const std::int32_t v = Expression();
            if (v >= 0 && v <= 7)
                style = static_cast<std::uint8_t>(style | (1u << v));
            SkipComma();
        }
        Fetch();
        return style;
    }

    // [ "[" [ "*" ] "]" ] Expr: the colour and its default flag.
    std::int32_t MarkedColour(std::uint8_t& marker)
    {
        FetchAccept(symEQUALS, SM_EQUALS_EXPECTED);
        marker = 0;
        if (T() == symLBRACKET) {
            Fetch();
            if (T() == symSTAR) {
                marker = 1;
                Fetch();
            }
            Accept(symRBRACKET, SM_RBRACKET_EXPECTED);
        }
        return Expression();
    }

    TSM_TokenStates& StatesOf(std::int32_t value, const TSet256& valid)
    {
        auto& slot = P.TokenStates[static_cast<size_t>(value)];
        if (!slot) {
            slot = std::make_unique<TSM_TokenStates>();
            slot->ValidStates = valid;
        } else {
            slot->ValidStates |= valid;
        }
        return *slot;
    }

    // ---- sections ----

    void Language()
    {
        P.CompileContext = "%%Language";
        Fetch();
        for (;;) {
            switch (T()) {
            case symNAME:
                P.CompileContext = "%%Language - Name";
                S.LanguageName = FetchString().substr(0, 35);
                break;
            case symCASE: P.KeywordCase = FetchExpression() != 0; break;
            case symOPTIONS: S.Options = static_cast<std::uint32_t>(FetchExpression()); break;
            case symEXAMPLETEXT: S.SampleText = FetchString(); break;
            case symEDITABLESTYLES: EditableStyles(); break;
            case symWORDWRAPCOLUMN: S.WrapColumn = FetchExpression(); break;
            case symGUTTER: S.GutterWidth = FetchExpression(); break;
            case symANCHOR:
                FetchAccept(symEQUALS, SM_EQUALS_EXPECTED);
                P.AnchorSet = SetOrValue();
                if (P.AnchorSet.Empty())
                    P.AnchorSet = TSet256::Of({0});
                break;
            case symINDENTSTEP: {
                const std::int32_t v = FetchExpression();
                CheckRange(v, 0, 20);
                S.IndentStep = v;
                break;
            }
            case symWRAPOVERRIDE: S.WrapOverrideMarks = FetchString().substr(0, 35); break;
            case symSTARTSTATE:
                FetchAccept(symEQUALS, SM_EQUALS_EXPECTED);
                if (T() == symLBRACKET) {
                    P.StartStates = ReadByteSet();
                } else {
                    P.StartStates = TSet256::Of({0});
                    P.StartStates.Include(ByteExpression());
                }
                break;
            case symSELTEXTCOLOR: S.SelTextColor = MarkedColour(S.SelTextDefault); break;
            case symSELTEXTBACK: S.SelBackColor = MarkedColour(S.SelBackDefault); break;
            case symGUTTERCOLOR: S.GutterColor = MarkedColour(S.GutterDefault); break;
            case symMARGINCOLOR: S.MarginColor = MarkedColour(S.MarginDefault); break;
            case symRIGHTMARGIN: S.RightMargin = FetchExpression(); break;
            case symMARGINWIDTH: S.MarginWidth = FetchExpression(); break;
            case symFONTNAME: S.FontName = FetchString(); break;
            case symFONTSIZE: S.FontSize = FetchExpression(); break;
            case symFONTCHARSET: {
                const std::int32_t v = FetchExpression();
                CheckRange(v, 0, 255);
                S.Charset = static_cast<std::uint8_t>(v);
                break;
            }
            case symTABCOLUMNS: {
                FetchAccept(symEQUALS, SM_EQUALS_EXPECTED);
                const std::string text = StringText();
                try {
                    TextToTabColumns(text, S.TabStops);
                } catch (const ESyntaxMemo& e) {
                    R.RaiseError(e.GetMessage());
                }
                break;
            }
            case symTABDEFAULT: S.DefaultTab = FetchExpression(); break;
            case symCONTEXTSTATES: ContextStates(); break;
            case symBOUNDSTATES:
                FetchAccept(symEQUALS, SM_EQUALS_EXPECTED);
                P.BoundStates = SetOrValue();
                break;
            case symGUTTERFONTNAME: GutterFont([this](TSM_FontSpec& f) { f.Name = FetchString(); }); break;
            case symGUTTERFONTSIZE: GutterFont([this](TSM_FontSpec& f) { f.Size = FetchExpression(); }); break;
            case symGUTTERFONTCOLOR: GutterFont([this](TSM_FontSpec& f) { f.Color = FetchExpression(); }); break;
            case symGUTTERFONTSTYLE:
                GutterFont([this](TSM_FontSpec& f) {
                    Fetch();
                    if (T() == symEQUALS)
                        Fetch();
                    f.Style = FontStyles();
                });
                break;
            default: return;
            }
        }
    }

    template <typename F>
    void GutterFont(F change)
    {
        TSM_FontSpec font = S.GetGutterFont();
        change(font);
        S.SetGutterFont(font);
    }

    void EditableStyles()
    {
        Fetch();
        if (T() == symEQUALS)
            Fetch();
        for (;;) {
            Accept(symLPAREN, SM_LPAREN_EXPECTED);
            TEditableEntry entry;
            entry.Name = StringValue().substr(0, 25);
            Accept(symCOMMA, SM_COMMA_EXPECTED);
            const std::int32_t style = Expression();
            if (style < 0 || style > 255)
                Error(SM_VALUE_0_255);
            entry.Style = static_cast<std::uint8_t>(style);
            Accept(symRPAREN, SM_RPAREN_EXPECTED);
            int slot = 1;
            while (slot <= 50 && !S.GetEditableEntry(slot).Name.empty())
                ++slot;
            if (slot > 50)
                Error(SM_TOO_MANY_STYLES);
            S.SetEditableEntry(slot, entry);
            if (T() != symCOMMA)
                return;
            Fetch();
        }
    }

    void ContextStates()
    {
        FetchAccept(symEQUALS, SM_EQUALS_EXPECTED);
        for (;;) {
            Accept(symLPAREN, SM_LPAREN_EXPECTED);
            std::vector<std::int32_t> values{ByteExpression()};
            for (;;) {
                SkipComma();
                if (!StartsExpression())
                    break;
                values.push_back(ByteExpression());
            }
            TSet256 set;
            if (T() == symLBRACKET)
                set = ReadByteSet();
            Accept(symRPAREN, SM_RPAREN_EXPECTED);
            for (const std::int32_t v : values) {
                if (!P.ContextStates[static_cast<size_t>(v)].Empty())
                    throw ESyntaxMemo(Format(SMParserStr(SM_CONTEXT_RESPECIFIED), {v}));
                P.ContextStates[static_cast<size_t>(v)] = set;
            }
            if (T() != symCOMMA)
                break;
            Fetch();
        }
        for (TSet256& set : P.ContextStates)
            if (set.Empty())
                set = P.StartStates;
    }

    void Words()
    {
        P.CompileContext = "%%Words";
        Fetch();
        while (T() == symSTRING) {
            const std::string word = StringValue();
            Check(symSTRING, SM_STRING_EXPECTED);
            P.CompileContext = "%%Words - " + R.StringText;
            const TSM_CharGroup group = ReadGroup();
            const std::int32_t value = ByteExpression();
            TSet256 states = TSet256::Of({0});
            if (T() == symLBRACKET)
                states = ReadByteSet();
            try {
                P.Keywords->Add(word, P.KeywordCase, group, states, value);
            } catch (const EKeywords&) {
                Error(SM_DUPLICATE_WORD);
            }
            TSet256 valid = TSet256::Of({0});
            valid |= states;
            StatesOf(value, valid);
        }
    }

    void KeywordTables()
    {
        P.CompileContext = "%%KwTables";
        Fetch();
        while (T() == symFORSTATE) {
            FetchAccept(symLBRACKET, SM_LBRACKET_EXPECTED);
            TSet256 states;
            while (StartsExpression()) {
                states.Include(ByteExpression());
                SkipComma();
            }
            Accept(symRBRACKET, SM_RBRACKET_EXPECTED);
            if (states.Empty())
                states = TSet256::Of({0});
            if (T() != symENDSWITH)
                Error(SM_LBRACKET_EXPECTED);
            Fetch();
            const std::string endText = StringText();
            Accept(symLPAREN, SM_LPAREN_EXPECTED);
            TStringList words;
            while (StartsExpression()) {
                const std::int32_t value = Expression();
                Accept(symIS, SM_SCRIPT_SYNTAX);
                for (;;) {
                    words.AddObject(StringText(), reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
                    if (T() != symCOMMA)
                        break;
                    Fetch();
                }
            }
            Accept(symRPAREN, SM_RPAREN_EXPECTED);
            try {
                S.DefineKeywordTable(states, endText, words, P.KeywordCase);
            } catch (const Exception& e) {
                R.RaiseError(e.GetMessage());
            }
        }
    }

    void Handlers()
    {
        P.CompileContext = "%%Handlers";
        Fetch();
        while (StartsExpression()) {
            const std::int32_t value = ByteExpression();
            P.CompileContext = "%%Handlers - " + std::to_string(value);
            auto h = std::make_unique<TSM_HandlerEntry>();
            bool custom = false;
            if (T() == symMATCH) {
                h->Step.HasAction = 1;
                h->Step.Action = ReadMatch();
                custom = true;
            } else if (T() == symSTRING) {
                h->Step.Group = GroupId(ReadGroup());
            } else {
                h->Step.HasAction = 1;
                h->Step.Action = ReadRoutine(true);
            }
            if (T() == symSTAR) {
                h->Step.Repeat = 1;
                Fetch();
            }
            if (!custom) {
                if (T() == symMATCH) {
                    h->End.HasAction = 1;
                    h->End.Action = ReadMatch();
                    h->End.Include = Expression() != 0;
                } else if (T() == symSTRING) {
                    h->End.Chars = ReadEndChars();
                    h->End.Include = Expression() != 0;
                }
            }
            if (P.Handlers[static_cast<size_t>(value)])
                Error(SM_DUPLICATE_HANDLER);
            P.Handlers[static_cast<size_t>(value)] = std::move(h);
        }
    }

    void Tokens()
    {
        P.CompileContext = "%%Tokens";
        Fetch();
        for (;;) {
            if (StartsExpression()) {
                TokenRule(-1);
                continue;
            }
            if (T() != symINSTATE)
                return;
            Fetch();
            const std::int32_t state = ByteExpression();
            Accept(symLPAREN, SM_LPAREN_EXPECTED);
            while (StartsExpression())
                TokenRule(state);
            Accept(symRPAREN, SM_RPAREN_EXPECTED);
        }
    }

    void TokenRule(std::int32_t state)
    {
        const std::int32_t value = ByteExpression();
        P.CompileContext = "%%Tokens - " + std::to_string(value);
        TSM_TokenEntry e;
        e.Token = static_cast<std::uint8_t>(value);
        TSet256 starts;
        if (T() == symSTRING) {
            const TSM_CharGroup group = ReadGroup();
            e.Start.Group = GroupId(group);
            for (int c = 0; c < 256; ++c)
                if (group.ContainsChar(static_cast<std::uint8_t>(c)))
                    starts.Include(c);
            TokenBodyAndEnd(e);
        } else {
            const std::int32_t id = Expression();
            if (id < 10 || id > 20)
                Error(SM_SCRIPT_SYNTAX);
            e.Start.HasAction = 1;
            e.Start.Action.Id = id;
            starts = STD_TokenData(id);
        }
        e.ValidStates = TSet256::Of({state < 0 ? 0 : state});
        if (T() == symLBRACKET)
            e.ValidStates |= ReadByteSet();

        TSM_StartTable* table = &P.StartTable;
        if (state >= 0) {
            auto& slot = P.StateStartTables[static_cast<size_t>(state)];
            if (!slot)
                slot = std::make_unique<TSM_StartTable>();
            P.StateTableSet.Include(state);
            table = slot.get();
        }
        for (int c = 0; c < 256; ++c)
            if (starts.Has(c) && table->Slots[static_cast<size_t>(c)])
                Error(SM_AMBIGIOUS_START);
        for (int c = 0; c < 256; ++c)
            if (starts.Has(c))
                table->Slots[static_cast<size_t>(c)] = std::make_unique<TSM_TokenEntry>(e);
        StatesOf(value, e.ValidStates);
    }

    void TokenBodyAndEnd(TSM_TokenEntry& e)
    {
        if (T() == symMATCH) {
            e.Body.HasAction = 1;
            e.Body.Action = ReadMatch();
            return;
        }
        if (T() == symSTRING) {
            e.Body.Group = GroupId(ReadGroup());
        } else {
            e.Body.HasAction = 1;
            e.Body.Action = ReadRoutine(false);
        }
        if (T() == symSTAR) {
            e.Body.Repeat = 1;
            Fetch();
        }
        if (T() == symMATCH) {
            e.End.HasAction = 1;
            e.End.Action = ReadMatch();
        } else if (T() == symSTRING) {
            e.End.Chars = ReadEndChars();
        } else {
            e.End.HasAction = 1;
            e.End.Action = ReadRoutine(false);
        }
        e.End.Include = Expression() != 0;
    }

    void Map()
    {
        P.CompileContext = "%%Map";
        Fetch();
        while (StartsExpression()) {
            const std::int32_t token = ByteExpression();
            P.CompileContext = "%%Map - " + std::to_string(token);
            S.SetMapEntry(token, static_cast<std::uint8_t>(ByteExpression()));
        }
    }

    void Effects()
    {
        P.CompileContext = "%%Effects";
        Fetch();
        while (StartsExpression()) {
            const std::int32_t style = ByteExpression();
            P.CompileContext = "%%Effects - " + std::to_string(style);
            TFormatEntry entry;
            entry.FontStyle = FontStyles();
            entry.Foreground = Expression();
            if (T() == symSTAR) {
                entry.DefaultFg = 1;
                Fetch();
            }
            entry.Background = Expression();
            if (T() == symSTAR) {
                entry.DefaultBg = 1;
                Fetch();
            }
            if (T() == symSTRING) {
                std::string value;
                R.GetStrLiteral(value);
                if (SameText(value, "hotspot")) {
                    entry.ActiveSite = 1;
                    Fetch();
                }
            }
            entry.InUse = 1;
            if (style != 0 && EffectsDefined.Has(style))
                Error(SM_DUPLICATE_EFFECT);
            EffectsDefined.Include(style);
            S.SetFormatEntry(style, entry);
        }
    }

    void StateChanges(TSM_TokenStates& r)
    {
        Accept(symLPAREN, SM_LPAREN_EXPECTED);
        while (T() == symPLUS || T() == symMINUS) {
            const bool add = T() == symPLUS;
            Fetch();
            const TSet256 set = SetOrValue();
            (add ? r.AddStates : r.RemoveStates) |= set;
        }
        Accept(symRPAREN, SM_RPAREN_EXPECTED);
    }

    void States(bool containers)
    {
        P.CompileContext = containers ? "%%Containers" : "%%States";
        Fetch();
        while (StartsExpression()) {
            const std::int32_t value = ByteExpression();
            P.CompileContext = (containers ? "%%Containers - " : "%%States - ") + std::to_string(value);
            TSM_TokenStates& r = StatesOf(value, TSet256::Of({0}));
            std::uint8_t ops = 0;
            if (!containers && (T() == symPUSH || T() == symPOP)) {
                ops = T() == symPUSH ? soPushBefore : soPopBefore;
                Fetch();
            }
            StateChanges(r);
            if (!containers && (T() == symPUSH || T() == symPOP)) {
                ops = T() == symPUSH ? soPushAfter : soPopAfter;
                Fetch();
            }
            if (containers) {
                r.Container = 1;
            } else {
                r.StackOps = ops;
                if (ops == soPopAfter)
                    r.AddStates = r.RemoveStates = TSet256();
            }
            r.NoChange = r.AddStates.Empty() && r.RemoveStates.Empty() ? 1 : 0;
        }
    }

    std::uint16_t Key()
    {
        if (StartsExpression())
            return static_cast<std::uint16_t>(ByteExpression());
        if (T() != symSTRING)
            Error(SM_KEY_SPEC_REQUIRED);
        std::string text;
        R.GetStrLiteral(text);
        if (text.size() != 1)
            Error(SM_SINGLE_CHAR_SPEC);
        Fetch();
        return static_cast<std::uint8_t>(AnsiUpperChar(text[0]));
    }

    TShiftState Modifiers()
    {
        TShiftState shift = 0;
        if (T() != symLBRACKET)
            return shift;
        Fetch();
        for (;; Fetch()) {
            if (T() == symSHIFT)
                shift |= ssShift;
            else if (T() == symALT)
                shift |= ssAlt;
            else if (T() == symCTRL)
                shift |= ssCtrl;
            else if (T() != symCOMMA)
                break;
        }
        Accept(symRBRACKET, SM_RBRACKET_EXPECTED);
        return shift;
    }

    void Binding(std::int32_t action)
    {
        const TShiftState shift = Modifiers();
        const TShortCut first = ShortCut(Key(), shift);
        TShortCut second = 0;
        if (T() == symCOMMA) {
            Fetch();
            second = ShortCut(Key(), 0);
        }
        try {
            S.KeyMap->DefineKeyAction(first, second, action);
        } catch (const Exception& e) {
            R.RaiseError(e.GetMessage());
        }
    }

    void Keys()
    {
        P.CompileContext = "%%Keys";
        Fetch();
        S.KeyMap->Clear();
        while (StartsExpression()) {
            const std::int32_t action = Expression();
            P.CompileContext = "%%Keys - " + std::to_string(action);
            if (T() == symLPAREN) {
                Fetch();
                Binding(action);
                while (T() == symBAR) {
                    Fetch();
                    Binding(action);
                }
                Accept(symRPAREN, SM_RPAREN_EXPECTED);
            }
            if (T() == symSTRING) {
                const std::string name = StringValue();
                if (name.empty())
                    Error(SM_BLANK_KEY_NAME);
                S.KeyMap->SetActionCodeName(action, name);
            }
        }
    }

    TSM_MacroTableScripting& Scripting() const
    {
        if (!MacroTableScripting())
            R.RaiseError("Auto-replace and code templates are not available");
        return *MacroTableScripting();
    }

    void AutoReplace()
    {
        P.CompileContext = "%%AutoReplace";
        TSM_MacroTableScripting& tables = Scripting();
        Fetch();
        tables.ClearAutoReplace(S);
        for (;;) {
            if (T() == symACTIONKEYS) {
                FetchAccept(symEQUALS, SM_EQUALS_EXPECTED);
                tables.SetActivateKeys(S, StringText());
            } else if (T() == symSTRING) {
                const std::string from = StringValue();
                Accept(symEQUALS, SM_EQUALS_EXPECTED);
                tables.AddAutoReplace(S, from, StringValue());
            } else {
                return;
            }
        }
    }

    void Templates()
    {
        P.CompileContext = "%%Templates";
        TSM_MacroTableScripting& tables = Scripting();
        Fetch();
        tables.ResetTemplates(S);
        for (;;) {
            if (T() == symHOTKEY) {
                FetchAccept(symEQUALS, SM_EQUALS_EXPECTED);
                Accept(symLPAREN, SM_LPAREN_EXPECTED);
                const TShiftState shift = Modifiers();
                const TShortCut key = ShortCut(Key(), shift);
                Accept(symRPAREN, SM_RPAREN_EXPECTED);
                tables.SetTemplateHotKey(S, key);
            } else if (T() == symSTRING) {
                const std::string name = StringValue();
                std::string description;
                if (T() == symLPAREN) {
                    Fetch();
                    description = StringValue();
                    Accept(symRPAREN, SM_RPAREN_EXPECTED);
                }
                Accept(symEQUALS, SM_EQUALS_EXPECTED);
                tables.AddTemplate(S, name, description, StringValue());
            } else {
                return;
            }
        }
    }

    TSyntaxMemoParser& P;
    TSYM_Compiler& R;
    TSM_Settings& S;
    TSet256 EffectsDefined;
};

void TSyntaxMemoParser::CompileFromStream(TStream& stream)
{
    Reset();
    CompileContext = "Header";
    CompileLine = 0;
    CompileColumn = 0;
    const std::string includePath = Script.empty() ? std::string()
                                                   : std::filesystem::path(Script).parent_path().string();
    struct TKeepPlace {
        TSyntaxMemoParser& P;
        ~TKeepPlace()
        {
            if (!P.Compiler)
                return;
            P.CompileLine = P.Compiler->Line;
            P.CompileColumn = P.Compiler->Column;
            P.Compiler.reset();
        }
    } keepPlace{*this};
    Compiler = std::make_unique<TSYM_Compiler>(stream, includePath);
    TSM_ScriptSections(*this, *Compiler).Run();
    for (TSet256& set : ContextStates)
        if (set.Empty())
            set = StartStates;
    NoStateTables = StateTableSet.Empty();
}
