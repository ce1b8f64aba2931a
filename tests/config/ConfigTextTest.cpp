// The settings text format both ways: the worked example byte for byte, the reader's
// tokens, partial reads that end early, the quoting of apostrophes and awkward names that
// the plain format cannot carry, and trees too deep for recursion.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "config/KConfigTree.h"
#include "tests/config/TreeDump.h"

namespace {

const char* const kExample =
    "Root {\r\n"
    "\tWindow {\r\n"
    "\t\tX = '100'\r\n"
    "\t\tY = '50'\r\n"
    "\t\tW = '400'\r\n"
    "\t\tH = '300'\r\n"
    "\t}\r\n"
    "\tCursor {\r\n"
    "\t\tStart = '0'\r\n"
    "\t\tEnd = '0'\r\n"
    "\t}\r\n"
    "\tText {\r\n"
    "\t\tLines = '2'\r\n"
    "\t\tLine_0 = '1+2'\r\n"
    "\t\tLine_1 = 'x*2'\r\n"
    "\t}\r\n"
    "}\r\n";

const char* const kExampleDump =
    "[Root]{[Window]{[X]=[100] [Y]=[50] [W]=[400] [H]=[300]} [Cursor]{[Start]=[0] [End]=[0]} "
    "[Text]{[Lines]=[2] [Line_0]=[1+2] [Line_1]=[x*2]}}";

std::string Write(const KConfigNode& node, int level = 0) {
    KString out;
    node.WriteText(out, level);
    return std::string(out.CStr(), out.Length());
}

struct ReadResult {
    bool ok;
    std::string message;
    std::string tree;
};

ReadResult Read(const std::string& text) {
    KConfigNode root;
    int pos = 0;
    KStatus status = root.ReadText(KString(text.c_str()), pos);
    return {status.Ok(), status.Message(0).CStr(), Dump(root)};
}

TEST(ConfigText, ExampleReadsAndWritesBackByteForByte) {
    KConfigNode root;
    int pos = 0;
    ASSERT_TRUE(root.ReadText(kExample, pos).Ok());
    EXPECT_EQ(Dump(root), kExampleDump);
    EXPECT_EQ(Write(root), kExample);
}

TEST(ConfigText, WriterForms) {
    KConfigNode root("Root");
    EXPECT_EQ(Write(root), "Root = ''\r\n");
    KConfigNode* window = AddNode(root, "Window", "main");
    AddNode(*window, "X", "1");
    EXPECT_EQ(Write(root), "Root {\r\n\tWindow = 'main' {\r\n\t\tX = '1'\r\n\t}\r\n}\r\n");
    EXPECT_EQ(Write(*window, 2), "\t\tWindow = 'main' {\r\n\t\t\tX = '1'\r\n\t\t}\r\n");

    KString out("keep:");  // WriteText appends
    window->children[0]->WriteText(out, 0);
    EXPECT_STREQ(out.CStr(), "keep:X = '1'\r\n");
}

TEST(ConfigText, ReaderTokens) {
    struct Case {
        const char* text;
        const char* tree;
    } cases[] = {
        {"Root { Window { X = 100 Y = 50 W = 400 H = 300 } Cursor { Start = 0 End = 0 } "
         "Text { Lines = 2 Line_0 = '1+2' Line_1 = 'x*2' } }",
         kExampleDump},
        {"Root = ''\r\n", "[Root]"},
        {"Root { }", "[Root]"},
        {"Root { X='5' }", "[Root]{[X='5']}"},  // no blank: one bare name
        {"Root { X = '1' X = '2' }", "[Root]{[X]=[1] [X]=[2]}"},
        {"Root { T = 'a\r\nb' }", "[Root]{[T]=[a\r\nb]}"},
        {"Root { A = '1' } B = '2' } } {", "[Root]{[A]=[1]}"},  // after the root: ignored
        {"Root {A = 1\tB\n=\n'2'}", "[Root]{[A]=[1] [B]=[2]}"},
        {"Root { a=b = c{d} = '' }", "[Root]{[a=b]=[c{d}] [=] ['']}"},
        {"R = 'v' { C = '' }", "[R]=[v]{[C]}"},
        {"Root = 'no end", "[Root]=[no end]"},
    };
    for (const Case& c : cases) {
        ReadResult r = Read(c.text);
        EXPECT_EQ(r.tree, c.tree) << c.text;
        EXPECT_TRUE(r.ok) << c.text;
    }
}

// Where the text ends early, the read fails with "unexpected end of file" and keeps every
// entry that was complete, at any depth, with the blocks holding it; the entry being read
// (a value cut off, a name without its value) and blocks left empty are dropped.
TEST(ConfigText, TextEndingEarlyKeepsWhatWasComplete) {
    std::string example = kExample;
    std::string upToLine9 = example.substr(0, example.find("\t\tEnd"));
    std::string noRootBrace = example.substr(0, example.rfind('}'));
    struct Case {
        std::string text;
        const char* tree;
    } cases[] = {
        {"", "[]"},
        {" \r\n\t", "[]"},
        {"Root", "[Root]"},
        {"Root = ", "[Root]"},
        {"Root {", "[Root]"},
        {upToLine9,
         "[Root]{[Window]{[X]=[100] [Y]=[50] [W]=[400] [H]=[300]} [Cursor]{[Start]=[0]}}"},
        {noRootBrace, kExampleDump},
        {"Root { A { B = 1 } ", "[Root]{[A]{[B]=[1]}}"},
        {"Root { A { B = 1 ", "[Root]{[A]{[B]=[1]}}"},
        {"Root { A { B = 1", "[Root]"},  // an unquoted value at the very end may be cut
        {"Root { A { B = '1' C = '2", "[Root]{[A]{[B]=[1]}}"},
        {"Root { A { B = 'it''s' C", "[Root]{[A]{[B]=[it's]}}"},
        // An apostrophe at the very end may be the first half of a doubled one.
        {"Root { A { B = '1' C = 'it'", "[Root]{[A]{[B]=[1]}}"},
        {"Root { A { B = '1' C = 'it''s'", "[Root]{[A]{[B]=[1]}}"},
        {"Root { A = 1 B { C { D = 2 } E", "[Root]{[A]=[1] [B]{[C]{[D]=[2]}}}"},
        {"Root { A = 1 B { C { D", "[Root]{[A]=[1]}"},
    };
    for (const Case& c : cases) {
        ReadResult r = Read(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.message, "unexpected end of file") << c.text;
        EXPECT_EQ(r.tree, c.tree) << c.text;
    }
}

TEST(ConfigText, ReadingDoesNotMarkTheTreeModified) {
    KConfigTree tree;
    tree.root->name = KString();
    int pos = 0;
    EXPECT_FALSE(tree.root->ReadText(KString("Root { A { B = 1 } C { D"), pos).Ok());
    EXPECT_EQ(Dump(*tree.root), "[Root]{[A]{[B]=[1]}}");
    EXPECT_FALSE(tree.modified);
}

// Values with apostrophes and names the plain format cannot carry come back as they were;
// everything else is written exactly as a plain file has it.
TEST(ConfigText, ApostrophesAndAwkwardNamesRoundTrip) {
    struct Case {
        const char* name;
        const char* value;
        const char* line;  // the entry as written at level 1
    } cases[] = {
        {"Line_0", "'ab' + 'cd'", "\tLine_0 = '''ab'' + ''cd'''\r\n"},
        {"Q", "'", "\tQ = ''''\r\n"},
        {"Q", "it''s", "\tQ = 'it''''s'\r\n"},
        {"Q", "}'x", "\tQ = '}''x'\r\n"},
        {"my key", "1", "\t}'my key' = '1'\r\n"},
        {"", "empty name", "\t}'' = 'empty name'\r\n"},
        {"}", "brace", "\t}'}' = 'brace'\r\n"},
        {"{x", "after a leaf", "\t}'{x' = 'after a leaf'\r\n"},
        {"}'x'", "v", "\t}'}''x''' = 'v'\r\n"},
        {"tab\there", "", "\t}'tab\there' = ''\r\n"},
        {"it's", "plain", "\tit's = 'plain'\r\n"},  // carried by the plain format as is
        {"=", "{", "\t= = '{'\r\n"},
        {"'q'", "x", "\t'q' = 'x'\r\n"},
    };
    for (const Case& c : cases) {
        KConfigNode root("Root");
        AddNode(root, "Before", "b");
        KConfigNode* node = AddNode(root, c.name, c.value);
        AddNode(*node, "Inner", "i");
        AddNode(root, "After", "a");
        std::string text = Write(root);
        ReadResult back = Read(text);
        EXPECT_TRUE(back.ok) << text;
        EXPECT_EQ(back.tree, Dump(root)) << text;

        KConfigNode leaf("Root");
        AddNode(leaf, c.name, c.value);
        EXPECT_EQ(Write(leaf), std::string("Root {\r\n") + c.line + "}\r\n");
    }
}

// Indentation stops growing at 64 tabs, so a deep tree's text grows linearly; reading and
// writing need no recursion.
TEST(ConfigText, DeepTreesReadAndWriteInLinearSpace) {
    const int depth = 100000;
    KConfigTree tree;
    std::string path;
    for (int i = 0; i < depth; ++i)
        path += i ? "/d" : "d";
    tree.FindPath(path.c_str(), true)->value = "bottom";
    std::string text = Write(*tree.root);
    EXPECT_LT(text.size(), static_cast<size_t>(depth) * 200);
    EXPECT_NE(text.find(std::string(64, '\t') + "d {"), std::string::npos);
    EXPECT_EQ(text.find(std::string(65, '\t')), std::string::npos);

    KConfigNode back;
    int pos = 0;
    ASSERT_TRUE(back.ReadText(KString(text.c_str()), pos).Ok());
    const KConfigNode* n = &back;
    int levels = 0;
    while (n->children.count == 1)
        n = n->children[0], ++levels;
    EXPECT_EQ(levels, depth);
    EXPECT_STREQ(n->value.CStr(), "bottom");
}

TEST(ConfigText, HostileNestingFailsWithoutCrashing) {
    std::string text;
    for (int i = 0; i < 1000000; ++i)
        text += "a {";
    ReadResult r = Read(text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.tree, "[a]");
}

}  // namespace
