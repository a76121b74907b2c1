// The editor's side of the undo history: which edits record which groups,
// transactions, the Modified flag, and undo and redo replayed through the
// control's own replacement routine. The store keeps the records.
#include <algorithm>

#include "editor/control/syntaxmemo.h"
#include "editor/control/syntaxmemostrings.h"
#include "platform/rtl/stream.h"
#include "platform/win/messages.h"

namespace {

[[noreturn]] void BadTransaction(TCustomSyntaxMemo& memo)
{
    memo.DoUndoNotify(8, 0, nullptr);
    Beep();
    throw ESyntaxMemo(SMLoadStr(SM_BAD_TRANSACTION));
}

std::unique_ptr<std::string> TextOrNil(std::string text)
{
    return text.empty() ? nullptr : std::make_unique<std::string>(std::move(text));
}

} // namespace

// Kind 1 and 4, phase 1: source is the text to insert (a std::string, or
// nil) or the stream to insert from. Kind 9 and 10: data is the line start,
// source the number of characters (as an integer).
void TCustomSyntaxMemo::DoUndoNotify(int kind, std::intptr_t data, const void* source)
{
    TUndoStack* stack = GetUndoStack();
    if (!stack || (!FUndoRecording && kind != 6))
        return;
    switch (kind) {
    case 1:
    case 4: {
        if (data == 1) {
            if (FUndoPending) {
                FUndoPending = false;
                FPendingUndo = TPendingUndo{};
                BadTransaction(*this);
            }
            TChRange range;
            Normalise(FSelection, range);
            FPendingUndo = TPendingUndo{};
            FPendingUndo.Code = kind;
            FPendingUndo.Before = FSelection;
            FPendingUndo.Replaced = TextOrNil(FTextStore->GetText(range.Start, range.End));
            if (kind == 1 && source)
                FPendingUndo.Inserted = std::make_unique<std::string>(*static_cast<const std::string*>(source));
            if (kind == 4 && source) {
                auto& from = *const_cast<TStream*>(static_cast<const TStream*>(source));
                const std::int64_t position = from.GetPosition();
                FPendingUndo.Stream = std::make_unique<TMemoryStream>();
                if (from.GetSize() > position)
                    FPendingUndo.Stream->CopyFrom(from, from.GetSize() - position);
                from.SetPosition(position);
            }
            FUndoPending = true;
            return;
        }
        if (data != 2)
            return;
        if (!FUndoPending || FPendingUndo.Code != kind) {
            FUndoPending = false;
            FPendingUndo = TPendingUndo{};
            BadTransaction(*this);
        }
        FUndoPending = false;
        TPendingUndo pending = std::move(FPendingUndo);
        FPendingUndo = TPendingUndo{};
        if (kind == 1)
            FTextStore->RecordReplacement(pending.Before, std::move(pending.Replaced), std::move(pending.Inserted),
                                          FSelection);
        else
            FTextStore->RecordStreamInsertion(pending.Before, std::move(pending.Replaced), std::move(pending.Stream),
                                              FSelection);
        return;
    }
    case 2: UndoTransBegin(static_cast<std::int32_t>(data)); return;
    case 3: UndoTransEnd(static_cast<std::int32_t>(data)); return;
    case 6:
    case 7:
        FUndoRecording = kind == 6;
        FTextStore->UndoRecording = FUndoRecording;
        return;
    case 8: FTextStore->ClearUndoHistory(); return;
    case 9: {
        const auto p = static_cast<std::int32_t>(data);
        const auto c = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(source));
        FTextStore->RecordReplacement(TChRange{p, p + c}, TextOrNil(FTextStore->GetText(p, p + c)), nullptr,
                                      TChRange{p, p});
        return;
    }
    case 10: {
        const auto p = static_cast<std::int32_t>(data);
        const auto c = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(source));
        std::string inserted = FIndentText.substr(0, static_cast<size_t>(std::max(0, c)));
        FTextStore->RecordReplacement(TChRange{p, p}, nullptr, TextOrNil(std::move(inserted)), TChRange{p + c, p + c});
        return;
    }
    default: return;
    }
}

void TCustomSyntaxMemo::PushDoUndoOp(std::int32_t kind, std::intptr_t data, std::int32_t data2)
{
    TUndoStack* stack = GetUndoStack();
    if (!stack)
        return;
    auto item = std::make_unique<TDoUndoItem>();
    item->Kind = kind;
    switch (kind) {
    case ukText:
        if (data)
            item->Text = std::make_unique<std::string>(reinterpret_cast<const char*>(data));
        break;
    case ukStream:
        if (data) {
            auto& from = *reinterpret_cast<TStream*>(data);
            item->Stream = std::make_unique<TMemoryStream>();
            item->Stream->CopyFrom(from, 0);
        }
        break;
    case ukMarker:
        item->Data = static_cast<std::int32_t>(data);
        item->Tag = data2;
        break;
    default:
        item->Data = static_cast<std::int32_t>(data);
        item->Data2 = data2;
        break;
    }
    stack->PushItem(std::move(item));
}

