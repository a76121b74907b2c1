#include "editor/engine/linetrack.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/engine/smbase.h"

TEST(LineTrack, TracksInOrderAndFreedNewestFirst)
{
    auto track = std::make_unique<TLineTrack>();
    TLineTrackManager manager;
    std::vector<TTrackID> freed;
    const TLineTrack* raw = track.get();
    track->OnFreeTrackItem = [&](TObject* sender, TTrackID id) {
        EXPECT_EQ(sender, raw);
        freed.push_back(id);
        manager.RemoveTrackID(id);
    };
    const TTrackID one = track->AddTrack(10);
    const TTrackID two = track->AddTrack(20);
    manager.AddTrackID(one);
    manager.AddTrackID(two);
    ASSERT_NE(track->First, nullptr);
    EXPECT_EQ(track->First->UserData, 10);
    EXPECT_EQ(track->First->Next->UserData, 20);
    EXPECT_EQ(track->First->Next->Owner, track.get());
    track.reset();
    EXPECT_EQ(freed, (std::vector<TTrackID>{two, one}));
    EXPECT_FALSE(manager.HasTrackID(one));
    EXPECT_EQ(manager.GetCount(), 0);
}

TEST(LineTrack, RemovingUnknownIdsRaises)
{
    TLineTrack track;
    TLineTrackManager manager;
    const TTrackID id = track.AddTrack(1);
    manager.AddTrackID(id);
    int notified = 0;
    track.OnFreeTrackItem = [&](TObject*, TTrackID) { ++notified; };
    track.RemoveTrack(id);
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(track.HasTrack(id));
    EXPECT_EQ(track.First, nullptr);
    EXPECT_THROW(track.RemoveTrack(id), ESyntaxMemo);
    manager.RemoveTrackID(id);
    try {
        manager.RemoveTrackID(12345);
        FAIL();
    } catch (const ESyntaxMemo& e) {
        EXPECT_STREQ(e.what(), "Invalid track ID (12345)");
    }
}
