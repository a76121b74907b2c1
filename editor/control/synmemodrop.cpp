#include "editor/control/synmemodrop.h"

#include <QDrag>
#include <QDropEvent>
#include <QUrl>
#include <QWidget>

#include "editor/engine/smsettings.h"
#include "platform/rtl/unicodetext.h"

const char* const MimeFileNames = "text/uri-list";
const char* const MimeUnicodeText = "text/plain;charset=utf-8";
const char* const MimeText = "text/plain";
const char* const MimeHTML = "text/html";

std::string Latin1FromUtf8(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character beyond the plane: one '?'
        out += u <= 0xFF ? static_cast<char>(u) : '?';
    }
    return out;
}

std::string JavaSourceFromUtf8(const QByteArray& bytes)
{
    return Utf16ToJavaSource(QString::fromUtf8(bytes).toStdU16String());
}

namespace {

QByteArray Utf8FromLatin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
}

// The 8-bit text of a block: up to its first NUL.
std::string CutAtNul(std::string text)
{
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

// The text handed to the editor: exactly what was read (a list joined
// again would turn LF-only text into CR LF and then cut it short).
bool ReadKind(const QMimeData* data, TSourceType kind, TDropObj& drop, std::string& value)
{
    auto list = std::make_unique<TStringList>();
    std::string text;
    switch (kind) {
    case stHTML: text = CutAtNul(JavaSourceFromUtf8(data->data(MimeHTML))); break;
    case stText: text = CutAtNul(JavaSourceFromUtf8(data->data(MimeText))); break;
    case stUnicode: text = CutAtNul(JavaSourceFromUtf8(data->data(MimeUnicodeText))); break;
    case stFileNames: {
        for (const QUrl& url : data->urls()) {
            const QString name = url.isLocalFile() ? url.toLocalFile() : url.toString();
            if (name.isEmpty())
                break; // the list ends at an empty name
            list->Add(Latin1FromUtf8(name.toUtf8()));
        }
        std::string joined;
        for (int i = 0; i < list->GetCount(); ++i)
            joined += (i ? "\r\n" : "") + list->Get(i);
        drop.Lengths[kind] = static_cast<std::int32_t>(joined.size());
        drop.Lists[kind] = std::move(list);
        value = joined;
        return true;
    }
    default: return false;
    }
    list->SetText(text);
    drop.Lengths[kind] = static_cast<std::int32_t>(text.size());
    drop.Lists[kind] = std::move(list);
    value = text;
    return true;
}

} // namespace

TSourceTypes TSynMemoDropTarget::OfferedKinds(const QMimeData* data) const
{
    TSourceTypes kinds = 0;
    if (!data)
        return kinds;
    if (data->hasFormat(MimeUnicodeText))
        kinds |= SourceBit(stUnicode);
    if (data->hasFormat(MimeText))
        kinds |= SourceBit(stText);
    if (data->hasFormat(MimeHTML))
        kinds |= SourceBit(stHTML);
    if (data->hasFormat(MimeFileNames) && Memo && (Memo->GetOptions() & smoProcessDroppedFiles))
        kinds |= SourceBit(stFileNames);
    return kinds;
}

bool TSynMemoDropTarget::DragEnter(const QMimeData* dataObject, int keyState, QPoint point, int& effect)
{
    DataObject = dataObject;
    effect = GetDropEffect(keyState);
    Offered = OfferedKinds(dataObject);
    if (Offered == 0) {
        effect = DROPEFFECT_NONE;
        CanDrop = 0;
        return true;
    }
    CanDrop = 1;
    if (Memo) {
        Memo->SetDropPoint(point);
        Memo->SetDragOverState(true);
    }
    return true;
}

bool TSynMemoDropTarget::DragOver(int keyState, QPoint point, int& effect)
{
    // No drop caret where nothing can be dropped.
    if (Memo && CanDrop)
        Memo->ShowDropCaret(point);
    effect = CanDrop ? GetDropEffect(keyState) : DROPEFFECT_NONE;
    if (OnDragOver)
        OnDragOver(this, DataObject, effect, point);
    return true;
}

bool TSynMemoDropTarget::DragLeave()
{
    if (Memo) {
        Memo->SetDragOverState(false);
        Memo->HideDropCaret();
    }
    DataObject = nullptr;
    return true;
}

