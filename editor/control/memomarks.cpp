// The document's marks, line tracks and named bookmarks as the control
// offers them. Ids handed to callers are addresses: each one is looked up
// in its list before it is used, so a stale or made-up id changes nothing.
#include <utility>
#include <vector>

#include "editor/engine/custombookmarks.h"
#include "editor/engine/linetrack.h"
#include "editor/control/syntaxmemo.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/stream.h"
#include "platform/win/messages.h"

namespace {

constexpr const char* BookmarkNameTooLong = "Bookmark name longer than 255 characters";
constexpr std::size_t MaxBookmarkName = 255;
// The smallest stream form of one bookmark: a length byte and a position.
constexpr std::int64_t MinBookmarkBytes = 5;

TMarkObject* MarkIn(const TObjectList* list, TMarkID id)
{
    if (!list || id == 0)
        return nullptr;
    for (TMarkObject* m = list->GetHead(); m; m = m->Next)
        if (reinterpret_cast<TMarkID>(m) == id)
            return m;
    return nullptr;
}

TMarkID IdOf(const TMarkObject* mark) { return reinterpret_cast<TMarkID>(mark); }

[[noreturn]] void InvalidTrack(TLineTrackID id)
{
    throw ESyntaxMemo(Format("Invalid track ID (%d)", {static_cast<long long>(id)}));
}

TLineTrackID FirstTrackFrom(const TLine* line)
{
    for (; line; line = line->Next)
        if (line->Track && line->Track->First)
            return reinterpret_cast<TLineTrackID>(line->Track->First);
    return -1;
}

} // namespace

// ---- marks ----

TMarkID TCustomSyntaxMemo::AddMark(std::int32_t start, std::int32_t length, std::int32_t userData)
{
    if (!FTextStore->GetObjectList()) {
        FTextStore->SetObjectList(std::make_unique<TObjectList>([this](TMarkObject* m) { NewMarkChange(m); },
                                                                [this](TMarkObject* m) { NewMarkFree(m); }));
        FMarkList = FTextStore->GetObjectList();
    }
    TMarkObject* mark = FTextStore->GetObjectList()->AddMark(TChRange{start, start + length}, 0, userData);
    FFullRepaint = true;
    Invalidate();
    return IdOf(mark);
}

void TCustomSyntaxMemo::RemoveMark(TMarkID mark)
{
    TObjectList* list = FTextStore->GetObjectList();
    TMarkObject* m = MarkIn(list, mark);
    if (!m)
        return;
    list->DeleteMark(m);
    FFullRepaint = true;
    Invalidate();
}

bool TCustomSyntaxMemo::IsMarkIDValid(TMarkID mark) const { return MarkIn(FTextStore->GetObjectList(), mark); }

bool TCustomSyntaxMemo::IsMarkPresent(std::int32_t start, std::int32_t length, TMarkID& mark)
{
    const TObjectList* list = FTextStore->GetObjectList();
    if (!list)
        return false;
    const TMarkObject* m = list->SeekRange(TChRange{start, start + length});
    mark = IdOf(m);
    if (!m)
        return false;
    return (start >= m->StartPos && start <= m->EndPos) || (m->StartPos >= start && m->StartPos <= start + length);
}

bool TCustomSyntaxMemo::NextMark(TMarkID& mark) const
{
    const TMarkObject* m = MarkIn(FTextStore->GetObjectList(), mark);
    if (!m)
        return false;
    mark = IdOf(m->Next);
    return m->Next != nullptr;
}

bool TCustomSyntaxMemo::PrevMark(TMarkID& mark) const
{
    const TMarkObject* m = MarkIn(FTextStore->GetObjectList(), mark);
    if (!m)
        return false;
    mark = IdOf(m->Prev);
    return m->Prev != nullptr;
}

TMarkID TCustomSyntaxMemo::GetFirstMark() const
{
    const TObjectList* list = FTextStore->GetObjectList();
    return list ? IdOf(list->GetHead()) : 0;
}

