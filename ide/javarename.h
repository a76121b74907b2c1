#pragma once
// A name renamed in Java text as the code editor's Java lexer cuts it:
// identifiers only, never the inside of a string, a character literal or
// a comment, never a longer name ("_a$b", "_ab") and never a member of
// another object ("other._a"; "this._a" is the name itself).
#include <optional>
#include <string>
#include <vector>

#include "model/javanamefinder.h"

class TSyntaxMemoParser;

// None when the text cannot be lexed place for place (a carriage return
// before a line feed): the caller says the name was left there.
std::optional<std::string> RenameJavaName(TSyntaxMemoParser& javaParser, const std::string& text,
                                          const std::string& oldName, const std::string& newName);

// The lines (from 1) where the text names what the query asks: the name as
// its own in the same sense, or as a member of one of its objects (itself
// named as its own); none when the text cannot be lexed place for place.
std::optional<std::vector<int>> JavaNameLines(TSyntaxMemoParser& javaParser, const std::string& text,
                                              const TJavaNameQuery& query);

// The project's finder answered by the lexer (null: nothing can be read).
TJavaNameLines JavaNameFinderOf(TSyntaxMemoParser* javaParser);
