#pragma once
// The document: a doubly linked chain of line records with style bytes and
// flags, shared by the editors that show it, with one undo history. A line
// index threaded through the records finds a record by number or character
// position in O(log n), so an edit costs the same in a long document as in a
// short one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/engine/lineindex.h"
#include "editor/engine/linememory.h"
#include "editor/engine/smbase.h"
#include "editor/engine/undostack.h"
#include "platform/rtl/stringlist.h"

class TLineTrack;
class TMemoryStream;
class TStream;
class TCustomBookmarks;
class TObjectList;
class TSM_Breakpoints;
class TSM_CodeBreak;

constexpr std::uint32_t lfRepaint = 1;
constexpr std::uint32_t lfReformat = 2;
constexpr std::uint32_t lfHasTab = 4;
constexpr std::uint32_t lfParseFrom = 16;

// Marks bit of a record that continues the logical line of the one before.
constexpr std::uint16_t LineContinuationMark = 4096;
// Longest record that inserted text is cut into.
constexpr int MaxRecordLen = 2047;

struct TLine {
    TLine();
    ~TLine();
    TLine(const TLine&) = delete;
    TLine& operator=(const TLine&) = delete;
    // Records and their characters come from the line memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size) noexcept;

    std::uint16_t Len = 0;
    TLineText Text;                          // Len characters and a NUL
    std::unique_ptr<std::uint8_t[]> Format;  // Len style bytes, or nil
    std::unique_ptr<TLineTrack> Track;
    std::uint32_t Flags = 0;
    std::uint16_t Marks = 0;
    std::uint16_t Glyphs = 0;
    std::int32_t LineColor = -1;
    std::int32_t LineTextColor = -1;
    TLine* Next = nullptr;
    TLine* Prev = nullptr;
    TLineIndexLinks Index; // kept by the store

    // New characters (Len + 1 allocated, NUL after them); the style bytes go.
    void SetText(const char* text, int len);
    bool EndsWithCR() const { return Len > 0 && Text[Len - 1] == '\r'; }
};

// Frees one record (text, style bytes, track); nil is ignored.
void DisposeLine(TLine* line);
// Frees the record and every record after it.
void EraseFromLine(TLine* line);
// The character index of the record's first character.
std::int32_t CharsBeforeLine(const TLine* line);

enum TSelLineStyle { lsCRLF = 0, lsLF = 1 };

// How undo and redo put a group's text back. Without one the store
// replaces its text itself; an editor control replaces through its own
// routine, so that highlighting, marks and word wrap follow.
class TUndoReplayer {
public:
    virtual ~TUndoReplayer() = default;
    // Replaces range by text (nil: deletes it) without recording; transId
    // is the transaction being undone (-1: none, or a redo).
    virtual void ReplayReplace(const TChRange& range, const std::string* text, std::int32_t transId) = 0;
    virtual void ReplaySelect(const TChRange& range) = 0;
    // After each group inside a transaction.
    virtual void ReplayGroupDone() = 0;
};

// What the store asks of an editor control that shows it.
class TTextStoreEditor {
public:
    virtual ~TTextStoreEditor() = default;
    virtual void PaintEditor() = 0;
};

class TTextStore {
public:
    TTextStore();
    ~TTextStore();
    TTextStore(const TTextStore&) = delete;
    TTextStore& operator=(const TTextStore&) = delete;

    TLine* GetBuffer() const { return Buffer; }
    TLine* GetLastLine() const { return Last; }
    TLine* GetTopLine() const { return TopLine; }
    void SetTopLine(TLine* line) { TopLine = line; }
    // Where highlighting left off: the records from this one on wait to be
    // lexed again. A deleted record hands it to its neighbour.
    TLine* GetParsePending() const { return ParsePending; }
    void SetParsePending(TLine* line) { ParsePending = line; }
    // Kept from the line index: the records, characters and longest record
    // (1 in an empty store).
    std::int32_t GetNumLines() const { return Lines.Count(); }
    std::int32_t GetNumChars() const { return Lines.Chars(); }
    std::int32_t GetMaxLength() const;

    TUndoStack* GetUndoStack() const { return UndoStack.get(); }
    // The old stack is handed back to the replacer, who frees it.
    std::unique_ptr<TUndoStack> SetUndoStack(std::unique_ptr<TUndoStack> stack);

    std::uint16_t GetBookmarkCol(int index) const;
    void SetBookmarkCol(int index, std::uint16_t column);
    TStringList& GetBookmarkNames() { return BookmarkNames; }
    // The document's named bookmarks, marks (nil until the editor makes the
    // first), breakpoints and execution-point marker.
    TCustomBookmarks& GetBookmarks() const { return *Bookmarks; }
    TObjectList* GetObjectList() const { return ObjectList.get(); }
    void SetObjectList(std::unique_ptr<TObjectList> list);
    TSM_Breakpoints& GetBreakpoints() const { return *Breakpoints; }
    TSM_CodeBreak& GetCodeBreak() const { return *CodeBreak; }
    // After every insertion (delta > 0) or deletion (delta < 0) at position:
    // the breakpoints and the execution point follow their lines.
    void TextChanged(std::int32_t position, std::int32_t delta);
    TSelLineStyle GetSelLineStyle() const { return SelLineStyle; }
    void SetSelLineStyle(TSelLineStyle style) { SelLineStyle = style; }