TMarkID TCustomSyntaxMemo::GetLastMark() const
{
    const TObjectList* list = FTextStore->GetObjectList();
    const TMarkObject* m = list ? list->GetHead() : nullptr;
    while (m && m->Next)
        m = m->Next;
    return IdOf(m);
}

std::int32_t TCustomSyntaxMemo::GetMarkStartPos(TMarkID mark) const
{
    const TMarkObject* m = MarkIn(FTextStore->GetObjectList(), mark);
    return m ? m->StartPos : -1;
}

std::int32_t TCustomSyntaxMemo::GetMarkEndPos(TMarkID mark) const
{
    const TMarkObject* m = MarkIn(FTextStore->GetObjectList(), mark);
    return m ? m->EndPos : -1;
}

void TCustomSyntaxMemo::SetMarkStartPos(TMarkID mark, std::int32_t pos)
{
    TObjectList* list = FTextStore->GetObjectList();
    TMarkObject* m = MarkIn(list, mark);
    if (!m)
        return;
    const std::int32_t end = m->EndPos;
    if (pos > end)
        list->MoveMark(m, end, pos);
    else
        list->MoveMark(m, pos, end);
    FFullRepaint = true;
    Invalidate();
}

void TCustomSyntaxMemo::SetMarkEndPos(TMarkID mark, std::int32_t pos)
{
    TObjectList* list = FTextStore->GetObjectList();
    TMarkObject* m = MarkIn(list, mark);
    if (!m)
        return;
    const std::int32_t start = m->StartPos;
    if (pos < start)
        list->MoveMark(m, pos, start);
    else
        list->MoveMark(m, start, pos);
    FFullRepaint = true;
    Invalidate();
}

void TCustomSyntaxMemo::GetMarkExtents(TMarkID mark, std::int32_t& startLine, std::int32_t& startCol,
                                       std::int32_t& endLine, std::int32_t& endCol)
{
    const TMarkObject* m = MarkIn(FTextStore->GetObjectList(), mark);
    if (!m)
        return;
    const auto rowAndColumn = [this](std::int32_t index, std::int32_t& row, std::int32_t& column) {
        std::int32_t lineStart = 0;
        std::int32_t lineNo = 0;
        const TLine* line = FTextStore->LineFromPos(index, &lineStart, &lineNo);
        row = lineNo + 1;
        column = (line ? CharOffsetToColumn(index - lineStart, line) : 0) + 1;
    };
    rowAndColumn(m->StartPos, startLine, startCol);
    rowAndColumn(m->EndPos, endLine, endCol);
}

void TCustomSyntaxMemo::SetMarkExtents(TMarkID mark, std::int32_t startLine, std::int32_t startCol,
                                       std::int32_t endLine, std::int32_t endCol)
{
    TObjectList* list = FTextStore->GetObjectList();
    TMarkObject* m = MarkIn(list, mark);
    if (!m)
        return;
    const auto indexOf = [this](std::int32_t row, std::int32_t column) {
        std::int32_t lineStart = 0;
        std::int32_t reached = 0;
        const TLine* line = LineFromLineIndex(row - 1, lineStart, reached);
        return line ? lineStart + ColumnToCharOffset(column - 1, line) : 0;
    };
    std::int32_t a = indexOf(startLine, startCol);
    std::int32_t b = indexOf(endLine, endCol);
    if (b < a)
        std::swap(a, b);
    list->MoveMark(m, a, b);
    FFullRepaint = true;
    Invalidate();
}

std::int32_t TCustomSyntaxMemo::GetMarkUserData(TMarkID mark) const
{
    const TMarkObject* m = MarkIn(FTextStore->GetObjectList(), mark);
    return m ? m->UserData : 0;
}

void TCustomSyntaxMemo::SetMarkUserData(TMarkID mark, std::int32_t value)
{
    if (TMarkObject* m = MarkIn(FTextStore->GetObjectList(), mark))
        m->UserData = value;
}

void TCustomSyntaxMemo::ClearCustomMarks()
{
    FTextStore->SetObjectList(nullptr);
    FMarkList = nullptr;
    Perform(WM_SETREDRAW, 1, 0);
}

