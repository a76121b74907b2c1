// Tree nodes over Qt's item model, the tree view that shows them, and image
// lists.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHelpEvent>
#include <QToolTip>

#include "platform/ui/imagelist.h"
#include "platform/ui/treeview.h"
#include "tests/eventwait.h"
#include "uitest.h"

namespace {

using TreeViewTest = TUiTest;

std::string Texts(TTreeNodes& tree)
{
    std::string out;
    for (TTreeNode* n : tree.GetNodes())
        out += std::string(static_cast<size_t>(n->GetLevel()), '-') + n->GetText() + " ";
    return out;
}

TEST_F(TreeViewTest, NodesKeepShapeOrderAndDataThatIsNotTheirs)
{
    TTreeNodes tree;
    int data = 0;
    TTreeNode* a = tree.AddChildObject(nullptr, "a", &data);
    tree.AddChild(a, "a2");
    tree.AddChildFirst(a, "a1");
    tree.Add(a, "b");
    EXPECT_EQ(Texts(tree), "a -a1 -a2 b ");
    EXPECT_EQ(a->GetData(), &data);
    EXPECT_EQ(a->GetFirstChild()->GetNext()->GetText(), "a2");
    EXPECT_EQ(a->GetLastChild()->GetNext()->GetText(), "b");
    TTreeNodes copy;
    copy.Assign(tree);
    EXPECT_EQ(Texts(copy), Texts(tree));
    EXPECT_EQ(copy.GetFirstNode()->GetData(), &data);
    tree.Delete(a);
    EXPECT_EQ(Texts(tree), "b ");
    EXPECT_EQ(data, 0);
}

TEST_F(TreeViewTest, SortingWaitsForTheLastEndUpdate)
{
    TTreeNodes tree;
    tree.SetSortType(TSortType::stText);
    tree.BeginUpdate();
    tree.AddChild(nullptr, "b");
    tree.AddChild(nullptr, "A");
    EXPECT_EQ(Texts(tree), "b A ");
    tree.EndUpdate();
    EXPECT_EQ(Texts(tree), "A b ");
    tree.AddChild(nullptr, "a"); // equal but for case: by bytes, "A" first
    EXPECT_EQ(Texts(tree), "A a b ");
}

TEST_F(TreeViewTest, ViewShowsTextsAndPicturesOfItsImages)
{
    TImageList images(16, 16);
    QImage red(32, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    EXPECT_EQ(images.Add(red), 0);
    EXPECT_EQ(images.GetImage(0).size(), QSize(16, 16));
    EXPECT_THROW(images.GetImage(1), EInvalidOperation);
    TTreeView view;
    view.Items().Images = &images;
    TTreeNode* node = view.Items().AddChild(nullptr, "caf\xE9");
    node->SetImageIndex(0);
    const QModelIndex index = view.model()->index(0, 0);
    EXPECT_EQ(view.model()->data(index).toString(), QString::fromLatin1("caf\xE9"));
    EXPECT_EQ(qvariant_cast<QImage>(view.model()->data(index, Qt::DecorationRole)).pixelColor(3, 3), QColor(Qt::red));
    view.SetSelected(node);
    EXPECT_EQ(view.GetSelected(), node);
}

// With hints on, only an item the view cuts off shows its text as a tip.
TEST_F(TreeViewTest, HintsShowTheWholeTextOfAnItemTheViewCutsOff)
{
    TTreeView view;
    view.resize(120, 80);
    const std::string longText = "a method name far too long for so narrow a view";
    view.Items().AddChild(nullptr, "short");
    view.Items().AddChild(nullptr, longText);
    view.show();
    const auto tipAt = [&view](int row) {
        QToolTip::hideText();
        EXPECT_TRUE(WaitForEvent("the tip hidden", [] { return !QToolTip::isVisible(); }));
        const QPoint at = view.visualRect(view.model()->index(row, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    };
    EXPECT_EQ(tipAt(1), "") << "hints off";
    view.SetShowHint(true);
    EXPECT_EQ(tipAt(1), longText);
    EXPECT_EQ(tipAt(0), "") << "the short item fits";
    QToolTip::hideText();
}

} // namespace
