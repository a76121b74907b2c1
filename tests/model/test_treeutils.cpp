// The class-tree order and the copying, merging and path operations of the
// class pickers, on trees whose nodes carry registry records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/classnodeinfo.h"
#include "model/treeutils.h"
#include "platform/ui/treeview.h"

namespace {

class TreeUtilsTest : public ::testing::Test {
protected:
    TClassNodeInfo* Record(const std::string& text, std::int32_t position, int image = 9)
    {
        Records.push_back(std::make_unique<TClassNodeInfo>());
        TClassNodeInfo* r = Records.back().get();
        r->Name = r->Text = text;
        r->Position = position;
        r->Image = image;
        return r;
    }
    TTreeNode* Add(TTreeNodes& tree, TTreeNode* parent, const std::string& text, std::int32_t position)
    {
        TTreeNode* node = tree.AddChildObject(parent, text, Record(text, position));
        node->SetImageIndex(position == npFolder ? 8 : 9);
        return node;
    }
    static std::vector<std::string> Level(TTreeNode* first)
    {
        std::vector<std::string> texts;
        for (TTreeNode* n = first; n; n = n->GetNextSibling())
            texts.push_back(n->GetText());
        return texts;
    }
    // "text(child,child)" for the whole tree.
    static std::string Shape(TTreeNode* first)
    {
        std::string out;
        for (TTreeNode* n = first; n; n = n->GetNextSibling()) {
            if (!out.empty())
                out += ",";
            out += n->GetText();
            if (n->HasChildren())
                out += "(" + Shape(n->GetFirstChild()) + ")";
        }
        return out;
    }

