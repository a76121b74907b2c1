#include "editor/engine/custombookmarks.h"

#include <algorithm>
#include <vector>

namespace {

void* PositionObject(std::int32_t pos) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(pos)); }

} // namespace

// --- Named bookmarks ------------------------------------------------------

TCustomBookmarks::TCustomBookmarks() { Names.SetSorted(true); }

TCustomBookmarks::~TCustomBookmarks() { FreeBM(Bookmarks); }

void TCustomBookmarks::FreeBM(TCustBookmark* bookmark)
{
    if (!bookmark)
        return;
    if (bookmark->Prev)
        bookmark->Prev->Next = nullptr;
    else
        Bookmarks = nullptr;
    std::vector<TCustBookmark*> doomed;
    for (TCustBookmark* b = bookmark; b; b = b->Next)
        doomed.push_back(b);
    for (TCustBookmark* b : doomed) {
        const int i = Names.IndexOf(b->bmName);
        if (i >= 0)
            Names.Delete(i);
        if (OnFree)
            OnFree(this, b->bmName);
    }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        delete *it;
}

void TCustomBookmarks::ClearAll()
{
    FreeBM(Bookmarks);
    Bookmarks = nullptr;
    Names.Clear();
}

TCustBookmark* TCustomBookmarks::SeekBMOffset(std::int32_t pos) const
{
    TCustBookmark* b = Bookmarks;
    while (b && b->Position < pos && b->Next)
        b = b->Next;
    return b;
}

void TCustomBookmarks::AddBookmark(const std::string& name, std::int32_t pos)
{
    if (Names.IndexOf(name) >= 0)
        DeleteBookmark(name);
    Names.AddObject(name, PositionObject(pos));
    auto* fresh = new TCustBookmark{name, pos}; // the chain owns it
    TCustBookmark* s = SeekBMOffset(pos);
    if (!s) {
        Bookmarks = fresh;
        return;
    }
    if (s->Position < pos) {
        fresh->Prev = s;
        fresh->Next = s->Next;
        if (s->Next)
            s->Next->Prev = fresh;
        s->Next = fresh;
        return;
    }
    fresh->Next = s;
    fresh->Prev = s->Prev;
    (s->Prev ? s->Prev->Next : Bookmarks) = fresh;
    s->Prev = fresh;
}

void TCustomBookmarks::Unlink(TCustBookmark* bookmark)
{
    (bookmark->Prev ? bookmark->Prev->Next : Bookmarks) = bookmark->Next;
    if (bookmark->Next)
        bookmark->Next->Prev = bookmark->Prev;
    bookmark->Prev = bookmark->Next = nullptr;
}

void TCustomBookmarks::DeleteBookmark(const std::string& name)
{
    const int i = Names.IndexOf(name);
    if (i < 0)
        return;
    const std::string stored = Names.Get(i);
    Names.Delete(i);
    for (TCustBookmark* b = Bookmarks; b; b = b->Next)
        if (b->bmName == stored) {
            Unlink(b);
            delete b;
            return;
        }
}

void TCustomBookmarks::DeleteBookmarkRange(std::int32_t a, std::int32_t b)
{
    const std::int32_t low = std::min(a, b);
    const std::int32_t high = std::max(a, b);
    TCustBookmark* bm = SeekBMOffset(low);
    while (bm && bm->Position <= high) {
        TCustBookmark* next = bm->Next;
        if (bm->Position >= low) {
            const std::string name = bm->bmName;
            Unlink(bm);
            delete bm;
            const int i = Names.IndexOf(name);
            if (i >= 0)
                Names.Delete(i);
            if (OnFree)
                OnFree(this, name);
        }
        bm = next;
    }
}

std::int32_t TCustomBookmarks::SeekBookmarkByName(const std::string& name) const
{
    const int i = Names.IndexOf(name);
    return i < 0 ? -1 : static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(Names.GetObject(i)));
}

void TCustomBookmarks::SetNamePosition(const std::string& name, std::int32_t pos)
{
    const int i = Names.IndexOf(name);
    if (i >= 0)
        Names.PutObject(i, PositionObject(pos));
}

