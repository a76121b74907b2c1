#include "editor/engine/undostack.h"

#include "editor/engine/smbase.h"
#include "platform/rtl/stream.h"

TStack::~TStack()
{
    while (Top) {
        const std::intptr_t item = Pop();
        if (OnClearUp)
            OnClearUp(item);
    }
}

void TStack::Underflow() { throw Exception(SMLoadStr(SM_STACK_UNDERFLOW)); }

void TStack::DiscardAboveCursor()
{
    while (Top && Top != Cursor) {
        TStackEntry* gone = Top;
        Top = gone->Below;
        if (Top)
            Top->Above = nullptr;
        MemUsed -= StackEntryCharge + gone->Size;
        const std::intptr_t item = gone->Item;
        delete gone;
        if (OnClearUp)
            OnClearUp(item);
    }
    if (!Top)
        Bottom = nullptr;
}

void TStack::Push(std::intptr_t item, std::int32_t size)
{
    if (Cursor != Top)
        DiscardAboveCursor();
    auto* entry = new TStackEntry{item, size, Top, nullptr};
    if (Top)
        Top->Above = entry;
    else
        Bottom = entry;
    Top = entry;
    Cursor = entry;
    MemUsed += StackEntryCharge + size;
    ++Count;
}

std::intptr_t TStack::Pop()
{
    if (!Top)
        Underflow();
    TStackEntry* gone = Top;
    const bool cursorOnIt = Cursor == gone;
    Top = gone->Below;
    if (Top)
        Top->Above = nullptr;
    else
        Bottom = nullptr;
    if (cursorOnIt || !Top)
        Cursor = Top;
    MemUsed -= StackEntryCharge + gone->Size;
    if (Count > 0)
        --Count;
    const std::intptr_t item = gone->Item;
    delete gone;
    return item;
}

std::intptr_t TStack::PopLeave()
{
    if (!Cursor)
        Underflow();
    const std::intptr_t item = Cursor->Item;
    Cursor = Cursor->Below;
    if (Count > 0)
        --Count;
    return item;
}

std::intptr_t TStack::LiftLeave()
{
    if (!Top || Cursor == Top)
        Underflow();
    Cursor = Cursor ? Cursor->Above : Bottom;
    ++Count;
    return Cursor->Item;
}

void TStack::Synch()
{
    TStackEntry* e = Bottom;
    std::int32_t below = 0;
    while (e && e->Above) {
        e = e->Above;
        ++below;
    }
    Top = e;
    Cursor = e;
    Count = below;
}

void TStack::SetStackTopItem(std::intptr_t value)
{
    if (!Top)
        Underflow();
    Top->Item = value;
}

void TStack::DropBottom()
{
    TStackEntry* gone = Bottom;
    // Only a done entry counts; when the cursor stood on the dropped entry
    // nothing done remains below the redo part, so the cursor becomes nil
    // rather than turning the next (undone) entry into a done one.
    if (Cursor) {
        if (Count > 0)
            --Count;
        if (Cursor == gone)
            Cursor = nullptr;
    }
    if (Top == gone)
        Top = gone->Above;
    Bottom = gone->Above;
    if (Bottom)
        Bottom->Below = nullptr;
    MemUsed -= StackEntryCharge + gone->Size;
    const std::intptr_t item = gone->Item;
    delete gone;
    if (OnClearUp)
        OnClearUp(item);
}

TDoUndoItem::TDoUndoItem() = default;
TDoUndoItem::~TDoUndoItem() = default;

std::int32_t TDoUndoItem::ChargedSize() const
{
    std::int32_t size = 16;
    if (Kind == ukText && Text)
        size += static_cast<std::int32_t>(Text->size());
    if (Kind == ukStream && Stream)
        size += static_cast<std::int32_t>(sizeof(TMemoryStream) + Stream->GetSize());
    return size;
}

TUndoStack::TUndoStack()
{
    OnClearUp = [this](std::intptr_t I) { ClearUpProc(I); };
}

TUndoStack::~TUndoStack() { ClearHistory(); }

void TUndoStack::PushItem(std::unique_ptr<TDoUndoItem> item)
{
    const std::int32_t size = item->ChargedSize();
    Push(reinterpret_cast<std::intptr_t>(item.get()), size);
    item.release(); // the stack owns it now
}

void TUndoStack::ClearUpProc(std::intptr_t I)
{
    delete UndoItemOf(I); // its text or stream goes with it
}

void TUndoStack::MarkSavePoint()
{
    // The cursor's entry, not the newest one: after an undo the two differ,
    // and the saved text is the one the cursor stands on.
    SavePointCount = Count;
    SavePointItem = CursorItem();
}

bool TUndoStack::GetModified() const
{
    if (SavePointCount == -1)
        return Count > 0;
    if (Count != SavePointCount)
        return true;
    return Count != 0 && CursorItem() != SavePointItem;
}

void TUndoStack::ConstrainMemoryUse()
{
    if (MemLimit < 0)
        return;
    while (Bottom && MemUsed > MemLimit) {
        DropBottom(); // the opening record of the oldest operation
        while (Bottom) {
            const bool marker = RecordAt(Bottom)->Kind == ukMarker;
            DropBottom();
            if (marker)
                break;
        }
    }
    if (IterPos && !Bottom)
        IterPos = nullptr;
}

void TUndoStack::ClearHistory()
{
    IterPos = nullptr;
    Synch();
    while (Top)
        ClearUpProc(Pop());
    SavePointCount = -1;
    SavePointItem = -1;
}

