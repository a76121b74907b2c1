#pragma once
// JMHParam: completes a blackbox header unit from the class's Java source,
// read as plain text line by line: the parameters of every constructor and
// method whose signature it matches get the names written in the source
// (and captions made from them), and every public member the source
// initialises gets that initial value.
//
// A declaration counts only directly in the body of the unit's class
// (nested classes by "$" in the unit's name), or outside any class; those
// of other nested, local and anonymous classes are skipped. Braces inside
// comments, strings, text blocks and character literals do not count, nor
// does any declaration inside a comment or a text block.
//
// The source is read as Java reads it, its Unicode escapes translated into
// the program's Latin-1, as are the letters of a UTF-8 source, so that a
// name reads the same however its letters are written. A parameter's
// class is told by the name the source writes, placed as Java places it
// (type variables, member classes, imports, the package) among the classes
// the description names; a name it cannot place fits by its short name
// only when no other overload of the method could fit, so that no
// parameter takes another's name.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "javatools/jmfconv.h"

class TMosProcedure;
class TMosUnit;
class TStringList;

// Where a source's short type names come from.
struct TSourceTypeNames {
    std::string Package;
    std::map<std::string, std::string> Imported; // short name -> class
    std::vector<std::string> OnDemand;           // packages and classes imported with ".*"
    std::vector<std::string> Enclosing;          // the unit's class and those around it, binary names
    std::vector<std::string> TypeVariables;      // of those classes
    std::string SuperClass;                      // the unit's, as the description names it
    std::set<std::string> Known;                 // the classes the description names, and their outer classes
};

class JMHParam {
public:
    // Loads the source (the string list's error when it cannot), then takes
    // the unit over; when loading raises, the unit stays the caller's. With
    // the description's type names of the unit's procedures, a source's
    // float and double are told apart; without, double matches nothing.
    JMHParam(const std::string& sourcePath, std::unique_ptr<TMosUnit>& unit, TJavaTypes javaTypes = {});
    ~JMHParam();
    JMHParam(const JMHParam&) = delete;
    JMHParam& operator=(const JMHParam&) = delete;

    // Reads every declaration; one cut off by the end of the file ends the
    // read, keeping what was changed before.
    void Parse();
    TMosUnit* GetUnit() const { return Unit.get(); }

private:
    void TranslateUnicodeEscapes();
    void ScanSource();
    void ReadKnownClasses();
    void ReadTypeScope(const std::string& code);
    bool NextDeclaration(int& index, std::string& text) const;
    void ReadInitialiser(const std::string& text);
    void ReadSignature(const std::string& text);

    std::unique_ptr<TStringList> Lines;
    std::unique_ptr<TMosUnit> Unit;
    TJavaTypes JavaTypes;
    // Per line: whether it begins directly in the unit's class body, out
    // of any comment and text block.
    std::vector<bool> InClassBody;
    TSourceTypeNames TypeNames;
};
