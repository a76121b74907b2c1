#pragma once
// A stack of entries with a movable cursor (entries above it are the redo
// part), and the undo history of one document built on it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TMemoryStream;

struct TStackEntry {
    std::intptr_t Item = 0;
    std::int32_t Size = 0;
    TStackEntry* Below = nullptr;
    TStackEntry* Above = nullptr;
};

// The bytes charged per entry besides its own size.
constexpr std::int32_t StackEntryCharge = 16;

class TStack {
public:
    using TStackClearProc = std::function<void(std::intptr_t I)>;

    TStack() = default;
    virtual ~TStack();
    TStack(const TStack&) = delete;
    TStack& operator=(const TStack&) = delete;

    virtual void Push(std::intptr_t item, std::int32_t size);
    virtual std::intptr_t Pop();
    std::intptr_t PopLeave();  // undo step
    std::intptr_t LiftLeave(); // redo step
    bool InsAtTop() const { return Cursor == Top; }
    void Synch();
    std::intptr_t GetStackTopItem() const { return Top ? Top->Item : 0; }
    void SetStackTopItem(std::intptr_t value);

    TStackEntry* GetBottom() const { return Bottom; }
    TStackEntry* GetCursor() const { return Cursor; }
    TStackEntry* GetTop() const { return Top; }
    std::int32_t GetMemUsed() const { return MemUsed; }
    std::int32_t GetCount() const { return Count; }
    std::intptr_t CursorItem() const { return Cursor ? Cursor->Item : 0; }

    TStackClearProc OnClearUp;

protected:
    [[noreturn]] static void Underflow();
    // Unlinks and frees the bottom entry, handing its item to OnClearUp.
    void DropBottom();

    TStackEntry* Bottom = nullptr;
    TStackEntry* Cursor = nullptr;
    TStackEntry* Top = nullptr;
    std::int32_t MemUsed = 0;
    std::int32_t Count = 0;

private:
    void DiscardAboveCursor();
};

enum TUndoKind : std::int32_t { ukRange = 0, ukText = 1, ukStream = 4, ukMarker = 5 };
enum TUndoMarkerTag : std::int32_t { utEdit = 0, utTransBegin = 2, utTransEnd = 3 };

// One undo record. Kind 1 keeps its text in Text (nil: none), kind 4 its
// stream in Stream; Data and Data2 hold the offsets, operation code or id.
struct TDoUndoItem {
    TDoUndoItem();
    ~TDoUndoItem();
    std::int32_t Tag = 0;
    std::int32_t Kind = 0;
    std::int32_t Data = 0;
    std::int32_t Data2 = 0;
    std::unique_ptr<std::string> Text;
    std::unique_ptr<TMemoryStream> Stream;

    // The size charged for the record when it is pushed.
    std::int32_t ChargedSize() const;
};

// What replaying the history up to an entry needs of an editor: its own
// undo and redo steps (each over one recorded group), and while it redraws,
// its Lines' update bracket around the replay.
class TUndoReplayEditor {
public:
    virtual ~TUndoReplayEditor() = default;
    virtual bool ReplayRedraws() const = 0;
    virtual void ReplayBeginUpdate() = 0;
    virtual void ReplayEndUpdate() = 0;
    virtual void ReplayUndo() = 0;
    virtual void ReplayRedo() = 0;
};

inline TDoUndoItem* UndoItemOf(std::intptr_t item) { return reinterpret_cast<TDoUndoItem*>(item); }

class TUndoStack : public TStack {
public:
    TUndoStack();
    ~TUndoStack() override;

    // Takes ownership of the record and charges its size.
    void PushItem(std::unique_ptr<TDoUndoItem> item);
    void ClearUpProc(std::intptr_t I);
    void MarkSavePoint();
    bool GetModified() const;
    void ConstrainMemoryUse();
    // Empties the history and removes the save point.
    void ClearHistory();
    std::int32_t Iterator(std::int32_t code, std::intptr_t& out);
    // Undoes down through the entry's operation, or redoes up to the entry;
    // an entry that is not in the stack does nothing.
    void ExecuteTo(const TStackEntry* entry, TUndoReplayEditor& editor);

    std::int32_t SavePointCount = -1;
    std::intptr_t SavePointItem = -1;
    TStackEntry* IterPos = nullptr;
    std::int32_t TransID = 0;
    std::int32_t MemLimit = -1;
    std::uint8_t IterAtEnd = 0;
    std::uint8_t InTransaction = 0;

private:
    const TDoUndoItem* RecordAt(const TStackEntry* e) const { return e ? UndoItemOf(e->Item) : nullptr; }
    bool IsMarker(const TStackEntry* e, std::int32_t tag) const;
    TStackEntry* DownToMarker(TStackEntry* from, std::int32_t tag) const;
    TStackEntry* UpToMarker(TStackEntry* from, std::int32_t tag) const;
    bool SameRange(const TStackEntry* a, const TStackEntry* b) const;
    std::int32_t StepDown(std::intptr_t& out);
    std::int32_t StepUp(std::intptr_t& out);
};