void TCustomBookmarks::Adding(std::int32_t count, std::int32_t offset)
{
    for (TCustBookmark* b = SeekBMOffset(offset); b; b = b->Next)
        if (b->Position >= offset) {
            b->Position += count;
            SetNamePosition(b->bmName, b->Position);
        }
}

void TCustomBookmarks::Removing(std::int32_t count, std::int32_t offset)
{
    TCustBookmark* b = SeekBMOffset(offset);
    while (b) {
        TCustBookmark* next = b->Next;
        if (b->Position >= offset + count) {
            b->Position -= count;
            SetNamePosition(b->bmName, b->Position);
        } else if (b->Position >= offset) {
            const std::string name = b->bmName;
            Unlink(b);
            delete b;
            const int i = Names.IndexOf(name);
            if (i >= 0)
                Names.Delete(i);
            if (OnFree)
                OnFree(this, name);
        }
        b = next;
    }
}

void TCustomBookmarks::RetrieveBookmarks(TStrings& strings) const { strings.Assign(Names); }

// --- Mark list ------------------------------------------------------------

TObjectList::TObjectList(TMarkEvent onChange, TMarkEvent onFree) : OnChange(std::move(onChange)), OnFree(std::move(onFree)) {}

TObjectList::~TObjectList()
{
    TMarkObject* last = Head;
    while (last && last->Next)
        last = last->Next;
    while (last) {
        TMarkObject* prev = last->Prev;
        if (OnFree)
            OnFree(last);
        delete last;
        last = prev;
    }
}

void TObjectList::Changed(TMarkObject* mark)
{
    if (OnChange)
        OnChange(mark);
}

TMarkObject* TObjectList::SeekRange(const TChRange& range) const
{
    TMarkObject* m = Head;
    while (m) {
        const bool overlaps = range.End >= m->StartPos && range.Start < m->EndPos;
        if (overlaps || m->StartPos >= range.Start || !m->Next)
            return m;
        m = m->Next;
    }
    return nullptr;
}

void TObjectList::LinkBefore(TMarkObject* mark, TMarkObject* before)
{
    mark->Next = before;
    mark->Prev = before->Prev;
    (before->Prev ? before->Prev->Next : Head) = mark;
    before->Prev = mark;
}

void TObjectList::LinkAfter(TMarkObject* mark, TMarkObject* after)
{
    mark->Prev = after;
    mark->Next = after->Next;
    if (after->Next)
        after->Next->Prev = mark;
    after->Next = mark;
}

void TObjectList::Unlink(TMarkObject* mark)
{
    (mark->Prev ? mark->Prev->Next : Head) = mark->Next;
    if (mark->Next)
        mark->Next->Prev = mark->Prev;
    mark->Prev = mark->Next = nullptr;
}

TMarkObject* TObjectList::AddMark(const TChRange& range, std::uint8_t id, std::int32_t userData)
{
    TChRange r;
    Normalise(range, r);
    auto* mark = new TMarkObject{r.Start, r.End, id, userData}; // the list owns it
    if (!Head) {
        Head = mark;
        return mark;
    }
    TMarkObject* s = SeekRange(r);
    if (mark->StartPos < s->StartPos)
        LinkBefore(mark, s);
    else
        LinkAfter(mark, s);
    return mark;
}

void TObjectList::Removing(const TChRange& range, bool shift)
{
    TChRange r;
    Normalise(range, r);
    const std::int32_t len = r.End - r.Start;
    TMarkObject* m = Head;
    while (m) {
        TMarkObject* next = m->Next;
        if (m->StartPos < r.Start && m->EndPos <= r.Start) {
            // before the deleted text
        } else if (m->StartPos < r.Start && m->EndPos >= r.End) {
            m->EndPos -= len;
            Changed(m);
        } else if (m->StartPos >= r.End) {
            if (shift) {
                m->StartPos -= len;
                m->EndPos -= len;
                Changed(m);
            }
        } else if (m->StartPos >= r.Start && m->EndPos <= r.End) {
            Unlink(m);
            if (OnFree)
                OnFree(m);
            delete m;
        } else if (m->StartPos < r.Start) {
            m->EndPos = r.Start; // ends inside: keeps its text before the range
            Changed(m);
        } else {
            m->StartPos = r.Start; // starts inside: keeps its text after the range
            m->EndPos -= len;
            Changed(m);
        }
        m = next;
    }
}

