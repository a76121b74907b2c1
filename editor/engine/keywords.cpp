#include "editor/engine/keywords.h"

#include <vector>

#include "editor/engine/edstream.h"
#include "platform/rtl/format.h"

namespace {

char Fold(char c, bool caseSensitive) { return (!caseSensitive && c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string FoldWord(const std::string& word, bool caseSensitive)
{
    std::string w = word;
    for (char& c : w)
        c = Fold(c, caseSensitive);
    return w;
}

unsigned char U(char c) { return static_cast<unsigned char>(c); }

// The node of c in the level starting at node, or nil.
TKeywordNode* FindInLevel(TKeywordNode* node, char c)
{
    while (node && U(node->Ch) < U(c))
        node = node->Next;
    return (node && node->Ch == c) ? node : nullptr;
}

} // namespace

TKeywords::TKeywords() { GetCharSetID(TSM_CharGroup()); }

TKeywords::~TKeywords() { Clear(); }

TKeywordNode* TKeywords::NewTreeNode() { return new TKeywordNode(); }

void TKeywords::FreeLevel(TKeywordNode* node)
{
    while (node) {
        FreeLevel(node->Child);
        std::vector<TKeywordDef*> defs;
        for (TKeywordDef* d = node->Definitions; d; d = d->Next)
            defs.push_back(d);
        for (auto it = defs.rbegin(); it != defs.rend(); ++it) {
            if (OnNodeKill)
                OnNodeKill((*it)->Value);
            delete *it;
        }
        TKeywordNode* next = node->Next;
        delete node;
        node = next;
    }
}

void TKeywords::Clear()
{
    FreeLevel(Root);
    Root = nullptr;
    FirstChar.fill(nullptr);
    SoleWords.fill(nullptr);
    CharGroups.Clear();
    CaseSensitive = false;
}

TKeywordNode* TKeywords::GetNode(TKeywordNode*& head, TKeywordNode* node, char c, const TSet256& states)
{
    TKeywordNode* prev = nullptr;
    while (node && U(node->Ch) < U(c)) {
        prev = node;
        node = node->Next;
    }
    if (node && node->Ch == c) {
        node->States |= states;
        return node;
    }
    TKeywordNode* fresh = NewTreeNode(); // owned by the tree from here on
    fresh->Ch = c;
    fresh->States = states;
    fresh->Next = node;
    (prev ? prev->Next : head) = fresh;
    return fresh;
}

void TKeywords::Add(const std::string& word, bool caseSensitive, const TSM_CharGroup& endGroup,
                    const TSet256& states, std::intptr_t value)
{
    CaseSensitive = caseSensitive;
    if (word.empty())
        return;
    const std::string w = FoldWord(word, caseSensitive);
    SoleWords[U(w[0])] = nullptr; // until the word is in
    TKeywordNode** head = &Root;
    TKeywordNode* node = nullptr;
    for (size_t i = 0; i < w.size(); ++i) {
        if (node)
            node->ChildChars.Include(U(w[i]));
        node = GetNode(*head, *head, w[i], states);
        if (i == 0 && !FirstChar[U(w[0])])
            FirstChar[U(w[0])] = node;
        head = &node->Child;
    }
    TKeywordDef** tail = &node->Definitions;
    for (; *tail; tail = &(*tail)->Next)
        if ((*tail)->States.Intersects(states))
            throw EKeywords(Format(SMLoadStr(SM_DUPLICATE_KEYWORD), {w}));
    auto def = std::make_unique<TKeywordDef>();
    def->States = states;
    def->EndGroup = static_cast<std::uint8_t>(GetCharSetID(endGroup));
    def->End = &CharGroups.GetCharSet(def->EndGroup);
    def->AnyEnd = def->End->IsEmpty();
    def->Value = value;
    *tail = def.release(); // owned by the tree
    const TKeywordNode* first = FirstChar[U(w[0])];
    const TKeywordDef* only = first->Definitions;
    if (!first->Child && !only->Next && only->AnyEnd)
        SoleWords[U(w[0])] = only;
}

// The forward walk of MatchStream over the text of the cursor's record, for
// a word that ends before the record's last character; false when the walk
// would reach it, and the stream has not moved.
bool TKeywords::MatchInRecord(TEdStream& stream, bool caseSensitive, const TKeywordDef*& best, std::int32_t& len)
{
    const TLine* line = stream.GetLine();
    const std::int32_t offset = stream.GetLineOffset();
    if (!line || offset < 0 || offset >= line->Len)
        return false;
    const char* text = line->Text.get() + offset;
    const std::int32_t room = line->Len - 1 - offset;
    char c = Fold(text[0], caseSensitive);
    TKeywordNode* node = FirstChar[U(c)];
    std::int32_t depth = 0;
    best = nullptr;
    while (node && node->Ch == c && node->States.Intersects(ActiveStates)) {
        if (depth >= room)
            return false;
        ++depth;
        for (const TKeywordDef* d = node->Definitions; d; d = d->Next)
            if (DefinitionFits(d, text[depth])) {
                best = d;
                len = depth;
                break;
            }
        c = Fold(text[depth], caseSensitive);
        if (!node->ChildChars.Has(U(c)))
            break;
        node = node->Child;
        while (node && U(node->Ch) < U(c))
            node = node->Next;
    }
    if (best)
        stream.SetYYpos(stream.GetYYpos() + len);
    else
        stream.yyadvance();
    return true;
}

const TKeywordDef* TKeywords::MatchStream(TEdStream& stream, bool caseSensitive, bool forward,
                                          std::int32_t& lineOffset, std::int32_t& startPos, std::int32_t& len)
{
    if (forward) {
        const TKeywordDef* found = nullptr;
        const std::int32_t start = stream.GetYYpos();
        const std::int32_t offset = stream.GetLineOffset();
        std::int32_t length = 1;
        if (MatchInRecord(stream, caseSensitive, found, length)) {
            startPos = start;
            lineOffset = offset;
            len = length;
            return found;
        }
    }
    return MatchWalk(stream, caseSensitive, forward, lineOffset, startPos, len);
}

// The walk through the stream's own steps, across records and backward.
const TKeywordDef* TKeywords::MatchWalk(TEdStream& stream, bool caseSensitive, bool forward, std::int32_t& lineOffset,
                                        std::int32_t& startPos, std::int32_t& len)
{
    char c = Fold(stream.GetYYchar(), caseSensitive);
    TKeywordNode* node = FirstChar[U(c)];
    startPos = stream.GetYYpos();
    lineOffset = stream.GetLineOffset();
    len = 0;
    const TKeywordDef* best = nullptr;
    std::int32_t bestPos = 0;
    std::int32_t bestLen = 0;
    std::int32_t depth = 0;
    while (node && node->Ch == c && node->States.Intersects(ActiveStates)) {
        bool atStart = false;
        if (forward)
            stream.yyadvance();
        else if (stream.GetYYpos() <= 0)
            atStart = true; // consumed without moving; nothing lies before it
        else
            stream.yyretard();
        ++depth;
        for (const TKeywordDef* d = node->Definitions; d; d = d->Next) {
            const bool fits = atStart ? d->States.Intersects(ActiveStates) : DefinitionFits(d, stream.GetYYchar());
            if (fits) {
                best = d;
                bestPos = stream.GetYYpos();
                bestLen = depth;
                break;
            }
        }
        if (atStart)
            break;
        c = Fold(stream.GetYYchar(), caseSensitive);
        node = node->Child;
        while (node && U(node->Ch) < U(c))
            node = node->Next;
    }
    if (best) {
        stream.SetYYpos(forward ? bestPos : startPos - bestLen + 1);
        len = bestLen;
        return best;
    }
    stream.SetYYpos(startPos);
    stream.yyadvance();
    len = 1;
    return nullptr;
}

TKeywordNode* TKeywords::MatchKeyword(const std::string& word, int& reached, bool caseSensitive) const
{
    const std::string w = FoldWord(word, caseSensitive);
    if (w.empty() || !FirstChar[U(w[0])]) {
        reached = 1;
        return nullptr;
    }
    TKeywordNode* node = FirstChar[U(w[0])];
    size_t matched = 1;
    while ((!node->Definitions || matched < w.size()) && matched < w.size()) {
        TKeywordNode* next = FindInLevel(node->Child, w[matched]);
        if (!next)
            break;
        node = next;
        ++matched;
    }
    reached = static_cast<int>(matched) + 1;
    return node;
}

TEndStyleObject::TEndStyleObject(const TSM_CharGroup& group, const TSet256& states, std::int32_t value)
    : States(states), Value(value)
{
    Group.Assign(&group);
}

TSyntaxKeywords::~TSyntaxKeywords() { FreeWords(); }

void TSyntaxKeywords::FreeWords()
{
    for (int i = 0; i < Words.GetCount(); ++i)
        delete static_cast<TEndStyleObject*>(Words.GetObject(i));
    Words.Clear();
}

void TSyntaxKeywords::Add(const std::string& word, bool caseSensitive, const TSM_CharGroup& endGroup,
                          const TSet256& states, std::intptr_t value)
{
    auto entry = std::make_unique<TEndStyleObject>(endGroup, states, static_cast<std::int32_t>(value));
    Words.AddObject(word, entry.release()); // Words owns its entries
    TKeywords::Add(word, caseSensitive, endGroup, states, value);
}

void TSyntaxKeywords::SaveToStream(TStream& stream) const
{
    SWriteLongint(stream, CaseSensitive ? 1 : 0);
    SWriteLongint(stream, Words.GetCount());
    for (int i = 0; i < Words.GetCount(); ++i) {
        const auto* entry = static_cast<const TEndStyleObject*>(Words.GetObject(i));
        SWriteShortString(stream, Words.Get(i));
        entry->Group.SaveToStream(stream);
        SWriteSet(stream, entry->States);
        SWriteLongint(stream, entry->Value);
    }
    SWriteShortString(stream, std::string());
}

void TSyntaxKeywords::LoadFromStream(TStream& stream)
{
    Clear();
    const bool caseSensitive = SReadLongint(stream) != 0;
    CaseSensitive = caseSensitive;
    FreeWords();
    const std::int32_t count = SReadLongint(stream);
    if (count <= 0) {
        SReadShortString(stream);
        return;
    }
    TSM_CharGroup group;
    for (;;) {
        const std::string word = SReadShortString(stream);
        if (word.empty())
            break;
        group.LoadFromStream(stream);
        const TSet256 states = SReadSet(stream);
        const std::int32_t value = SReadLongint(stream);
        Add(word, caseSensitive, group, states, value);
    }
}