void TCustomSyntaxMemo::ReleaseDocumentCallbacks()
{
    if (!FTextStore)
        return;
    if (TObjectList* list = FTextStore->GetObjectList(); list && list == FMarkList) {
        list->OnChange = nullptr;
        list->OnFree = nullptr;
    }
    FMarkList = nullptr;
    for (TLine* line = FTextStore->GetBuffer(); line; line = line->Next) {
        TLineTrack* track = line->Track.get();
        if (!track || !track->First || !FTrackManager->HasTrackID(reinterpret_cast<TTrackID>(track->First)))
            continue;
        track->OnFreeTrackItem = nullptr;
        for (const TLineTrackData* item = track->First; item; item = item->Next)
            if (FTrackManager->HasTrackID(reinterpret_cast<TTrackID>(item)))
                FTrackManager->RemoveTrackID(reinterpret_cast<TTrackID>(item));
    }
}

void TCustomSyntaxMemo::NewMarkChange(TMarkObject* mark)
{
    if (OnMarkChange)
        OnMarkChange(this, IdOf(mark));
}

void TCustomSyntaxMemo::NewMarkFree(TMarkObject* mark)
{
    if (OnMarkFree)
        OnMarkFree(this, IdOf(mark));
}

// ---- line tracks ----

namespace {

// With word wrap a track belongs to the first row of its logical line.
TLine* LogicalLineStart(TLine* line, bool wrapped)
{
    while (wrapped && line && line->Prev && !line->Prev->EndsWithCR())
        line = line->Prev;
    return line;
}

} // namespace

TLineTrackID TCustomSyntaxMemo::AddLineTrack(std::int32_t lineNo, std::int32_t userData)
{
    if (lineNo < 1 || FTextStore->GetNumChars() == 0)
        return -1;
    std::int32_t lineStart = 0;
    std::int32_t reached = 0;
    TLine* line = LogicalLineStart(LineFromLineIndex(lineNo - 1, lineStart, reached), GetWordWrap());
    if (!line)
        return -1;
    if (!line->Track) {
        line->Track = std::make_unique<TLineTrack>();
        line->Track->OnFreeTrackItem = [this](TObject* sender, TTrackID id) { DoTrackRemove(sender, id); };
        line->Track->OwnerLine = line;
    }
    const TLineTrackID id = line->Track->AddTrack(userData);
    DoTrackAdd(this, id);
    return id;
}

void TCustomSyntaxMemo::RemoveLineTrack(TLineTrackID trackID)
{
    if (!FTrackManager->HasTrackID(trackID)) {
        FTrackManager->RemoveTrackID(trackID); // raises for the unknown id
        return;
    }
    reinterpret_cast<TLineTrackData*>(trackID)->Owner->RemoveTrack(trackID);
}

bool TCustomSyntaxMemo::IsLineTrackIDValid(TLineTrackID trackID) const { return FTrackManager->HasTrackID(trackID); }

namespace {

TLineTrackData* TrackItem(const TLineTrackManager& manager, TLineTrackID id)
{
    if (!manager.HasTrackID(id))
        InvalidTrack(id);
    return reinterpret_cast<TLineTrackData*>(id);
}

} // namespace

std::int32_t TCustomSyntaxMemo::GetLineTrackData(TLineTrackID trackID) const
{
    return TrackItem(*FTrackManager, trackID)->UserData;
}

void TCustomSyntaxMemo::SetLineTrackData(TLineTrackID trackID, std::int32_t value)
{
    TrackItem(*FTrackManager, trackID)->UserData = value;
}

TLineTrackID TCustomSyntaxMemo::GetFirstLineTrackID() const { return FirstTrackFrom(FTextStore->GetBuffer()); }

TLineTrackID TCustomSyntaxMemo::NextLineTrackID(TLineTrackID trackID) const
{
    const TLineTrackData* item = TrackItem(*FTrackManager, trackID);
    if (item->Next)
        return reinterpret_cast<TLineTrackID>(item->Next);
    const TLine* line = item->Owner->OwnerLine;
    return line ? FirstTrackFrom(line->Next) : -1;
}