    std::vector<std::unique_ptr<TClassNodeInfo>> Records;
};

TEST_F(TreeUtilsTest, ClassOrderPutsTypeRootsFirstThenNamesThenProjectClasses)
{
    TTreeNodes tree;
    // Type roots in their fixed order whatever their texts say.
    for (const char* root : {"Boolean", "Byte", "Character", "Short", "Integer", "Float", "String", "Array"})
        Add(tree, nullptr, root, npTypeRoot);
    Add(tree, nullptr, "Project", 0);
    Add(tree, nullptr, "swing", npFolder);
    Add(tree, nullptr, "button", 40);
    Add(tree, nullptr, "Button", 80);
    Add(tree, nullptr, "awt", npFolder);
    SetClassTreeSort(&tree);
    EXPECT_EQ(Level(tree.GetFirstNode()),
              (std::vector<std::string>{"Boolean", "Byte", "Character", "Short", "Integer", "Float", "String", "Array",
                                        "awt", "Button", "button", "swing", "Project"}));
    // A node added later goes to its place at once.
    Add(tree, nullptr, "lang", npFolder);
    EXPECT_EQ(tree.GetTopItem(11)->GetText(), "lang");
}

TEST_F(TreeUtilsTest, ComparisonTable)
{
    TTreeNodes tree;
    TTreeNode* type1 = Add(tree, nullptr, "Byte", npTypeRoot);
    TTreeNode* type2 = Add(tree, nullptr, "Array", npTypeRoot);
    TTreeNode* stored = Add(tree, nullptr, "zeta", 16);
    TTreeNode* folder = Add(tree, nullptr, "Alpha", npFolder);
    TTreeNode* project = Add(tree, nullptr, "aaa", 0);
    TTreeNode* project2 = Add(tree, nullptr, "AAA", 0);
    struct {
        TTreeNode* A;
        TTreeNode* B;
        int Expected;
    } cases[] = {
        {type1, type2, -1}, {type2, type1, 1}, {type1, stored, -1}, {stored, type1, 1},
        {stored, project, -1}, {project, stored, 1}, {folder, stored, -1}, {stored, folder, 1},
        {project2, project, -1}, {project, project, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareClassNodes(c.A, c.B), c.Expected) << c.A->GetText() << " vs " << c.B->GetText();
}

TEST_F(TreeUtilsTest, CopyTreeSharesRecordsAndFilterDropsSubtrees)
{
    TTreeNodes source;
    TTreeNode* java = Add(source, nullptr, "java", npFolder);
    TTreeNode* awt = Add(source, java, "awt", npFolder);
    Add(source, awt, "Button", 10);
    TTreeNode* lang = Add(source, java, "lang", npFolder);
    Add(source, lang, "Object", 20);
    TTreeNodes destination;
    TTreeViewUtils utils;
    utils.CopyTree(&source, &destination);
    EXPECT_EQ(Shape(destination.GetFirstNode()), "java(awt(Button),lang(Object))");
    EXPECT_EQ(destination.GetFirstNode()->GetData(), java->GetData());
    EXPECT_EQ(destination.GetSortType(), TSortType::stBoth);

    utils.OnFilter = [](TTreeNode* node) { return node->GetText() != "awt"; };
    utils.CopyTree(&source, &destination);
    EXPECT_EQ(Shape(destination.GetFirstNode()), "java(lang(Object))");
    EXPECT_EQ(Records.size(), 5u); // copies share, never copy
}

TEST_F(TreeUtilsTest, MergeAddsOnlyMissingNodesAndIsIdempotent)
{
    TTreeNodes source;
    TTreeNode* acme = Add(source, nullptr, "acme", npFolder);
    Add(source, acme, "Saw", 0);
    Add(source, acme, "Drill", 0);
    TTreeNodes destination;
    TTreeNode* existing = Add(destination, nullptr, "acme", npFolder);
    Add(destination, existing, "Saw", 0);
    TTreeViewUtils utils;
    utils.MergeTree(&source, &destination);
    EXPECT_EQ(Shape(destination.GetFirstNode()), "acme(Drill,Saw)");
    utils.MergeTree(&source, &destination);
    EXPECT_EQ(destination.GetCount(), 3);
}

TEST_F(TreeUtilsTest, NodePathsAreFoundMadeAndDeleted)
{
    TTreeNodes source;
    TTreeNode* acme = Add(source, nullptr, "acme", npFolder);
    TTreeNode* tools = Add(source, acme, "tools", npFolder);
    TTreeNode* saw = Add(source, tools, "Saw", 0);
    TTreeNodes destination;
    TTreeViewUtils utils;
    EXPECT_EQ(utils.FindNodePath(saw, &destination), nullptr);
    TTreeNode* made = utils.EnsureNodePath(saw, &destination);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Shape(destination.GetFirstNode()), "acme(tools(Saw))");
    EXPECT_EQ(utils.EnsureNodePath(saw, &destination), made);
    EXPECT_TRUE(utils.DeleteNodePath(saw, &destination));
    EXPECT_EQ(Shape(destination.GetFirstNode()), "acme(tools)");
    EXPECT_FALSE(utils.DeleteNodePath(saw, &destination));
}

TEST_F(TreeUtilsTest, FindTreeNodeByPathIgnoresCase)
{
    TTreeNodes tree;
    TTreeNode* java = tree.AddChild(nullptr, "JAVA");
    tree.AddChild(java, "Lang");
    EXPECT_EQ(FindTreeNodeByPath(&tree, "java.lang"), java->GetFirstChild());
    EXPECT_FALSE(TreeNodePathExists(&tree, "java.util"));
}

TEST_F(TreeUtilsTest, NodesChangingTextOrDataMoveToTheirPlace)
{
    TTreeNodes tree;
    Add(tree, nullptr, "b", npFolder);
    TTreeNode* moving = Add(tree, nullptr, "c", npFolder);
    Add(tree, nullptr, "d", npFolder);
    SetClassTreeSort(&tree);
    moving->SetText("a");
    EXPECT_EQ(Level(tree.GetFirstNode()), (std::vector<std::string>{"a", "b", "d"}));
    moving->SetData(Record("a", 0)); // now a project class: last
    EXPECT_EQ(Level(tree.GetFirstNode()), (std::vector<std::string>{"b", "d", "a"}));
}

} // namespace
