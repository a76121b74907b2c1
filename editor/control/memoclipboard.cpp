// Cut, copy and paste over Qt's clipboard. One copy puts every format of
// ClipCopyFormats in one QMimeData: text/plain with LF line ends (what
// Linux programs expect) and the RTF bytes as text/rtf.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <new>

#include "editor/control/syntaxmemo.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/unicodetext.h"
#include "platform/win/messages.h"

namespace {

QClipboard* Clipboard()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}

QByteArray Exported(TCustomSyntaxMemo& memo, unsigned format)
{
    TMemoryStream stream;
    memo.Perform(SMM_EXPORT, format, reinterpret_cast<LPARAM>(&stream));
    const std::vector<std::uint8_t>& bytes = stream.Bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

void TCustomSyntaxMemo::CutToClipboard() { Perform(WM_CUT, 0, 0); }

void TCustomSyntaxMemo::CopyToClipboard() { Perform(WM_COPY, 0, 0); }

void TCustomSyntaxMemo::PasteFromClipboard()
{
    Perform(WM_PASTE, 0, 0);
    Invalidate();
}

void TCustomSyntaxMemo::DoCutSelection()
{
    if (ReadOnly)
        return;
    UndoTransBegin(utCut);
    struct TTransaction {
        TCustomSyntaxMemo& Memo;
        ~TTransaction() { Memo.UndoTransEnd(utCut); }
    } transaction{*this};
    DoCopySelection();
    DoReplaceSel(nullptr);
}

void TCustomSyntaxMemo::DoCopySelection()
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return;
    auto data = std::make_unique<QMimeData>();
    if (ClipCopyFormats & smTEXT)
        data->setText(QString::fromLatin1(Exported(*this, efUNIX)));
    if (ClipCopyFormats & smRTF)
        data->setData(QStringLiteral("text/rtf"), Exported(*this, efRTF));
    if (data->formats().isEmpty()) {
        clipboard->clear();
        return;
    }
    clipboard->setMimeData(data.release());
}

void TCustomSyntaxMemo::ProcessTextFormat(std::string& text, TSourceTypes sourceTypes)
{
    if (!(sourceTypes & SourceBit(stHTML)) || (sourceTypes & SourceBit(stAsText)))
        return;
    if (!(sourceTypes & (SourceBit(stFullHTML) | SourceBit(stExtractHTML))))
        return;
    const size_t tag = text.find('<');
    text.erase(0, tag == std::string::npos ? text.size() : tag);
    if (!(sourceTypes & SourceBit(stExtractHTML)))
        return;
    static const std::string startMark = "<!--StartFragment-->";
    static const std::string endMark = "<!--EndFragment-->";
    const size_t start = text.find(startMark);
    if (start == std::string::npos)
        return;
    const size_t from = start + startMark.size();
    const size_t end = text.find(endMark, from);
    if (end == std::string::npos)
        return;
    text = text.substr(from, end - from);
}

void TCustomSyntaxMemo::DoPasteSelection()
{
    if (ReadOnly)
        return;
    QClipboard* clipboard = Clipboard();
    const QMimeData* offered = clipboard ? clipboard->mimeData() : nullptr;
    if (!offered)
        return;
    TSourceTypes types = 0;
    if (offered->hasHtml())
        types |= SourceBit(stHTML);
    if (offered->hasText())
        types |= SourceBit(stText);
    if (!types)
        return;
    types |= SourceBit(stPaste);
    if (OnDataDrop)
        OnDataDrop(this, types);
    QString source;
    if (types & SourceBit(stText))
        source = offered->text();
    else if (types & SourceBit(stHTML))
        source = offered->html();
    else
        return;
    FChangeReasons |= crText | crSelection;
    std::string text;
    try {
        text = Utf16ToJavaSource(source.toStdU16String());
    } catch (const std::bad_alloc&) {
        throw Exception(SMMemoStr(SM_NO_BUFFER_MEMORY));
    }
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    if (text.empty())
        return;

    const bool redraw = FRedrawOn;
    if (redraw)
        Perform(WM_SETREDRAW, 0, 0);
    FKeepColumn = false;
    UndoTransBegin(utPaste);
    struct TRestore {
        TCustomSyntaxMemo& Memo;
        bool Redraw;
        ~TRestore()
        {
            if (Redraw)
                Memo.Perform(WM_SETREDRAW, 1, 0);
            Memo.UndoTransEnd(utPaste);
        }
    } restore{*this, redraw};
    ProcessTextFormat(text, types);
    if (LeadsWithEscapedCharacter(source.toStdU16String()))
        KeepFirstEscapeRead(text);
    TMemoryStream stream;
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    stream.SetPosition(0);
    Perform(SMM_IMPORT, 0, reinterpret_cast<LPARAM>(&stream));
    CaretInView(FSelection.End);
}