void TObjectList::Adding(std::int32_t offset, std::int32_t count)
{
    for (TMarkObject* m = Head; m; m = m->Next) {
        if (m->StartPos >= offset) {
            m->StartPos += count;
            m->EndPos += count;
            Changed(m);
        } else if (m->EndPos >= offset) {
            m->EndPos += count;
            Changed(m);
        }
    }
}

TMarkObject* TObjectList::NextInRange(const TChRange& range, TMarkObject* after) const
{
    TMarkObject* m = after ? after->Next : SeekRange(range);
    for (; m; m = m->Next) {
        const bool startInMark = m->StartPos <= range.Start && range.Start < m->EndPos;
        const bool markInRange = m->StartPos >= range.Start && m->StartPos < range.End;
        if (startInMark || markInRange)
            return m;
    }
    return nullptr;
}

void TObjectList::MoveMark(TMarkObject* mark, std::int32_t startPos, std::int32_t endPos)
{
    if (!mark)
        return;
    Unlink(mark);
    mark->StartPos = startPos;
    mark->EndPos = endPos;
    if (!Head) {
        Head = mark;
        return;
    }
    TMarkObject* m = Head;
    while (m->StartPos <= startPos && m->Next)
        m = m->Next;
    if (m->StartPos > startPos)
        LinkBefore(mark, m);
    else
        LinkAfter(mark, m);
}

// --- Marks within a line --------------------------------------------------

TLineMarks::~TLineMarks()
{
    while (Head) {
        TLineMark* next = Head->Next;
        delete Head;
        Head = next;
    }
}

TLineMark* TLineMarks::AddMark(std::int32_t offset, std::int32_t length, std::int32_t value)
{
    auto* mark = new TLineMark{offset, length, value}; // the list owns it
    TLineMark* m = Head;
    TLineMark* last = nullptr;
    while (m && m->Offset < offset) {
        last = m;
        m = m->Next;
    }
    mark->Prev = last;
    mark->Next = m;
    (last ? last->Next : Head) = mark;
    if (m)
        m->Prev = mark;
    return mark;
}

void TLineMarks::Remove(TLineMark* mark)
{
    (mark->Prev ? mark->Prev->Next : Head) = mark->Next;
    if (mark->Next)
        mark->Next->Prev = mark->Prev;
    delete mark;
}

void TLineMarks::Expand(std::int32_t pos, std::int32_t count)
{
    for (TLineMark* m = Head; m; m = m->Next) {
        if (m->Offset + m->Length <= pos)
            continue;
        if (m->Offset < pos)
            m->Length += count;
        else if (m->Offset > pos)
            m->Offset += count;
    }
}

void TLineMarks::Contract(std::int32_t pos, std::int32_t count)
{
    const std::int32_t end = pos + count;
    TLineMark* m = Head;
    while (m) {
        TLineMark* next = m->Next;
        const std::int32_t mEnd = m->Offset + m->Length;
        if (mEnd <= pos) {
            // before the deleted stretch
        } else if (m->Offset >= end) {
            m->Offset -= count;
        } else if (m->Offset >= pos && mEnd <= end) {
            Remove(m);
        } else if (m->Offset < pos) {
            m->Length -= std::min(mEnd, end) - pos;
        } else {
            m->Length = mEnd - end;
            m->Offset = pos;
        }
        m = next;
    }
}

bool TLineMarks::IsMarkPresent(std::int32_t pos, std::int32_t len, TChRange& range) const
{
    const TLineMark* m = Head;
    while (m && m->Offset + m->Length < pos)
        m = m->Next;
    if (!m || m->Offset > pos || pos + len > m->Offset + m->Length)
        return false;
    range = TChRange{m->Offset, m->Length};
    return true;
}

void TLineMarks::RemoveMark(std::int32_t pos)
{
    TLineMark* m = Head;
    while (m) {
        TLineMark* next = m->Next;
        if (m->Offset <= pos && pos <= m->Offset + m->Length)
            Remove(m);
        m = next;
    }
}

void TObjectList::DeleteMark(TMarkObject* mark)
{
    Unlink(mark);
    delete mark;
}
