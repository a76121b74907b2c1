// The highlighting script reader: tokens, macros, conditionals, includes.
#include "editor/engine/symcompiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/rtl/stream.h"

namespace {

struct TReader {
    TMemoryStream Source;
    std::unique_ptr<TSYM_Compiler> Compiler;

    explicit TReader(const std::string& text, const std::string& includePath = {})
    {
        Source.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
        Source.SetPosition(0);
        Compiler = std::make_unique<TSYM_Compiler>(Source, includePath);
    }
    TSYM_Compiler* operator->() { return Compiler.get(); }

    // Every token up to the end of input.
    std::vector<std::int32_t> All()
    {
        std::vector<std::int32_t> tokens;
        for (std::int32_t t = Compiler->yylex(); t != symEOF; t = Compiler->yylex())
            tokens.push_back(t);
        return tokens;
    }
};

std::string ErrorOf(const std::string& text, const std::string& includePath = {})
{
    try {
        TReader r(text, includePath);
        r.All();
    } catch (const ESYM_COMP_ERROR& e) {
        return e.GetMessage();
    }
    return "no error";
}

std::string Literal(const std::string& text)
{
    TReader r(text);
    EXPECT_EQ(r->yylex(), symSTRING);
    std::string value;
    r->GetStrLiteral(value);
    return value;
}

} // namespace

TEST(ScriptReader, ReservedWordsSymbolsAndNumbers)
{
    TReader r("%%Language name= ( ) , + - [ ] ? * | or InState %%handler %%HANDLERS 42 'text'");
    EXPECT_EQ(r.All(), (std::vector<std::int32_t>{symLANGUAGE, symNAME, symEQUALS, symLPAREN, symRPAREN, symCOMMA,
                                                  symPLUS, symMINUS, symLBRACKET, symRBRACKET, symQUERY, symSTAR,
                                                  symBAR, symOR, symINSTATE, symHANDLERS, symHANDLERS, symNUMBER,
                                                  symSTRING}));
}

TEST(ScriptReader, CommentsAndLineEnds)
{
    TReader r("// line\n/* block\n * more */ 1 /*/ 2 /* unterminated");
    EXPECT_EQ(r->yylex(), symNUMBER);
    EXPECT_EQ(r->Number, 1);
    EXPECT_EQ(r->Line, 2);
    EXPECT_EQ(r->yylex(), symNUMBER); // "/*/" is a whole comment
    EXPECT_EQ(r->Number, 2);
    EXPECT_EQ(r->yylex(), symEOF);
}

TEST(ScriptReader, MacrosExpandThroughEachOther)
{
    TReader r("#define A B\n#define B 5\nA clRed");
    EXPECT_EQ(r->yylex(), symNUMBER);
    EXPECT_EQ(r->Number, 5);
    EXPECT_EQ(r->yylex(), symNUMBER); // reading resumes after A once both texts end
    EXPECT_EQ(r->Number, 255);
    EXPECT_EQ(r->yylex(), symEOF);
}

TEST(ScriptReader, ConditionalPartsNest)
{
    TReader r("#ifdef X\n#define Y 1\n#ifdef Z\n'a'\n#else\n'b'\n#endif\n#endif\n"
              "#ifndef Y\n7\n#ifdef __sensitive\n8\n#else\n9\n#endif\n#endif\n");
    EXPECT_EQ(r.All(), (std::vector<std::int32_t>{symNUMBER, symNUMBER}));
    EXPECT_EQ(r->Number, 8);
}

TEST(ScriptReader, ErrorsCarryThePlace)
{
    struct TCase {
        const char* Script;
        const char* Message;
    } const cases[] = {
        {"#define A B\n#define B A\nA", "** ERROR near line 3, Column 4: Recursive expansion of macro 'a'"},
        {"#Define X", "** ERROR near line 1, Column 2: Unknown character in input stream: #$23"},
        {"\n  colour", "** ERROR near line 2, Column 9: Identifier \"colour\" Unknown"},
        {"nameX", "** ERROR near line 1, Column 6: Identifier \"nameX\" Unknown"},
        {"#define 5", "** ERROR near line 1, Column 9: Macro name expected"},
        {"#ifdef 'x'", "** ERROR near line 1, Column 8: Macro name expected after #ifdef"},
        {"#include x", "** ERROR near line 1, Column 10: #include filename not enclosed in \"...\" or <...>"},
        {"#include \"abc\n", "** ERROR near line 1, Column 14: #include filename missing terminating \""},
        {"#include <nothere.inc>", "** ERROR near line 1, Column 23: Unable to open #include file <nothere.inc>"},
        // A device would be read for ever, a directory opens as an empty stream.
        {"#include \"/dev/zero\"", "** ERROR near line 1, Column 21: Unable to open #include file \"/dev/zero\""},
        {"#include \"/tmp\"", "** ERROR near line 1, Column 16: Unable to open #include file \"/tmp\""},
        {"#endif", "** ERROR near line 1, Column 7: #endif without #ifdef or #ifndef"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ErrorOf(c.Script), c.Message) << c.Script;
}

TEST(ScriptReader, KeywordNeedsItsEnd)
{
    TReader r("name=");
    EXPECT_EQ(r.All(), (std::vector<std::int32_t>{symNAME, symEQUALS}));
}

TEST(ScriptReader, StringLiterals)
{
    EXPECT_EQ(Literal("'a\\\r\n  \\b'"), "ab");
    EXPECT_EQ(Literal("'x\\101\\n'"), "xA\r");
    EXPECT_EQ(Literal("''"), "");
    EXPECT_EQ(Literal("'\\x41\\t\\S\\e\\q'"), "A\t \x1bq");
    EXPECT_EQ(Literal("'cut\\0here'"), "cut");
    TReader r("'[^\\n]'");
    EXPECT_EQ(r->yylex(), symSTRING);
    EXPECT_EQ(r->StringText, "[^\\n]"); // as written
}

TEST(ScriptReader, IncludedFilesAndTheirRecursion)
{
    const auto dir = std::filesystem::temp_directory_path() / ("korvex_symc_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "values.inc") << "#define SEVEN 7\n3\n";
    std::ofstream(dir / "self.inc") << "#include <self.inc>\n";
    TReader r("#include <values.inc>\nSEVEN", dir.string());
    EXPECT_EQ(r.All(), (std::vector<std::int32_t>{symNUMBER, symNUMBER}));
    EXPECT_EQ(r->Number, 7);
    const std::string error = ErrorOf("#include <self.inc>", dir.string());
    EXPECT_NE(error.find("Recursive expansion of macro '-file-: "), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

TEST(ScriptReader, NulEndsTheScript)
{
    TReader r(std::string("1\0 2", 4));
    EXPECT_EQ(r.All(), (std::vector<std::int32_t>{symNUMBER}));
}
