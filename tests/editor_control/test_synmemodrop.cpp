#include "editor/control/synmemodrop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QUrl>

#include "editor/engine/smsettings.h"
#include "editor/engine/textstore.h"

namespace {

void EnsureApplication()
{
    if (qApp)
        return;
    static int argc = 1;
    static char name[] = "test_editor";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// An editor stand-in: a document, a drop position from the point (one
// character per 10 pixels) and a drop handler that inserts the text there.
struct TDropEditor : TSynMemoDragSite {
    TTextStore Store;
    std::uint32_t Options = DefaultSyntaxMemoOptions & ~smoProcessDroppedFiles;
    std::int32_t DropPos = -1;
    bool DragOver = false;
    int Carets = 0;
    std::function<void(TSourceTypes&)> OnDataDrop;
    TChRange Selection;

    std::uint32_t GetOptions() const override { return Options; }
    void SetDropPoint(QPoint p) override { DropPos = std::min(p.x() / 10, Store.GetNumChars()); }
    void SetDragOverState(bool value) override { DragOver = value; }
    void ShowDropCaret(QPoint) override { ++Carets; }
    void HideDropCaret() override {}
    void DataDrop(TSourceTypes& offered) override
    {
        if (OnDataDrop)
            OnDataDrop(offered);
    }
    std::string GetSelText() const override { return Store.GetText(Selection.Start, Selection.End); }
};

struct DropTest : ::testing::Test {
    TDropEditor Editor;
    TSynMemoDropTarget Target;
    std::vector<std::pair<std::string, TSourceTypes>> Drops;

    void SetUp() override
    {
        EnsureApplication();
        Editor.Store.InsertText(0, "hello world");
        Target.Memo = &Editor;
        Target.OnDrop = [this](const std::string& value, int method, const QMimeData*, int& effect, TSourceTypes action) {
            EXPECT_EQ(method, effect);
            Drops.emplace_back(value, action);
            Editor.Store.InsertText(Editor.DropPos, value.c_str());
        };
    }
    // One whole drag as Qt delivers it to the editor's widget.
    Qt::DropAction DragAndDrop(const QMimeData& data, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, mods);
        EXPECT_TRUE(Target.HandleEvent(&enter));
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, mods);
        EXPECT_TRUE(Target.HandleEvent(&drop));
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

} // namespace

TEST_F(DropTest, ADropInsertsItsTextAtTheDropPosition)
{
    QMimeData data;
    data.setData(MimeText, QByteArray("big "));
    EXPECT_EQ(DragAndDrop(data, {60, 3}), Qt::MoveAction);
    EXPECT_EQ(Editor.Store.GetText(0, Editor.Store.GetNumChars()), "hello big world");
    ASSERT_EQ(Drops.size(), 1u);
    EXPECT_EQ(Drops[0].second, SourceBit(stAsText) | SourceBit(stFileDropEvent) | SourceBit(stText));
    EXPECT_FALSE(Editor.DragOver);
}

TEST_F(DropTest, CtrlCopiesAndPlainMoves)
{
    QMimeData data;
    data.setData(MimeText, QByteArray("x"));
    int effect = 0;
    Target.DragEnter(&data, MK_LBUTTON | MK_CONTROL, {0, 0}, effect);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    Target.DragOver(MK_LBUTTON | MK_CONTROL, {5, 0}, effect);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    Target.DragOver(MK_LBUTTON, {5, 0}, effect);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    EXPECT_TRUE(Editor.DragOver);
    Target.DragLeave();
    EXPECT_FALSE(Editor.DragOver);
    EXPECT_EQ(DragAndDrop(data, {0, 0}, Qt::ControlModifier), Qt::CopyAction);
}

TEST_F(DropTest, FilesNeedTheOption)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a b.java"), QUrl::fromLocalFile("/tmp/c.java")});
    int effect = -1;
    Target.DragEnter(&data, MK_LBUTTON, {0, 0}, effect);
    Target.DragOver(MK_LBUTTON, {0, 0}, effect);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(Editor.Carets, 0);
    EXPECT_EQ(DragAndDrop(data, {0, 0}), Qt::IgnoreAction);

