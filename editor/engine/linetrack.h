#pragma once
// Line tracks: values pinned to a record that move with it through any
// editing; a track's id is its item's address, and the manager registers
// the valid ids so that an id handed back can be checked before use.
#include <cstdint>
#include <functional>

#include "platform/rtl/list.h"
#include "platform/rtl/persistent.h"

class TLineTrack;
struct TLine;

using TTrackID = std::intptr_t;

struct TLineTrackData {
    TLineTrack* Owner = nullptr;
    std::int32_t UserData = 0;
    TLineTrackData* Next = nullptr;
    TLineTrackData* Prev = nullptr;
};

using TLineTrackEvent = std::function<void(TObject* Sender, TTrackID TrackID)>;

class TLineTrack : public TObject {
public:
    TLineTrack() = default;
    ~TLineTrack() override;
    TLineTrack(const TLineTrack&) = delete;
    TLineTrack& operator=(const TLineTrack&) = delete;
    std::string ClassName() const override { return "TLineTrack"; }

    TTrackID AddTrack(std::int32_t value);
    void RemoveTrack(TTrackID id);
    bool HasTrack(TTrackID id) const;
    void DoFreeTrackItem(TTrackID id);

    TLineTrackData* First = nullptr;
    TLineTrackEvent OnFreeTrackItem;
    TLine* OwnerLine = nullptr;

private:
    TLineTrackData* Find(TTrackID id) const;
};

class TLineTrackManager : public TList {
public:
    void AddTrackID(TTrackID id);
    void RemoveTrackID(TTrackID id);
    bool HasTrackID(TTrackID id) const;
};
