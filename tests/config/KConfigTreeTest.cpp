// Settings nodes and trees: the new tree, the path walk with its separators and empty
// components, first-match lookup with and without the name index, removal and the
// modified mark, and paths and trees far beyond any fixed limit.
#include "config/KConfigTree.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/config/TreeDump.h"

namespace {

TEST(KStatus, SuccessAndFailures) {
    EXPECT_TRUE(KStatus().Ok());
    EXPECT_EQ(KStatus().MessageCount(), 0);
    KStatus bare = KStatus::Failure();
    EXPECT_FALSE(bare.Ok());
    EXPECT_EQ(bare.MessageCount(), 0);
    KStatus copy;
    {
        KStatus failed = KStatus::Failure("can't load from file");
        copy = failed;
    }
    EXPECT_FALSE(copy.Ok());
    ASSERT_EQ(copy.MessageCount(), 1);
    EXPECT_STREQ(copy.Message(0).CStr(), "can't load from file");
    EXPECT_STREQ(copy.Message(1).CStr(), "");
}

TEST(KConfigTree, StartsAsLoneRoot) {
    KConfigTree tree;
    ASSERT_NE(tree.root, nullptr);
    EXPECT_EQ(Dump(*tree.root), "[Root]");
    EXPECT_EQ(tree.root->tree, &tree);
    EXPECT_EQ(tree.root->parent, nullptr);
    EXPECT_FALSE(tree.modified);
    EXPECT_TRUE(tree.fileName.IsEmpty());
}

TEST(KConfigTree, PathsAddressNodesByComponent) {
    KConfigTree tree;
    KConfigNode* x = tree.FindPath("Window/X", true);
    ASSERT_NE(x, nullptr);
    struct Case {
        const char* path;
        bool same;  // addresses Window/X
    } cases[] = {
        {"Window/X", true},   {"Window\\X", true}, {"/Window/X", false}, {"Window//X", false},
        {"Window/X/", false}, {"window/x", false}, {"Window", false},    {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree.FindPath(c.path, false) == x, c.same) << c.path;

    // Empty components are ordinary names.
    KConfigNode* odd = tree.FindPath("/Window//X", true);
    EXPECT_NE(odd, x);
    EXPECT_EQ(tree.FindPath("\\Window\\\\X", false), odd);
    EXPECT_EQ(Dump(*tree.root), "[Root]{[Window]{[X]} []{[Window]{[]{[X]}}}}");
    KConfigNode* empty = tree.FindPath("", true);
    EXPECT_EQ(empty, tree.root->children[1]);  // the walk never gives the root itself
}

TEST(KConfigTree, CreatingSetsFlagsOnlyWhenSomethingIsAdded) {
    KConfigTree tree;
    bool created = true;
    EXPECT_EQ(tree.FindPath("Window/X", false, &created), nullptr);
    EXPECT_FALSE(created);
    EXPECT_FALSE(tree.modified);

    KConfigNode* x = tree.FindPath("Window/X", true, &created);
    EXPECT_TRUE(created);
    EXPECT_TRUE(tree.modified);
    EXPECT_EQ(x->parent->parent, tree.root.get());

    tree.modified = false;
    EXPECT_EQ(tree.FindPath("Window/X", true, &created), x);
    EXPECT_FALSE(created);
    EXPECT_FALSE(tree.modified);
}

TEST(KConfigTree, ResetKeepsTheFileName) {
    KConfigTree tree;
    tree.FindPath("A/B", true);
    tree.fileName = "/some/where.cfg";
    tree.Reset();
    EXPECT_EQ(Dump(*tree.root), "[Root]");
    EXPECT_EQ(tree.root->tree, &tree);
    EXPECT_FALSE(tree.modified);
    EXPECT_STREQ(tree.fileName.CStr(), "/some/where.cfg");
}

// The first child of a name is found, whether the node scans or uses its index.
TEST(KConfigNode, FirstOfEqualNamesIsFound) {
    for (int extra : {0, 40}) {
        KConfigNode window;
        for (int i = 0; i < extra; ++i)
            AddNode(window, ("Other" + std::to_string(i)).c_str());
        KConfigNode* first = AddNode(window, "X", "1");
        KConfigNode* second = AddNode(window, "X", "2");
        for (int i = 0; i < extra; ++i)
            AddNode(window, ("Later" + std::to_string(i)).c_str());
        EXPECT_EQ(window.children[window.FindChild("X")], first) << extra;
        window.RemoveChild(window.FindChild("X"));
        EXPECT_EQ(window.children[window.FindChild("X")], second) << extra;
        AddNode(window, "X", "3");
        EXPECT_EQ(window.children[window.FindChild("X")], second) << extra;
        EXPECT_EQ(window.FindChild("x"), -1);
        EXPECT_EQ(window.FindChild(""), -1);
    }
}

// The index agrees with a plain scan over many names, duplicates, adds and removals.
TEST(KConfigNode, IndexAgreesWithScan) {
    std::mt19937 random(7);
    KConfigNode node;
    auto scan = [&](const std::string& name) {
        for (int i = 0; i < node.children.count; ++i)
            if (name == node.children[i]->name.CStr()) return i;
        return -1;
    };
    auto randomName = [&] { return std::to_string(random() % 300); };
    for (int round = 0; round < 2000; ++round) {
        if (node.children.count > 0 && random() % 4 == 0) {
            node.RemoveChild(static_cast<int>(random() % node.children.count));
        } else {
            AddNode(node, randomName().c_str());
        }
        std::string probe = randomName();
        ASSERT_EQ(node.FindChild(probe.c_str()), scan(probe)) << "round " << round;
    }
}

TEST(KConfigNode, RemovalMarksTheTreeOnlyUnderAPlainRoot) {
    struct Case {
        const char* rootName;
        const char* rootValue;
        bool marked;
    } cases[] = {{"Root", "", true}, {"Root", "x", false}, {"Settings", "", false}};
    for (const Case& c : cases) {
        KConfigTree tree;
        tree.root->name = c.rootName;
        tree.root->value = c.rootValue;
        AddNode(*AddNode(*tree.root, "Text"), "Line_0", "1+2");
        AddNode(*tree.root, "Window");
        KConfigNode* cursor = AddNode(*tree.root, "Cursor");
        tree.root->RemoveChild(0);
        EXPECT_EQ(tree.modified, c.marked) << c.rootName << "=" << c.rootValue;
        ASSERT_EQ(tree.root->children.count, 2);
        EXPECT_STREQ(tree.root->children[0]->name.CStr(), "Window");
        EXPECT_EQ(tree.root->children[1], cursor);
    }
    // A node outside any tree has nothing to mark.
    KConfigNode loose("Root");
    AddNode(loose, "A");
    loose.RemoveChild(0);
    EXPECT_EQ(loose.children.count, 0);
}

// Removing many children at once keeps the others in order, marks the tree once, and leaves
// the name index right for the children that stay.
TEST(KConfigNode, RemovingManyChildrenInOnePass) {
    KConfigTree tree;
    KConfigNode& text = *tree.FindPath("Text", true);
    for (int i = 0; i < 100; ++i)
        AddNode(text, KString::Format("Line_%d", i).CStr(), "x");
    tree.modified = false;
    EXPECT_EQ(text.FindChild(KString("Line_70")), 70);  // the index is built
    const int removed = text.RemoveChildren([](const KConfigNode& child) {
        return child.name.CStr()[5] == '7' || child.name.Compare("Line_3") == 0;
    });
    EXPECT_EQ(removed, 12);
    EXPECT_TRUE(tree.modified);
    ASSERT_EQ(text.children.count, 88);
    EXPECT_STREQ(text.children[3]->name.CStr(), "Line_4");
    EXPECT_EQ(text.FindChild(KString("Line_70")), -1);
    EXPECT_EQ(text.FindChild(KString("Line_99")), 87);
    EXPECT_EQ(text.children[87]->parent, &text);
    tree.modified = false;
    EXPECT_EQ(text.RemoveChildren([](const KConfigNode&) { return false; }), 0);
    EXPECT_FALSE(tree.modified) << "nothing removed, nothing marked";
}

// No 1023-character or 64-component limit, and no recursion that deep trees could
// exhaust the stack with (creating, finding, destroying).
TEST(KConfigTree, PathsOfAnyLengthAndDepth) {
    std::string deep;
    const int depth = 200000;
    for (int i = 0; i < depth; ++i)
        deep += (i ? "/" : "") + std::string("n") + std::to_string(i % 10);
    std::string longName(5000, 'k');
    auto tree = std::make_unique<KConfigTree>();
    KConfigNode* end = tree->FindPath(deep.c_str(), true);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(tree->FindPath(deep.c_str(), false), end);
    int levels = 0;
    for (KConfigNode* n = end; n->parent; n = n->parent)
        ++levels;
    EXPECT_EQ(levels, depth);
    KConfigNode* wide = tree->FindPath((longName + "/" + longName).c_str(), true);
    EXPECT_EQ(wide->name.Length(), 5000);
    tree.reset();
}

}  // namespace
