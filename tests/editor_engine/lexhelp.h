#pragma once
// Lexes a text with a parser and loads parsers from scripts and the Java
// tables, for the parser tests.
#include <string>
#include <vector>

#include "editor/engine/edstream.h"
#include "editor/javatables/javatables.h"
#include "editor/engine/syntaxmemoparser.h"
#include "editor/engine/textstore.h"
#include "platform/rtl/stream.h"

struct TLexed {
    int Value;
    int Length;
    bool operator==(const TLexed&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TLexed& t)
{
    return os << "{" << t.Value << "," << t.Length << "}";
}

// Lexes the whole of a store from its start; never more calls than
// characters (one more for an empty text), so a lexer that stops moving
// shows as a short or wrong list instead of a hang.
inline std::vector<TLexed> LexStore(TSyntaxMemoParser& parser, const TTextStore& store, std::uint8_t restart = 0)
{
    TEdStream stream(&store);
    stream.UseBuffer(store.GetBuffer(), 0, 0);
    parser.ParseInit(restart);
    std::vector<TLexed> tokens;
    const std::int32_t total = store.GetNumChars();
    while (!stream.yyeof() && static_cast<std::int32_t>(tokens.size()) <= total) {
        const std::int32_t before = stream.GetYYpos();
        std::int32_t kl = 0;
        const int value = parser.ParseStream(nullptr, stream, kl);
        tokens.push_back({value, kl});
        if (stream.GetYYpos() <= before)
            break;
    }
    return tokens;
}

// Line breaks in text may be written as '\n'; the store keeps them as CR.
inline std::vector<TLexed> Lex(TSyntaxMemoParser& parser, const std::string& text)
{
    TTextStore store;
    store.InsertText(0, text.c_str(), static_cast<std::int32_t>(text.size()));
    return LexStore(parser, store);
}

inline void CompileScriptText(TSyntaxMemoParser& parser, const std::string& script)
{
    TMemoryStream s;
    s.WriteBuffer(script.data(), static_cast<std::int64_t>(script.size()));
    s.SetPosition(0);
    parser.CompileFromStream(s);
}

inline void LoadJava(TSyntaxMemoParser& parser)
{
    RegisterJavaParserResource();
    parser.SetName("JavaParser");
    if (!parser.LoadFromResource(JavaParserResource))
        throw Exception("no Java tables");
}

inline std::vector<std::uint8_t> ParserBytes(TSyntaxMemoParser& parser)
{
    TMemoryStream s;
    parser.WriteParserData(s);
    return s.Bytes();
}
