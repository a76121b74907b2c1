#include "editor/engine/linetrack.h"

#include <memory>

#include "editor/engine/smbase.h"
#include "platform/rtl/format.h"

namespace {

[[noreturn]] void InvalidTrack(TTrackID id)
{
    throw ESyntaxMemo(Format("Invalid track ID (%d)", {static_cast<long long>(id)}));
}

void* AsItem(TTrackID id) { return reinterpret_cast<void*>(id); }

} // namespace

TLineTrack::~TLineTrack()
{
    OwnerLine = nullptr;
    TLineTrackData* last = First;
    while (last && last->Next)
        last = last->Next;
    while (last) {
        TLineTrackData* before = last->Prev;
        DoFreeTrackItem(reinterpret_cast<TTrackID>(last));
        delete last;
        last = before;
    }
}

TTrackID TLineTrack::AddTrack(std::int32_t value)
{
    auto item = std::make_unique<TLineTrackData>();
    item->Owner = this;
    item->UserData = value;
    TLineTrackData* last = First;
    while (last && last->Next)
        last = last->Next;
    item->Prev = last;
    TLineTrackData* raw = item.release(); // owned by this track's list
    (last ? last->Next : First) = raw;
    return reinterpret_cast<TTrackID>(raw);
}

TLineTrackData* TLineTrack::Find(TTrackID id) const
{
    for (TLineTrackData* d = First; d; d = d->Next)
        if (reinterpret_cast<TTrackID>(d) == id)
            return d;
    return nullptr;
}

void TLineTrack::RemoveTrack(TTrackID id)
{
    TLineTrackData* item = Find(id);
    if (!item)
        InvalidTrack(id);
    DoFreeTrackItem(id);
    (item->Prev ? item->Prev->Next : First) = item->Next;
    if (item->Next)
        item->Next->Prev = item->Prev;
    delete item;
}

bool TLineTrack::HasTrack(TTrackID id) const { return Find(id) != nullptr; }

void TLineTrack::DoFreeTrackItem(TTrackID id)
{
    if (OnFreeTrackItem)
        OnFreeTrackItem(this, id);
}

void TLineTrackManager::AddTrackID(TTrackID id) { Add(AsItem(id)); }

void TLineTrackManager::RemoveTrackID(TTrackID id)
{
    if (Remove(AsItem(id)) < 0)
        InvalidTrack(id);
}

bool TLineTrackManager::HasTrackID(TTrackID id) const { return IndexOf(AsItem(id)) >= 0; }
