#pragma once
// The reader of highlighting scripts: white space and comments, macros
// (#define and the predefined names), conditional parts, included files,
// reserved words as token codes, and errors that carry the reading place.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/persistent.h"

class TStream;

KORVEX_EXCEPTION_CLASS(ESYM_COMP_ERROR, Exception)

enum TSYM_CompilerState : unsigned { symcsNOEXPAND = 1, symcsCONDITIONAL = 2, symcsSKIPPING = 4 };
using TSYM_CompilerStates = unsigned;

// Token codes of yylex.
enum : std::int32_t {
    symLANGUAGE = 20, symNAME = 21, symCASE = 22, symOPTIONS = 23, symWORDS = 24, symEQUALS = 25,
    symHANDLERS = 26, symTOKENS = 27, symMAP = 28, symEFFECTS = 29, symEXAMPLETEXT = 33,
    symEDITABLESTYLES = 34, symLPAREN = 35, symRPAREN = 36, symCOMMA = 37, symPLUS = 38, symMINUS = 39,
    symLBRACKET = 40, symRBRACKET = 41, symQUERY = 42, symWORDWRAPCOLUMN = 43, symGUTTER = 44,
    symANCHOR = 45, symSTATES = 46, symINDENTSTEP = 47, symWRAPOVERRIDE = 48, symCONTAINERS = 49,
    symKEYS = 50, symSHIFT = 51, symCTRL = 52, symALT = 53, symSTARTSTATE = 54, symSELTEXTCOLOR = 55,
    symSELTEXTBACK = 56, symRIGHTMARGIN = 57, symFONTNAME = 58, symFONTSIZE = 59, symTABCOLUMNS = 60,
    symTABDEFAULT = 61, symCONTEXTSTATES = 62, symINSTATE = 63, symBOUNDSTATES = 64, symGUTTERCOLOR = 65,
    symMATCH = 66, symBAR = 67, symAUTOREPLACE = 68, symTEMPLATES = 69, symMARGINCOLOR = 70,
    symMARGINWIDTH = 71, symSTAR = 72, symACTIONKEYS = 73, symHOTKEY = 74, symKWTABLES = 75,
    symFORSTATE = 76, symENDSWITH = 77, symIS = 78, symPUSH = 79, symPOP = 80, symOR = 81,
    symFONTCHARSET = 82, symIDENTIFIER = 90, symNUMBER = 91, symSTRING = 92, symEOF = 93, symBADCHAR = 94,
    symGUTTERFONTNAME = 95, symGUTTERFONTSIZE = 96, symGUTTERFONTCOLOR = 97, symGUTTERFONTSTYLE = 98,
};

// Words compared without regard to case: macro texts or token codes.
class TWordStore : public TObject {
public:
    std::string ClassName() const override { return "TWordStore"; }
    void AddMacro(const std::string& name, const std::string& text);
    void AddWord(const std::string& name, std::int32_t value);
    // Null when the name is no macro.
    const std::string* FindMacroText(const std::string& name) const;
    bool IsMacro(const std::string& name) const { return FindMacroText(name) != nullptr; }
    // The value of the longest word at p (not ending inside an identifier);
    // p moves past it. -1 and p unchanged without one.
    std::int32_t LongestMatch(const char*& p) const;
    void Clear();

private:
    struct TEntry {
        std::int32_t Value = -1;
        bool HasText = false;
        std::string Text;
    };
    std::map<std::string, TEntry> Entries; // by lower-cased name
    size_t MaxLength = 0;
};

class TSYM_Compiler : public TObject {
public:
    // Reads the whole stream; the include path is the folder of #include
    // files named in angle brackets.
    TSYM_Compiler(TStream& source, std::string includePath);
    std::string ClassName() const override { return "TSYM_Compiler"; }

    std::int32_t yylex();
    void GetStrLiteral(std::string& s);
    // ESYM_COMP_ERROR "** ERROR near line %d, Column %d: %s".
    [[noreturn]] void RaiseError(const std::string& message) const;

    std::int32_t Token = 0;
    std::string StringText; // the last literal as written
    std::string Identifier;
    std::int32_t Number = 0;
    std::int32_t BadChar = 0;
    std::int32_t Line = 0;
    std::int32_t Column = 0;
    std::string IncludePath;
    std::string DefineName;
    std::string DefineValue;
    std::string Directive;
    TSYM_CompilerStates States = 0;

private:
    struct TNest {
        std::string Name;
        std::string Text;
        const char* Resume = nullptr;
    };

    char CChar();
    void NextChar();
    std::int32_t NextLexeme();
    void Nest(const std::string& name, std::string text);
    bool RunDirective(const std::string& name);
    void DoDefine();
    void DoIfdef(bool ifndef);
    void DoElse();
    void DoEndif();
    void DoInclude();
    std::string ReadIdentifier();
    void ReadDecimalNumber();
    void ReadStringLiteral();
    void SkipLine();

    TWordStore Macros;
    TWordStore Words;
    std::vector<std::unique_ptr<TNest>> MacroNest;
    std::vector<TSYM_CompilerStates> CondStack;
    std::string Script;
    const char* Cur = nullptr;
    std::string LiteralValue;
    std::string LiteralRaw;
};

// The script's text with lone LF line ends made CR, as the reader counts
// lines by CR.
std::string SYM_NormaliseLineEnds(const std::string& text);
