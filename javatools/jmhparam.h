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
// comments, strings, text blocks and character literals do not count.
#include <memory>
#include <string>
#include <vector>

#include "javatools/jmfconv.h"

class TMosProcedure;
class TMosUnit;
class TStringList;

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
    void FindClassBody();
    bool NextDeclaration(int& index, std::string& text) const;
    void ReadInitialiser(const std::string& text);
    void ReadSignature(const std::string& text);
    TMosProcedure* MatchProcedure(const std::string& name, const std::string& signature) const;

    std::unique_ptr<TStringList> Lines;
    std::unique_ptr<TMosUnit> Unit;
    TJavaTypes JavaTypes;
    // Per line: whether it begins directly in the unit's class body.
    std::vector<bool> InClassBody;
};
