#pragma once
// Position-keeping lists that follow the text as it is edited: the named
// bookmarks of a document, the editor's mark list (ranges with an id and a
// user datum) and marks within one line. Positions are character indexes
// over the whole text, a line break counting one.
#include <cstdint>
#include <functional>
#include <string>

#include "editor/engine/smbase.h"
#include "platform/rtl/persistent.h"
#include "platform/rtl/stringlist.h"

struct TCustBookmark {
    std::string bmName;
    std::int32_t Position = 0;
    TCustBookmark* Next = nullptr;
    TCustBookmark* Prev = nullptr;
};
using pCustBookmark = TCustBookmark*;

using TCustomBookmarkFreeEvent = std::function<void(TObject* Sender, const std::string& bmName)>;

class TCustomBookmarks : public TObject {
public:
    TCustomBookmarks();
    ~TCustomBookmarks() override;
    TCustomBookmarks(const TCustomBookmarks&) = delete;
    TCustomBookmarks& operator=(const TCustomBookmarks&) = delete;
    std::string ClassName() const override { return "TCustomBookmarks"; }

    // Tells OnFree of the bookmark and every one after it, then frees them.
    void FreeBM(TCustBookmark* bookmark);
    void ClearAll();
    TCustBookmark* SeekBMOffset(std::int32_t pos) const;
    void AddBookmark(const std::string& name, std::int32_t pos);
    void DeleteBookmark(const std::string& name);
    // Removes the names too and tells OnFree, so the chain and the names
    // stay in step.
    void DeleteBookmarkRange(std::int32_t a, std::int32_t b);
    std::int32_t SeekBookmarkByName(const std::string& name) const;
    void Adding(std::int32_t count, std::int32_t offset);
    void Removing(std::int32_t count, std::int32_t offset);
    void RetrieveBookmarks(TStrings& strings) const;

    TCustBookmark* GetBookmarks() const { return Bookmarks; }
    const TStringList& GetNames() const { return Names; }

    TCustomBookmarkFreeEvent OnFree;

private:
    void Unlink(TCustBookmark* bookmark);
    void SetNamePosition(const std::string& name, std::int32_t pos);

    TCustBookmark* Bookmarks = nullptr; // owned chain
    TStringList Names;                  // objects: the positions
};

struct TMarkObject {
    std::int32_t StartPos = 0;
    std::int32_t EndPos = 0; // exclusive
    std::uint8_t Id = 0;
    std::int32_t UserData = 0;
    TMarkObject* Prev = nullptr;
    TMarkObject* Next = nullptr;
};

using TMarkEvent = std::function<void(TMarkObject* Mark)>;

// The editor's mark list, in ascending order of start.
class TObjectList : public TObject {
public:
    TObjectList(TMarkEvent onChange, TMarkEvent onFree);
    ~TObjectList() override;
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;
    std::string ClassName() const override { return "TObjectList"; }

    TMarkObject* SeekRange(const TChRange& range) const;
    TMarkObject* AddMark(const TChRange& range, std::uint8_t id, std::int32_t userData);
    // A mark that overlaps the deleted range only partly keeps its text
    // outside the range.
    void Removing(const TChRange& range, bool shift);
    void Adding(std::int32_t offset, std::int32_t count);
    TMarkObject* NextInRange(const TChRange& range, TMarkObject* after) const;
    void MoveMark(TMarkObject* mark, std::int32_t startPos, std::int32_t endPos);
    // Unlinks and frees the mark without OnFree.
    void DeleteMark(TMarkObject* mark);

    TMarkObject* GetHead() const { return Head; }

    TMarkEvent OnChange;
    TMarkEvent OnFree;

private:
    void Unlink(TMarkObject* mark);
    void LinkBefore(TMarkObject* mark, TMarkObject* before);
    void LinkAfter(TMarkObject* mark, TMarkObject* after);
    void Changed(TMarkObject* mark);

    TMarkObject* Head = nullptr; // owned chain
};

struct TLineMark {
    std::int32_t Offset = 0;
    std::int32_t Length = 0;
    std::int32_t Value = 0;
    TLineMark* Prev = nullptr;
    TLineMark* Next = nullptr;
};

class TLineMarks : public TObject {
public:
    TLineMarks() = default;
    ~TLineMarks() override;
    TLineMarks(const TLineMarks&) = delete;
    TLineMarks& operator=(const TLineMarks&) = delete;
    std::string ClassName() const override { return "TLineMarks"; }

    TLineMark* AddMark(std::int32_t offset, std::int32_t length, std::int32_t value);
    void Expand(std::int32_t pos, std::int32_t count);
    // Removes marks inside the deleted stretch, shortens those that overlap
    // it and moves later ones back.
    void Contract(std::int32_t pos, std::int32_t count);
    bool IsMarkPresent(std::int32_t pos, std::int32_t len, TChRange& range) const;
    void RemoveMark(std::int32_t pos);

    TLineMark* GetHead() const { return Head; }

private:
    void Remove(TLineMark* mark);

    TLineMark* Head = nullptr; // owned chain
};