bool TSynMemoDropTarget::Drop(const QMimeData* dataObject, int keyState, QPoint point, int& effect)
{
    (void)point;
    DataObject = dataObject;
    effect = GetDropEffect(keyState);
    if (!dataObject)
        return false;
    if (Offered == 0)
        Offered = OfferedKinds(dataObject);
    const TSourceTypes offered = Offered;
    Offered |= SourceBit(stAsText) | SourceBit(stFileDropEvent);
    if (Memo)
        Memo->DataDrop(Offered);
    const TSourceTypes actions = Offered & SourceActionMask;
    const TSourceTypes accepted = Offered & ~SourceActionMask;
    Offered = 0;
    if (!(accepted & offered) || (actions & SourceBit(stIgnore)))
        return true;
    TDropObj drop;
    for (const TSourceType kind : {stHTML, stText, stUnicode, stFileNames}) {
        std::string text;
        if (!(accepted & offered & SourceBit(kind)) || !ReadKind(dataObject, kind, drop, text))
            continue;
        if (OnDrop) {
            const int method = effect;
            OnDrop(text, method, dataObject, effect, static_cast<TSourceTypes>(actions | SourceBit(kind)));
        }
        break;
    }
    return true;
}

int TSynMemoDropTarget::KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    return state;
}

bool TSynMemoDropTarget::HandleEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        const int keys = KeyStateOf(e->buttons(), e->modifiers());
        const QPoint at = e->position().toPoint();
        int effect = DROPEFFECT_NONE;
        if (event->type() == QEvent::DragEnter)
            DragEnter(e->mimeData(), keys, at, effect);
        DragOver(keys, at, effect);
        if (effect == DROPEFFECT_NONE) {
            e->ignore();
        } else {
            e->setDropAction(static_cast<Qt::DropAction>(effect));
            e->accept();
        }
        return true;
    }
    case QEvent::DragLeave:
        DragLeave();
        event->accept();
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        int effect = DROPEFFECT_NONE;
        const bool ok = Drop(e->mimeData(), KeyStateOf(e->buttons(), e->modifiers()), e->position().toPoint(), effect);
        if (Memo) {
            Memo->SetDragOverState(false);
            Memo->HideDropCaret();
        }
        // Only a copy or a move counts; a refused drop leaves the source alone.
        if (!ok || (effect != DROPEFFECT_COPY && effect != DROPEFFECT_MOVE)) {
            e->ignore();
        } else {
            e->setDropAction(static_cast<Qt::DropAction>(effect));
            e->accept();
        }
        return true;
    }
    default: return false;
    }
}

bool TSynMemoDataObject::QueryGetData(const QString& mimeType) { return mimeType == QLatin1String(MimeText); }

QStringList TSynMemoDataObject::formats() const { return {QString::fromLatin1(MimeText)}; }

QVariant TSynMemoDataObject::retrieveData(const QString&, QMetaType) const
{
    return Memo ? Utf8FromLatin1(Memo->GetSelText()) : QByteArray();
}

std::int32_t TSynMemoDragSource::QueryContinueDrag(bool escapePressed, int keyState)
{
    if (escapePressed)
        return DRAGDROP_S_CANCEL;
    return (keyState & MK_LBUTTON) ? 0 : DRAGDROP_S_DROP;
}

int TSynMemoDragSource::StartDrag(QWidget* source, TSynMemoDragSite* memo, int allowed, const QMimeData** offered)
{
    if (!source || !memo || !(allowed & (DROPEFFECT_COPY | DROPEFFECT_MOVE)))
        return DROPEFFECT_NONE;
    auto* drag = new QDrag(source); // Qt frees it when the drag ends
    auto* data = new TSynMemoDataObject(memo); // owned by the drag
    drag->setMimeData(data);
    if (offered)
        *offered = data;
    const auto actions = static_cast<Qt::DropActions>(allowed & (DROPEFFECT_COPY | DROPEFFECT_MOVE));
    const int effect = static_cast<int>(drag->exec(actions, (allowed & DROPEFFECT_MOVE) ? Qt::MoveAction : Qt::CopyAction));
    if (offered)
        *offered = nullptr;
    return effect & allowed;
}