    int AttachEditor(TTextStoreEditor* editor);
    int ReleaseEditor(TTextStoreEditor* editor);
    void UpdateEditors();
    const std::vector<TTextStoreEditor*>& GetEditors() const { return Editors; }

    void ExportTextToStream(TStream& stream) const;

    // Records by number and by character position (see TLineIndex::AtPos).
    TLine* LineFromIndex(std::int32_t index) const { return Lines.AtIndex(index); }
    TLine* LineFromPos(std::int32_t pos, std::int32_t* lineStart = nullptr, std::int32_t* lineNo = nullptr) const;
    std::int32_t IndexOfLine(const TLine* line) const { return TLineIndex::IndexOf(line); }
    std::int32_t StartOfLine(const TLine* line) const { return TLineIndex::StartOf(line); }

    // Record operations for the editor's editing routines: every change of
    // the chain or of a record's length goes through these.
    TLine* InsertLineAfter(TLine* prev, std::unique_ptr<TLine> line);
    void DeleteLine(TLine* line);
    void LineLengthChanged(TLine* line) { Lines.LengthChanged(line); }
    void Clear();

    // Text operations with the record rules. Positions are clamped to the
    // text. InsertText normalises line breaks and control characters and
    // returns the number of characters stored; count -1 means up to the NUL.
    std::int32_t InsertText(std::int32_t pos, const char* text, std::int32_t count = -1);
    void DeleteText(std::int32_t start, std::int32_t end);
    std::string GetText(std::int32_t start, std::int32_t end) const;
    // The record that the last insertion created last.
    TLine* GetLastInsertedLine() const { return LastInserted; }

    // Undo history of the document: a replacement records one group; undo
    // and redo replay one group or one whole transaction and give the
    // selection to show. A history in a bad state is cleared.
    TChRange ReplaceText(const TChRange& selection, const char* text, std::int32_t count = -1);
    // A transaction's begin records are written with its first group, so a
    // transaction that recorded nothing leaves nothing.
    void UndoTransBegin(std::int32_t id, const TChRange& selection);
    void UndoTransEnd(std::int32_t id, const TChRange& selection);
    // One replacement group (operation code 1) as an editor made it; nothing
    // when it neither removed nor inserted a character.
    void RecordReplacement(const TChRange& before, std::unique_ptr<std::string> replaced,
                           std::unique_ptr<std::string> inserted, const TChRange& after);
    // One stream-insertion group (operation code 4).
    void RecordStreamInsertion(const TChRange& before, std::unique_ptr<std::string> replaced,
                               std::unique_ptr<TMemoryStream> data, const TChRange& after);
    bool Undo(TChRange& selection, TUndoReplayer* replayer = nullptr);
    bool Redo(TChRange& selection, TUndoReplayer* replayer = nullptr);
    bool CanUndo() const { return UndoStack && UndoStack->GetCount() > 0; }
    bool CanRedo() const { return UndoStack && !UndoStack->InsAtTop(); }
    bool GetModified() const { return UndoStack && UndoStack->GetModified(); }
    void ClearUndoHistory();
    bool UndoRecording = true;

private:
    struct TKept;
    void InsertRaw(const char* text, std::int32_t n);
    std::int32_t InsertChunk(std::int32_t pos, const char* chunk, std::int32_t n);
    void InsertCut(TLine* prev, const char* text, std::int32_t n, TKept& kept, std::uint32_t flags);
    void PushUndo(std::int32_t kind, std::int32_t data, std::int32_t data2, std::unique_ptr<std::string> text = nullptr);
    void PushMarkerGroup(std::int32_t id, std::int32_t tag, const TChRange& selection);
    void FlushPendingBegin();
    void ReplaceQuietly(std::int32_t start, std::int32_t end, const std::string* text);
    void UndoOneGroup(std::int32_t code, TChRange& selection, std::int32_t transId);
    void RedoOneGroup(std::int32_t code, TChRange& selection);

    TLine* Buffer = nullptr;
    TLine* Last = nullptr;
    TLine* TopLine = nullptr;
    TLine* LastInserted = nullptr;
    TLine* ParsePending = nullptr;
    TLineIndex Lines;
    std::vector<TTextStoreEditor*> Editors;
    std::unique_ptr<TUndoStack> UndoStack;
    std::array<std::uint16_t, 10> BookmarkCol{};
    TStringList BookmarkNames;
    std::unique_ptr<TCustomBookmarks> Bookmarks;
    std::unique_ptr<TObjectList> ObjectList;
    std::unique_ptr<TSM_Breakpoints> Breakpoints;
    std::unique_ptr<TSM_CodeBreak> CodeBreak;
    TSelLineStyle SelLineStyle = lsCRLF;
    bool Replaying = false;
    TUndoReplayer* Replayer = nullptr;
    bool BeginPending = false;
    TChRange PendingBegin;
};