bool TUndoStack::IsMarker(const TStackEntry* e, std::int32_t tag) const
{
    const TDoUndoItem* r = RecordAt(e);
    return r && r->Kind == ukMarker && r->Tag == tag;
}

TStackEntry* TUndoStack::DownToMarker(TStackEntry* from, std::int32_t tag) const
{
    while (from && !IsMarker(from, tag))
        from = from->Below;
    return from;
}

TStackEntry* TUndoStack::UpToMarker(TStackEntry* from, std::int32_t tag) const
{
    while (from && !IsMarker(from, tag))
        from = from->Above;
    return from;
}

bool TUndoStack::SameRange(const TStackEntry* a, const TStackEntry* b) const
{
    const TDoUndoItem* ra = RecordAt(a);
    const TDoUndoItem* rb = RecordAt(b);
    return ra && rb && ra->Data == rb->Data && ra->Data2 == rb->Data2;
}

std::int32_t TUndoStack::StepDown(std::intptr_t& out)
{
    if (!IterPos)
        return 8002;
    TStackEntry* end = DownToMarker(IterPos, utTransEnd);
    if (!end)
        return 8002;
    out = reinterpret_cast<std::intptr_t>(end);
    IterPos = end->Below;
    for (int i = 0; i < 2 && IterPos; ++i) {
        TStackEntry* begin = DownToMarker(IterPos, utTransBegin);
        IterPos = begin ? begin->Below : nullptr;
    }
    return RecordAt(end)->Data;
}

std::int32_t TUndoStack::StepUp(std::intptr_t& out)
{
    if ((!IterPos && !Bottom) || IterPos == Top)
        return 8002;
    TStackEntry* begin = UpToMarker(IterPos ? IterPos : Bottom, utTransBegin);
    if (!begin)
        return 8002;
    const std::int32_t id = RecordAt(begin)->Data;
    TStackEntry* e = begin->Above;
    e = UpToMarker(e, utTransEnd);
    e = e ? e->Above : nullptr;
    e = UpToMarker(e, utTransEnd);
    out = reinterpret_cast<std::intptr_t>(e);
    IterPos = e ? e->Above : nullptr;
    IterAtEnd = IterPos == nullptr;
    return id;
}

std::int32_t TUndoStack::Iterator(std::int32_t code, std::intptr_t& out)
{
    std::int32_t result = 8000;
    const bool merge = (code & 16777216) != 0;
    code &= ~16777216;
    switch (code) {
    case 1:
        IterPos = Cursor;
        IterAtEnd = Bottom == nullptr;
        break;
    case 4: {
        const TStackEntry* end = DownToMarker(IterPos, utTransEnd);
        result = end ? 1 : 0;
        if (end)
            out = RecordAt(end)->Data;
        break;
    }
    case 8: {
        TStackEntry* from = IterPos ? IterPos : Bottom;
        if (IterAtEnd || from == Top)
            break;
        const TStackEntry* begin = UpToMarker(from, utTransBegin);
        result = begin ? 1 : 0;
        if (begin)
            out = RecordAt(begin)->Data;
        break;
    }
    case 16:
        result = StepDown(out);
        while (merge && result != 8002 && IterPos) {
            std::intptr_t next = 0;
            if (Iterator(4, next) != 1 || next != result)
                break;
            const TStackEntry* up2 = IterPos->Above ? IterPos->Above->Above : nullptr;
            if (!SameRange(IterPos->Below, up2))
                break;
            if (StepDown(out) == 8002)
                break;
        }
        break;
    case 32:
        result = StepUp(out);
        while (merge && result != 8002 && IterPos) {
            std::intptr_t next = 0;
            if (Iterator(8, next) != 1 || next != result)
                break;
            const TStackEntry* down2 = IterPos->Below ? IterPos->Below->Below : nullptr;
            if (!SameRange(down2, IterPos->Above))
                break;
            if (StepUp(out) == 8002)
                break;
        }
        break;
    default:
        result = 8001;
    }
    return result;
}

namespace {

bool AtOrAbove(const TStackEntry* cursor, const TStackEntry* entry)
{
    for (const TStackEntry* e = entry; e; e = e->Above)
        if (e == cursor)
            return true;
    return false;
}

} // namespace

// Undo and redo move over whole recorded groups: a walk stops once it has
// passed an entry inside a group, rather than going on to the end.
void TUndoStack::ExecuteTo(const TStackEntry* entry, TUndoReplayEditor& editor)
{
    const TStackEntry* e = Bottom;
    while (e && e != entry)
        e = e->Above;
    if (!e || !entry)
        return;
    const bool bracket = editor.ReplayRedraws();
    if (bracket)
        editor.ReplayBeginUpdate();
    struct TEnd {
        TUndoReplayEditor& Editor;
        bool Bracket;
        ~TEnd()
        {
            if (Bracket)
                Editor.ReplayEndUpdate();
        }
    } end{editor, bracket};
    // A step that moves nothing (a refused undo or redo) ends the walk.
    const auto step = [this](const std::function<void()>& replay) {
        const TStackEntry* before = Cursor;
        replay();
        return Cursor != before;
    };
    if (AtOrAbove(Cursor, entry)) {
        while (Count > 0 && Cursor != entry && AtOrAbove(Cursor, entry))
            if (!step([&] { editor.ReplayUndo(); }))
                return;
        if (Cursor == entry)
            editor.ReplayUndo();
        return;
    }
    while (Cursor != Top && !AtOrAbove(Cursor, entry))
        if (!step([&] { editor.ReplayRedo(); }))
            return;
}
