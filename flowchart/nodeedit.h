#pragma once
// The node edit operations: each recognises one kind of token text by
// parsing it, reopens the dialog that made that kind on the parsed parts and
// hands back the new text and caption. They return false, touching nothing,
// for a text of another kind. Otherwise byteCode is emptied at once and
// refilled only on OK, so an empty byteCode afterwards means "no change".
// Callers pass copies, never a node's own fields.
#include <cstdint>
#include <string>

class QWidget;
class TMosUnit;
class TSymbolTable;

bool EditProcedureCall(QWidget* owner, std::string& byteCode, std::string& caption, TMosUnit* unit,
                       TSymbolTable* locals);
bool EditMethodCall(QWidget* owner, std::string& byteCode, std::string& caption, TSymbolTable* globals,
                    TSymbolTable* locals);
bool EditAssignment(QWidget* owner, std::string& byteCode, std::string& caption, TSymbolTable* globals,
                    TSymbolTable* locals);
bool EditForLoop(QWidget* owner, std::string& byteCode, std::string& caption, TSymbolTable* globals,
                 TSymbolTable* locals);
bool EditCondition(QWidget* owner, std::string& byteCode, std::string& caption, TSymbolTable* globals,
                   TSymbolTable* locals);
bool EditArrayIndex(QWidget* owner, std::string& byteCode, std::string& caption, TSymbolTable* globals,
                    TSymbolTable* locals);
bool EditCaseValue(QWidget* owner, std::string& byteCode, std::string& caption, std::uint8_t typeCode,
                   const std::string& className, bool isArray, TSymbolTable* globals, TSymbolTable* locals);
