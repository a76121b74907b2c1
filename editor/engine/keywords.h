#pragma once
// Keyword tables: a character tree mapping words to definitions, each valid
// in a set of lexer states and with a group of characters that may follow
// it; matches the longest valid keyword at a stream position, forward (the
// lexer) or backward over reversed words (templates and macros).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/engine/chargroup.h"
#include "editor/engine/smbase.h"
#include "platform/rtl/stringlist.h"

class TEdStream;

struct TKeywordDef {
    TSet256 States;
    std::uint8_t EndGroup = 0;
    std::intptr_t Value = 0;
    TKeywordDef* Next = nullptr;
    // The end group itself, and whether it lets any character follow.
    const TSM_CharGroup* End = nullptr;
    bool AnyEnd = true;
};

struct TKeywordNode {
    char Ch = ' ';
    TKeywordNode* Next = nullptr;
    TKeywordNode* Child = nullptr;
    TKeywordDef* Definitions = nullptr;
    TSet256 States;
    // The characters of the children: most words of a text leave the tree
    // at a character no child has, found without walking the level.
    TSet256 ChildChars;
};

using TKeywordNodeKill = std::function<void(std::intptr_t SomeInfo)>;

class TKeywords : public TSM_Base {
public:
    TKeywords();
    ~TKeywords() override;
    TKeywords(const TKeywords&) = delete;
    TKeywords& operator=(const TKeywords&) = delete;
    std::string ClassName() const override { return "TKeywords"; }

    void Clear();
    // Whether a word of the table may begin with c; the lexer asks before it
    // walks the table for every token.
    bool MayStartWord(char c, bool caseSensitive) const
    {
        const char folded = (!caseSensitive && c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        return FirstChar[static_cast<unsigned char>(folded)] != nullptr;
    }
    // The word of the one character c when no other word begins with c and
    // any character may follow it (an operator, a bracket): the lexer takes
    // it without a walk where its states are active.
    const TKeywordDef* SoleWord(char c, bool caseSensitive) const
    {
        const char folded = (!caseSensitive && c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        return SoleWords[static_cast<unsigned char>(folded)];
    }
    int GetCharSetID(const TSM_CharGroup& group) { return CharGroups.IdOfSet(group); }
    int GetMaxCS() const { return CharGroups.GetCount(); }
    static TKeywordNode* NewTreeNode();
    TKeywordNode* GetNode(TKeywordNode*& head, TKeywordNode* node, char c, const TSet256& states);

    // EKeywords "Duplicate keyword - '%s'" when the word already has a
    // definition in one of the states.
    virtual void Add(const std::string& word, bool caseSensitive, const TSM_CharGroup& endGroup,
                     const TSet256& states, std::intptr_t value);
    virtual const TKeywordDef* MatchStream(TEdStream& stream, bool caseSensitive, bool forward,
                                           std::int32_t& lineOffset, std::int32_t& startPos, std::int32_t& len);
    // TKeywords' MatchStream forward, without the start it reports: the
    // lexer's call for every token.
    const TKeywordDef* MatchForward(TEdStream& stream, bool caseSensitive, std::int32_t& len)
    {
        const TKeywordDef* found = nullptr;
        std::int32_t length = 1;
        if (MatchInRecord(stream, caseSensitive, found, length)) {
            len = length;
            return found;
        }
        std::int32_t lineOffset = 0;
        std::int32_t startPos = 0;
        return MatchWalk(stream, caseSensitive, true, lineOffset, startPos, len);
    }
    TKeywordNode* MatchKeyword(const std::string& word, int& reached, bool caseSensitive) const;

    bool CaseSensitive = false;
    TSM_CharGroupManager CharGroups;
    TKeywordNode* Root = nullptr;
    std::array<TKeywordNode*, 256> FirstChar{};
    TKeywordNodeKill OnNodeKill;
    TSet256 ActiveStates;

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override { return std::make_unique<TKeywords>(); }

private:
    void FreeLevel(TKeywordNode* node);
    std::array<const TKeywordDef*, 256> SoleWords{};
    bool DefinitionFits(const TKeywordDef* def, char next) const
    {
        if (!def->States.Intersects(ActiveStates))
            return false;
        return def->AnyEnd || def->End->ContainsChar(static_cast<unsigned char>(next));
    }
    bool MatchInRecord(TEdStream& stream, bool caseSensitive, const TKeywordDef*& best, std::int32_t& len);
    const TKeywordDef* MatchWalk(TEdStream& stream, bool caseSensitive, bool forward, std::int32_t& lineOffset,
                                 std::int32_t& startPos, std::int32_t& len);
};

// An end group, its states and value, kept with each word of a
// TSyntaxKeywords so that the table can be written out.
class TEndStyleObject : public TObject {
public:
    TEndStyleObject(const TSM_CharGroup& group, const TSet256& states, std::int32_t value);
    std::string ClassName() const override { return "TEndStyleObject"; }
    TSM_CharGroup Group;
    TSet256 States;
    std::int32_t Value = 0;
};

// Final: the lexer matches its words through MatchForward.
class TSyntaxKeywords final : public TKeywords {
public:
    TSyntaxKeywords() = default;
    ~TSyntaxKeywords() override;
    std::string ClassName() const override { return "TSyntaxKeywords"; }

    void Add(const std::string& word, bool caseSensitive, const TSM_CharGroup& endGroup, const TSet256& states,
             std::intptr_t value) override;
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;

    // Every word as added, each with its TEndStyleObject (owned).
    TStringList Words;

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override { return std::make_unique<TSyntaxKeywords>(); }

private:
    void FreeWords();
};