    Editor.Options |= smoProcessDroppedFiles;
    Target.OnDrop = [this](const std::string& value, int, const QMimeData*, int&, TSourceTypes action) {
        Drops.emplace_back(value, action);
    };
    EXPECT_EQ(DragAndDrop(data, {0, 0}), Qt::MoveAction);
    ASSERT_EQ(Drops.size(), 1u);
    EXPECT_EQ(Drops[0].first, "/tmp/a b.java\r\n/tmp/c.java");
    EXPECT_EQ(Drops[0].second & ~SourceActionMask, SourceBit(stFileNames));
}

TEST_F(DropTest, HtmlIsPreferredAndIgnoreReadsNothing)
{
    QMimeData data;
    data.setData(MimeText, QByteArray("plain"));
    data.setData(MimeHTML, QByteArray("<b>bold</b>"));
    data.setData(MimeUnicodeText, QString::fromUtf8("caf\u00e9 \u20ac").toUtf8());
    EXPECT_EQ(DragAndDrop(data, {0, 0}), Qt::MoveAction);
    ASSERT_EQ(Drops.size(), 1u);
    EXPECT_EQ(Drops[0].first, "<b>bold</b>");

    // The editor's OnDataDrop may narrow the kinds ...
    Editor.OnDataDrop = [](TSourceTypes& offered) { offered &= ~(SourceBit(stHTML) | SourceBit(stText)); };
    DragAndDrop(data, {0, 0});
    ASSERT_EQ(Drops.size(), 2u);
    EXPECT_EQ(Drops[1].first, "caf\xe9 \\u20AC"); // Java's 8-bit text of the characters
    // ... or ask for nothing at all.
    Editor.OnDataDrop = [](TSourceTypes& offered) { offered |= SourceBit(stIgnore); };
    DragAndDrop(data, {0, 0});
    EXPECT_EQ(Drops.size(), 2u);
}

TEST_F(DropTest, TextKeepsItsLineBreaksAndStopsAtNul)
{
    QMimeData data;
    data.setData(MimeText, QByteArray("a\nb\r\nc\0tail", 11));
    DragAndDrop(data, {0, 0});
    ASSERT_EQ(Drops.size(), 1u);
    EXPECT_EQ(Drops[0].first, "a\nb\r\nc");
    int effect = 0;
    EXPECT_FALSE(Target.Drop(nullptr, 0, {0, 0}, effect));
}

TEST_F(DropTest, TheDataObjectOffersTheSelectionAsText)
{
    Editor.Selection = {6, 11};
    TSynMemoDataObject data(&Editor);
    EXPECT_EQ(data.formats(), QStringList{"text/plain"});
    EXPECT_TRUE(data.hasFormat("text/plain"));
    EXPECT_FALSE(data.hasFormat("text/html"));
    EXPECT_EQ(data.text().toStdString(), "world");
    EXPECT_EQ(data.data("text/html").toStdString(), "world"); // any format gives the text
    EXPECT_EQ(TSynMemoDragSource::QueryContinueDrag(true, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(TSynMemoDragSource::QueryContinueDrag(false, MK_LBUTTON), 0);
    EXPECT_EQ(TSynMemoDragSource::QueryContinueDrag(false, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(TSynMemoDragSource::GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
}

TEST_F(DropTest, ADragFromOneEditorDropsIntoAnother)
{
    Editor.Selection = {0, 5};
    TSynMemoDataObject dragged(&Editor);
    TDropEditor other;
    other.Store.InsertText(0, "say ");
    TSynMemoDropTarget target;
    target.Memo = &other;
    target.OnDrop = [&](const std::string& value, int, const QMimeData*, int&, TSourceTypes) {
        other.Store.InsertText(other.DropPos, value.c_str());
    };
    QDragEnterEvent enter(QPoint(40, 0), Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    target.HandleEvent(&enter);
    QDropEvent drop(QPointF(40, 0), Qt::CopyAction | Qt::MoveAction, &dragged, Qt::NoButton, Qt::NoModifier);
    target.HandleEvent(&drop);
    EXPECT_EQ(other.Store.GetText(0, other.Store.GetNumChars()), "say hello");
}
