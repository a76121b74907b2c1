#pragma once
// The editor in drag and drop, over Qt's: as a drop target it takes file
// names, Unicode text, text and HTML and hands them to the editor; as a
// source it offers its selection as text. The kinds of data keep the
// system's numbering; on this platform they travel as MIME types.
#include <QMimeData>
#include <QPoint>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/persistent.h"
#include "platform/rtl/stringlist.h"

class QEvent;
class QWidget;

enum TSourceType : std::uint16_t {
    stFileNames, stUnicode, stText, stRichText, stBitMap, stDIB, stEnhMetaFile, stMetaFile, stHTML,
    stPaste, stAsText, stFileDropEvent, stIgnore, stExtractHTML, stFullHTML,
};
using TSourceTypes = std::uint16_t;
constexpr TSourceTypes SourceBit(TSourceType t) { return static_cast<TSourceTypes>(1u << t); }
// The action requests that accompany a drop (stAsText and up).
constexpr TSourceTypes SourceActionMask = 31744;

// The formats as MIME types: the file-drop list, Unicode text, text and
// the registered "HTML Format".
extern const char* const MimeFileNames;
extern const char* const MimeUnicodeText;
extern const char* const MimeText;
extern const char* const MimeHTML;

// Drop effects and key-state bits as OLE numbers them (the effects are
// Qt's drop actions too).
enum : int { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2 };
enum : int { MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8, MK_MBUTTON = 16 };
enum : std::int32_t {
    DRAGDROP_S_DROP = 0x00040100,
    DRAGDROP_S_CANCEL = 0x00040101,
    DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102,
};

// What drag and drop asks of the editor.
class TSynMemoDragSite {
public:
    virtual ~TSynMemoDragSite() = default;
    virtual std::uint32_t GetOptions() const = 0;
    // The character under the point becomes the drop position.
    virtual void SetDropPoint(QPoint point) = 0;
    virtual void SetDragOverState(bool value) = 0;
    virtual void ShowDropCaret(QPoint point) = 0;
    virtual void HideDropCaret() = 0;
    // The editor's OnDataDrop: may change the kinds and add actions.
    virtual void DataDrop(TSourceTypes& offered) = 0;
    // The selection as the editor hands it out.
    virtual std::string GetSelText() const = 0;
};

// The data read from a drop, per kind.
class TDropObj : public TObject {
public:
    std::string ClassName() const override { return "TDropObj"; }
    std::array<std::unique_ptr<TStringList>, 15> Lists;
    std::array<std::int32_t, 15> Lengths{};
};

using TSynMemoOLEDragEvent =
    std::function<void(TObject* Sender, const QMimeData* DataObject, int& dwEffect, QPoint AtPoint)>;
using TSynMemoDropTargetEvent = std::function<void(const std::string& value, int Method, const QMimeData* dObj,
                                                   int& dwEffect, TSourceTypes DropAction)>;

class TSynMemoDropTarget : public TObject {
public:
    TSynMemoDropTarget() = default;
    std::string ClassName() const override { return "TSynMemoDropTarget"; }

    static int GetDropEffect(int keyState) { return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE; }
    bool DragEnter(const QMimeData* dataObject, int keyState, QPoint point, int& effect);
    bool DragOver(int keyState, QPoint point, int& effect);
    bool DragLeave();
    // False (a general failure) without data.
    bool Drop(const QMimeData* dataObject, int keyState, QPoint point, int& effect);
    // Serves Qt's drag-enter, drag-move, drag-leave and drop events of the
    // editor's widget; true when the event was one of them.
    bool HandleEvent(QEvent* event);
    static int KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    TSynMemoOLEDragEvent OnDragOver;
    TSynMemoDropTargetEvent OnDrop;
    TSynMemoDragSite* Memo = nullptr;
    const QMimeData* DataObject = nullptr;
    TSourceTypes Offered = 0;
    std::uint8_t CanDrop = 0;

private:
    TSourceTypes OfferedKinds(const QMimeData* data) const;
};

// Offers the editor's selection: as text only, whatever format is asked.
class TSynMemoDataObject : public QMimeData {
public:
    explicit TSynMemoDataObject(TSynMemoDragSite* memo) : Memo(memo) {}
    static bool QueryGetData(const QString& mimeType);
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override { return QueryGetData(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    TSynMemoDragSite* Memo;
};

class TSynMemoDragSource : public TObject {
public:
    std::string ClassName() const override { return "TSynMemoDragSource"; }
    static std::int32_t QueryContinueDrag(bool escapePressed, int keyState);
    static std::int32_t GiveFeedback(int /*effect*/) { return DRAGDROP_S_USEDEFAULTCURSORS; }
    // Drags the editor's selection from the widget with the allowed effects;
    // the effect the drop target chose (none, copy or move). The data object
    // offered is told through offered while the drag runs.
    static int StartDrag(QWidget* source, TSynMemoDragSite* memo, int allowed, const QMimeData** offered = nullptr);
};

// Text at the widget boundary: UTF-8 in, the program's 8-bit text out.
std::string Latin1FromUtf8(const QByteArray& bytes);
// Dropped text as the editor holds Java: characters beyond Latin-1 become
// Java's unicode escapes.
std::string JavaSourceFromUtf8(const QByteArray& bytes);
