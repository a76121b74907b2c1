#pragma once
// What the model asks of the class registry: finding classes, interfaces,
// and a class's members, ancestors and methods. The registry implements it
// and the main window hands it out (GetClassLookup); without one, no class
// is known.
#include <cstdint>
#include <string>
#include <vector>

#include "model/flag.h"

class TClassInfo;
class TMethodInfo;
class TSymbol;
class TSymbolTable;

struct TClassMethodView {
    TMethodInfo* Method = nullptr;
    std::string Name;
    std::string Caption;
    TFlag Flags; // method bits: 0 abstract, 1 final, 2 constructor
    const TSymbol* Result = nullptr;
    const TSymbolTable* Parameters = nullptr; // the method's own table
};

struct TClassView {
    std::string ClassName;
    std::string AncestorList; // comma-separated, most distant first
    const TSymbolTable* Members = nullptr;
    std::vector<TClassMethodView> Methods; // in the class's method order
};

class TClassLookup {
public:
    virtual ~TClassLookup() = default;
    virtual TClassInfo* FindClass(const std::string& className) = 0;
    virtual bool IsInterface(const std::string& className) = 0;
    virtual bool Implements(const std::string& interfaceName, TClassInfo* info) = 0;
    // False when the record cannot be described.
    virtual bool DescribeClass(TClassInfo* info, TClassView& view) = 0;
};