void TCustomSyntaxMemo::UndoTransBegin(std::int32_t id)
{
    if (!GetUndoStack() || FUndoReplaying)
        return;
    FTextStore->UndoRecording = FUndoRecording;
    FTextStore->UndoTransBegin(id, FSelection);
}

void TCustomSyntaxMemo::UndoTransEnd(std::int32_t id)
{
    if (!GetUndoStack())
        return;
    FTextStore->UndoRecording = FUndoRecording;
    FTextStore->UndoTransEnd(id, FSelection);
}

std::int32_t TCustomSyntaxMemo::GetUndoMemUsed() const
{
    const TUndoStack* stack = GetUndoStack();
    return stack ? stack->GetMemUsed() : 0;
}

std::unique_ptr<TUndoStack> TCustomSyntaxMemo::MakeUnDoStack() { return std::make_unique<TUndoStack>(); }

void TCustomSyntaxMemo::SetUndoStack(TUndoStack* stack)
{
    // A stack this control kept is taken back; any other is handed over.
    const auto kept = std::find_if(FDetachedStacks.begin(), FDetachedStacks.end(),
                                   [stack](const std::unique_ptr<TUndoStack>& s) { return s.get() == stack; });
    std::unique_ptr<TUndoStack> owned;
    if (kept != FDetachedStacks.end()) {
        owned = std::move(*kept);
        FDetachedStacks.erase(kept);
    } else {
        owned.reset(stack);
    }
    SetUndoStack(std::move(owned));
}

void TCustomSyntaxMemo::SetUndoStack(std::unique_ptr<TUndoStack> stack)
{
    if (stack && stack.get() == GetUndoStack()) {
        (void)stack.release(); // already the store's
        return;
    }
    FUndoPending = false;
    FPendingUndo = TPendingUndo{};
    if (auto old = FTextStore->SetUndoStack(std::move(stack)))
        FDetachedStacks.push_back(std::move(old));
    DoChange();
}

// ---- undo and redo ----

void TCustomSyntaxMemo::SelectQuietly(const TChRange& range)
{
    TChRange r = range;
    Perform(SMM_SELECTION, SMM_SET | SMM_QUIET, reinterpret_cast<LPARAM>(&r));
}

void TCustomSyntaxMemo::ReplayReplace(const TChRange& range, const std::string* text, std::int32_t transId)
{
    SelectQuietly(range);
    if (transId == utIndent || transId == utUndent)
        FParseFrom = nullptr;
    DoReplaceSel(text ? text->data() : nullptr, text ? static_cast<std::int32_t>(text->size()) : 0);
}

void TCustomSyntaxMemo::ReplaySelect(const TChRange& range) { SelectQuietly(range); }

void TCustomSyntaxMemo::ReplayGroupDone() { ParseText(); }

void TCustomSyntaxMemo::ReplayFinished()
{
    FUndoReplaying = false;
    DoUndoNotify(6, 0, nullptr);
    FInUndoGroup = false;
}

void TCustomSyntaxMemo::DoUndo()
{
    if (FTextStore->CanUndo())
        ReplayHistory(false);
}

void TCustomSyntaxMemo::DoReDo()
{
    if (FTextStore->CanRedo())
        ReplayHistory(true);
}

// Undo and redo replay the store's history the same way; only an undo
// re-parses afterwards.
void TCustomSyntaxMemo::ReplayHistory(bool redo)
{
    FInUndoGroup = false;
    if (FRedrawOn)
        FUpdateLocked = true;
    DoUndoNotify(7, 0, nullptr);
    FUndoReplaying = true;
    TChRange selection = FSelection;
    bool ok = false;
    try {
        ok = redo ? FTextStore->Redo(selection, this) : FTextStore->Undo(selection, this);
    } catch (...) {
        ReplayFinished();
        if (FRedrawOn)
            FUpdateLocked = false;
        throw;
    }
    if (!ok)
        Beep();
    ReplayFinished();
    if (!redo)
        ParseText();
    CaretInView(FSelection.End);
    if (FRedrawOn)
        FUpdateLocked = false;
    FChangeReasons |= crText | crSelection;
    DoChange();
}

void TMemoUndoReplay::ReplayBeginUpdate() { Memo.Lines().BeginUpdate(); }

void TMemoUndoReplay::ReplayEndUpdate() { Memo.Lines().EndUpdate(); }
