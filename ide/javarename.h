#pragma once
// A name renamed in Java text as the code editor's Java lexer cuts it:
// identifiers only, never the inside of a string, a character literal or
// a comment, never a longer name ("_a$b", "_ab") and never a member of
// another object ("other._a"; "this._a" is the name itself).
#include <optional>
#include <string>

class TSyntaxMemoParser;

// None when the text cannot be lexed place for place (a carriage return
// before a line feed): the caller says the name was left there.
std::optional<std::string> RenameJavaName(TSyntaxMemoParser& javaParser, const std::string& text,
                                          const std::string& oldName, const std::string& newName);