std::int32_t TCustomSyntaxMemo::LineTrackIDToLineNo(TLineTrackID trackID) const
{
    const TLineTrackData* item = TrackItem(*FTrackManager, trackID);
    const TLine* line = item->Owner->OwnerLine;
    return line ? FTextStore->IndexOfLine(line) + 1 : -1;
}

TLineTrackID TCustomSyntaxMemo::GetFirstTrackIDOnLine(std::int32_t lineNo)
{
    if (lineNo < 1 || FTextStore->GetNumChars() == 0)
        return -1;
    std::int32_t lineStart = 0;
    std::int32_t reached = 0;
    const TLine* line = LogicalLineStart(LineFromLineIndex(lineNo - 1, lineStart, reached), GetWordWrap());
    if (!line || !line->Track || !line->Track->First)
        return -1;
    return reinterpret_cast<TLineTrackID>(line->Track->First);
}

void TCustomSyntaxMemo::ClearLineTracks()
{
    for (TLine* line = FTextStore->GetBuffer(); line; line = line->Next)
        line->Track.reset();
}

void TCustomSyntaxMemo::DoTrackAdd(TObject* /*sender*/, TLineTrackID trackID)
{
    FTrackManager->AddTrackID(trackID);
    if (OnTrackAdd)
        OnTrackAdd(this, trackID);
}

void TCustomSyntaxMemo::DoTrackRemove(TObject* /*sender*/, TLineTrackID trackID)
{
    if (OnTrackFree)
        OnTrackFree(this, trackID);
    if (FTrackManager->HasTrackID(trackID))
        FTrackManager->RemoveTrackID(trackID);
}

// ---- named bookmarks ----

void TCustomSyntaxMemo::AddCustomBookmark(const std::string& name, std::int32_t pos)
{
    if (name.size() > MaxBookmarkName)
        throw ESyntaxMemo(BookmarkNameTooLong);
    FTextStore->GetBookmarks().AddBookmark(name, pos);
}

void TCustomSyntaxMemo::RemoveCustomBookmark(const std::string& name) { FTextStore->GetBookmarks().DeleteBookmark(name); }

std::int32_t TCustomSyntaxMemo::HasCustomBookmark(const std::string& name) const
{
    return FTextStore->GetBookmarks().SeekBookmarkByName(name);
}

void TCustomSyntaxMemo::GotoCustomBookmark(const std::string& name)
{
    const std::int32_t pos = HasCustomBookmark(name);
    if (pos >= 0)
        Perform(EM_SETSEL, static_cast<WPARAM>(pos), pos);
}

TStrings& TCustomSyntaxMemo::GetCustBMList()
{
    TStringList& names = FTextStore->GetBookmarkNames();
    FTextStore->GetBookmarks().RetrieveBookmarks(names);
    return names;
}

void TCustomSyntaxMemo::CustomBookmarksToStream(TStream& stream) const
{
    const TCustomBookmarks& bookmarks = FTextStore->GetBookmarks();
    const TStringList& names = bookmarks.GetNames();
    SWriteLongint(stream, names.GetCount());
    for (int i = 0; i < names.GetCount(); ++i) {
        const std::string name = names.Get(i);
        SWriteShortString(stream, name);
        SWriteLongint(stream, bookmarks.SeekBookmarkByName(name));
    }
}

void TCustomSyntaxMemo::CustomBookmarksFromStream(TStream& stream)
{
    const std::int32_t count = SReadLongint(stream);
    if (count < 0 || count > stream.Remaining() / MinBookmarkBytes)
        throw EReadError("Stream read error");
    std::vector<std::pair<std::string, std::int32_t>> read;
    read.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name = SReadShortString(stream);
        const std::int32_t pos = SReadLongint(stream);
        read.emplace_back(std::move(name), pos);
    }
    for (const auto& [name, pos] : read)
        FTextStore->GetBookmarks().AddBookmark(name, pos);
}
