// The whole document in and out: loading a stream in place of the text and
// saving the text in the editor's save format.
#include <memory>
#include <new>

#include "editor/control/syntaxmemo.h"
#include "editor/control/syntaxmemostrings.h"
#include "editor/engine/undostack.h"
#include "editor/engine/smsettings.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/stream.h"
#include "platform/win/messages.h"

namespace {

constexpr const char* NoMemoryText = "Not enough memory for operation";
constexpr const char* CouldNotSaveText = "Could not save text to stream";
constexpr int SaveAttempts = 4;
constexpr const char* CannotOpenText = "File '%s' cannot be opened for reading";

} // namespace

void TCustomSyntaxMemo::LoadFromStream(TStream& stream)
{
    TSM_FlagGuard loading(FLoading, true);
    struct TFinally {
        TCustomSyntaxMemo& Memo;
        ~TFinally() { Memo.UpdateScrollBars(); }
    } finally{*this};
    try {
        DoUndoNotify(8, 0, nullptr);
        const bool update = FRedrawOn;
        if (update)
            FLines->BeginUpdate();
        struct TEndUpdate {
            TSyntaxMemoStrings* Lines;
            ~TEndUpdate()
            {
                if (Lines)
                    Lines->EndUpdate();
            }
        } endUpdate{update ? FLines.get() : nullptr};

        TChRange all{-1, 0};
        Perform(SMM_SELECTION, SMM_SET | SMM_QUIET, reinterpret_cast<LPARAM>(&all));
        // No highlighting while the text comes in: it is done once at the end.
        TCustomSyntaxMemoParser* const parser = GetCurrentParser();
        TCustomSyntaxMemoParser*& slot = FParsers[static_cast<size_t>(FActiveParser - 1)];
        struct TSlot {
            TCustomSyntaxMemoParser*& Slot;
            TCustomSyntaxMemoParser* Parser;
            ~TSlot() { Slot = Parser; }
        } restore{slot, parser};
        slot = nullptr;
        {
            // What is recorded here is cleared below, so nothing is recorded.
            TSM_FlagGuard noRecording(FUndoRecording, false);
            TSM_FlagGuard bulk(FBulkLoading, true);
            Perform(SMM_IMPORT, 0x4 | SMM_QUIET, reinterpret_cast<LPARAM>(&stream));
        }
        InvalidateFormats();
        FChangeReasons |= crText;
        FParseFrom = FTextStore->GetBuffer();
        slot = parser;
        if (parser)
            Perform(SMM_REFRESHSTYLES, 0, 0);

        TChRange start{0, 0};
        Perform(SMM_SELECTION, SMM_SET | SMM_QUIET, reinterpret_cast<LPARAM>(&start));
        FCaretBeyondEOL = false;
        FCaretVirtualCol = 0;
        CaretInView(0);
    } catch (const std::bad_alloc&) {
        DoUndoNotify(8, 0, nullptr);
        throw ESyntaxMemo(NoMemoryText);
    }
    DoUndoNotify(8, 0, nullptr);
}

void TCustomSyntaxMemo::SaveToStream(TStream& stream)
{
    const std::int64_t start = stream.GetPosition();
    unsigned format = 0;
    switch (SaveFormat) {
    case sfRTF: format = efRTF; break;
    case sfHTML: format = efHTML; break;
    case sfUNIX: format = efUNIX; break;
    case sfTEXT: format = FTextStore->GetSelLineStyle() == lsCRLF ? unsigned{efCRLF} : 0u; break;
    }
    const std::int64_t chars = FTextStore->GetNumChars();
    for (int attempt = 1;; ++attempt) {
        DoUndoNotify(8, 0, nullptr);
        Perform(SMM_UPDATELOCK, SMM_SET, 1);
        TChRange saved = FSelection;
        const auto restore = [&]() {
            Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&saved));
            Perform(SMM_UPDATELOCK, SMM_SET, 0);
        };
        try {
            TChRange all{-1, 0};
            Perform(SMM_SELECTION, SMM_SET | SMM_QUIET, reinterpret_cast<LPARAM>(&all));
            Perform(SMM_EXPORT, format, reinterpret_cast<LPARAM>(&stream));
        } catch (...) {
            restore();
            throw;
        }
        restore();
        DoUndoNotify(8, 0, nullptr);
        if (chars == 0 || stream.GetPosition() - start >= chars)
            return;
        if (attempt == SaveAttempts)
            throw EFileSaveError(CouldNotSaveText);
        // Another attempt starts where the first one did, or a part of the
        // text would be written twice.
        if (stream.Seek(start, soFromBeginning) != start)
            throw EFileSaveError(CouldNotSaveText);
        stream.SetSize(start);
    }
}

void TCustomSyntaxMemo::LoadFromFile(const std::string& fileName)
{
    std::unique_ptr<TFileStream> file;
    try {
        file = std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyNone);
    } catch (const EStreamError&) {
        throw EFOpenError(Format(CannotOpenText, {fileName}));
    }
    TSM_FlagGuard loading(FLoading, true);
    LoadFromStream(*file);
    DoUndoNotify(8, 0, nullptr);
    if (FSettings->Options & smoTitleAsFilename)
        FPrintTitle = fileName;
}

void TCustomSyntaxMemo::SaveToFile(const std::string& fileName)
{
    TSM_FlagGuard loading(FLoading, true);
    TMemoryStream text;
    SaveToStream(text);
    const auto& bytes = text.Bytes();
    // The user's own file: one opened through a link stays a link.
    SaveFileAtomically(fileName, std::string(bytes.begin(), bytes.end()), TLinkAtName::SaveTarget);
    DoUndoNotify(8, 0, nullptr);
    if (FSettings->Options & smoTitleAsFilename)
        FPrintTitle = fileName;
}
