#include "editor/engine/lineindex.h"

#include <algorithm>

#include "editor/engine/textstore.h"

namespace {

TLineIndexLinks& L(TLine* n) { return n->Index; }
std::int32_t CountOf(const TLine* n) { return n ? n->Index.Count : 0; }
std::int32_t CharsOf(const TLine* n) { return n ? n->Index.Chars : 0; }
std::int32_t MaxOf(const TLine* n) { return n ? n->Index.MaxLen : 0; }

void Pull(TLine* n)
{
    TLineIndexLinks& x = L(n);
    x.Count = 1 + CountOf(x.Left) + CountOf(x.Right);
    x.Chars = n->Len + CharsOf(x.Left) + CharsOf(x.Right);
    x.MaxLen = std::max({static_cast<std::int32_t>(n->Len), MaxOf(x.Left), MaxOf(x.Right)});
}

void PullUp(TLine* n)
{
    for (; n; n = n->Index.Parent)
        Pull(n);
}

TLine* Leftmost(TLine* n)
{
    while (n && n->Index.Left)
        n = n->Index.Left;
    return n;
}

} // namespace

std::uint32_t TLineIndex::NextPriority()
{
    Seed ^= Seed << 13;
    Seed ^= Seed >> 17;
    Seed ^= Seed << 5;
    return Seed;
}

void TLineIndex::Replace(TLine* old, TLine* with)
{
    TLine* parent = old->Index.Parent;
    if (with)
        with->Index.Parent = parent;
    if (!parent)
        Root = with;
    else if (parent->Index.Left == old)
        parent->Index.Left = with;
    else
        parent->Index.Right = with;
}

void TLineIndex::RotateUp(TLine* x)
{
    TLine* p = x->Index.Parent;
    Replace(p, x);
    if (p->Index.Left == x) {
        p->Index.Left = x->Index.Right;
        if (p->Index.Left)
            p->Index.Left->Index.Parent = p;
        x->Index.Right = p;
    } else {
        p->Index.Right = x->Index.Left;
        if (p->Index.Right)
            p->Index.Right->Index.Parent = p;
        x->Index.Left = p;
    }
    p->Index.Parent = x;
    Pull(p);
    Pull(x);
}

void TLineIndex::InsertAfter(TLine* prev, TLine* line)
{
    line->Index = TLineIndexLinks{};
    line->Index.Priority = NextPriority();
    Pull(line);
    if (!Root) {
        Root = line;
        return;
    }
    TLine* parent = nullptr;
    if (!prev) {
        parent = Leftmost(Root);
        parent->Index.Left = line;
    } else if (!prev->Index.Right) {
        parent = prev;
        parent->Index.Right = line;
    } else {
        parent = Leftmost(prev->Index.Right);
        parent->Index.Left = line;
    }
    line->Index.Parent = parent;
    while (line->Index.Parent && line->Index.Priority > line->Index.Parent->Index.Priority)
        RotateUp(line);
    PullUp(line->Index.Parent);
}

void TLineIndex::Build(TLine* first) noexcept
{
    // tail ends the tree's right spine, whose records reach the root through
    // their parents. A record with a higher priority than the spine's end
    // takes what it passes as its left subtree; what leaves the spine is
    // complete and is pulled.
    TLine* tail = nullptr;
    for (TLine* line = first; line; line = line->Next) {
        line->Index = TLineIndexLinks{};
        line->Index.Priority = NextPriority();
        TLine* passed = nullptr;
        while (tail && tail->Index.Priority < line->Index.Priority) {
            passed = tail;
            Pull(passed);
            tail = tail->Index.Parent;
        }
        line->Index.Left = passed;
        if (passed)
            passed->Index.Parent = line;
        line->Index.Parent = tail;
        if (tail)
            tail->Index.Right = line;
        tail = line;
    }
    Root = nullptr;
    for (TLine* n = tail; n; n = n->Index.Parent) {
        Pull(n);
        Root = n;
    }
}

void TLineIndex::Remove(TLine* line)
{
    if (!Indexed(line))
        return;
    while (line->Index.Left && line->Index.Right) {
        TLine* l = line->Index.Left;
        TLine* r = line->Index.Right;
        RotateUp(l->Index.Priority > r->Index.Priority ? l : r);
    }
    TLine* child = line->Index.Left ? line->Index.Left : line->Index.Right;
    TLine* parent = line->Index.Parent;
    Replace(line, child);
    PullUp(parent);
    line->Index = TLineIndexLinks{};
}

void TLineIndex::LengthChanged(TLine* line)
{
    if (Indexed(line))
        PullUp(line);
}

std::int32_t TLineIndex::Count() const { return CountOf(Root); }
std::int32_t TLineIndex::Chars() const { return CharsOf(Root); }
std::int32_t TLineIndex::MaxLen() const { return MaxOf(Root); }

TLine* TLineIndex::AtIndex(std::int32_t index) const
{
    TLine* n = Root;
    while (n) {
        const std::int32_t left = CountOf(n->Index.Left);
        if (index < left) {
            n = n->Index.Left;
        } else if (index == left) {
            return n;
        } else {
            index -= left + 1;
            n = n->Index.Right;
        }
    }
    return nullptr;
}

TLine* TLineIndex::Last() const
{
    TLine* n = Root;
    while (n && n->Index.Right)
        n = n->Index.Right;
    return n;
}

TLine* TLineIndex::AtPos(std::int32_t pos, std::int32_t& start, std::int32_t& index) const
{
    start = 0;
    index = 0;
    if (!Root)
        return nullptr;
    if (pos >= Chars()) {
        TLine* last = Last();
        start = Chars() - last->Len;
        index = Count() - 1;
        return last;
    }
    pos = std::max(pos, 0);
    TLine* n = Root;
    std::int32_t base = 0;
    std::int32_t number = 0;
    while (n) {
        const std::int32_t leftChars = CharsOf(n->Index.Left);
        if (pos < base + leftChars) {
            n = n->Index.Left;
            continue;
        }
        const std::int32_t here = base + leftChars;
        const std::int32_t hereNumber = number + CountOf(n->Index.Left);
        if (pos < here + n->Len) {
            start = here;
            index = hereNumber;
            return n;
        }
        base = here + n->Len;
        number = hereNumber + 1;
        n = n->Index.Right;
    }
    return nullptr; // not reached while the aggregates hold
}

bool TLineIndex::Indexed(const TLine* line) { return line && line->Index.Count > 0; }

std::int32_t TLineIndex::IndexOf(const TLine* line)
{
    std::int32_t index = CountOf(line->Index.Left);
    for (const TLine* n = line; n->Index.Parent; n = n->Index.Parent)
        if (n->Index.Parent->Index.Right == n)
            index += CountOf(n->Index.Parent->Index.Left) + 1;
    return index;
}

std::int32_t TLineIndex::StartOf(const TLine* line)
{
    std::int32_t start = CharsOf(line->Index.Left);
    for (const TLine* n = line; n->Index.Parent; n = n->Index.Parent)
        if (n->Index.Parent->Index.Right == n)
            start += CharsOf(n->Index.Parent->Index.Left) + n->Index.Parent->Len;
    return start;
}
