#pragma once
// Free functions over symbols, tables and procedures: Java and JVM type
// names and descriptors, which symbols fit a wanted type (with Java's
// widening and class rules, through the class lookup), the methods a
// class-typed symbol offers, and adding with the user's duplicate check.
#include <memory>
#include <string>
#include <vector>

#include "model/symbol.h"
#include "model/symboltable.h"

class TMethodInfo;
class TMosProcedure;

std::string JavaSourceTypeName(int typeCode, const std::string& className);
std::string JavaSourceTypeText(int typeCode, const std::string& className, bool isArray);
std::string JavaSourceTypeOfSymbol(const TSymbol* symbol);
TMosType GetSymbolMosType(const TSymbol* symbol);
std::string JvmTypeCode(int typeCode, const std::string& className);
std::string JvmTypeDescriptorOfType(int typeCode, const std::string& className, bool isArray);
std::string JvmTypeDescriptor(const TSymbol* symbol); // "V" for none
std::string JvmMethodDescriptor(const TMosProcedure* procedure);
std::string JvmMethodName(const TMosProcedure* procedure);
std::string JvmClassName(const TMosProcedure* procedure);
std::string ParameterTypesText(const symbol_list& symbols);

std::vector<TSymbol*> GetAssignableSymbols(const TSymbolTable* table);
std::vector<TSymbol*> FindSymbolsOfType(const TSymbolTable* table, int typeCode, const std::string& className,
                                        bool isArray);
std::unique_ptr<TSymbolTable> FilterAssignable(const TSymbolTable* table, int typeCode, const std::string& className,
                                               bool isArray);
std::vector<TMethodInfo*> GetCallableMethods(const TSymbol* symbol);
bool HasCallableMethods(const TSymbol* symbol);

bool IsSymbolOfType(const TSymbol* symbol, int typeCode, const std::string& className, bool isArray);
bool IsAssignmentCompatible(const TSymbol* symbol, int typeCode, const std::string& className, bool isArray);
bool NeedsObjectCast(const TSymbol* symbol, int typeCode, const std::string& className);
bool IsInNameList(const std::string& list, const std::string& name);

// Adds the symbol; a name already present shows "Duplicate variable names
// are not allowed", frees the symbol and gives false.
bool AddSymbolChecked(TSymbolTable* table, std::unique_ptr<TSymbol> symbol);
