// Settings trees saved to and loaded from a registry key, on the in-memory hive (through
// the mapping) and on the SQLite hive (through KConfigTree::Save and Load with "HKCU:"
// locations): the Software/Test example, values of nodes with children, nodes that lost
// their children, loading into a tree with children, the default value and the modified
// mark, the read limit, names that look like SQL; then failures of hives and stores.
#include "config/registry/RegistryNode.h"

#include <gtest/gtest.h>

#include <string>

#include "config/KConfigTree.h"
#include "config/registry/KSqliteRegistry.h"
#include "config/registry/RegistryHives.h"
#include "tests/config/TreeDump.h"
#include "tests/registry/HiveDump.h"
#include "tests/registry/KMemoryRegistry.h"
#include "tests/support/StoreKind.h"
#include "tests/support/TempFolder.h"

namespace {

void Set(KConfigTree& tree, const char* path, const char* value) {
    tree.FindPath(path, true)->value = value;
}

// Both hives in a temporary folder for the life of a test.
class HivesInFolder : public ::testing::Test {
protected:
    void SetUp() override {
        SetHivePath(HV_CurrentUser, UserHive().c_str());
        SetHivePath(HV_LocalMachine, MachineHive().c_str());
    }
    void TearDown() override {
        SetHivePath(HV_CurrentUser, nullptr);
        SetHivePath(HV_LocalMachine, nullptr);
    }
    std::string UserHive() const { return folder / "user/Registry.sqlite3"; }
    std::string MachineHive() const { return folder / "machine/Registry.sqlite3"; }
    static std::string Dump(const std::string& hive) {
        KSqliteRegistry store;
        if (!store.Open(hive.c_str(), KSqliteRegistry::HA_Read)) return "(no hive)";
        return DumpHive(store);
    }

    TempFolder folder;
};

// The same trees through the in-memory hive and through the per-user SQLite hive.
class RegistryTree : public HivesInFolder, public ::testing::WithParamInterface<StoreKind> {
protected:
    KStatus Save(KConfigTree& tree, const std::string& location) {
        if (GetParam() == SK_Sqlite) return tree.Save(location.c_str());
        return SaveRegistryKey(tree, memory, KeyPath(location).CStr());
    }
    KStatus Load(KConfigTree& tree, const std::string& location) {
        if (GetParam() == SK_Sqlite) return tree.Load(location.c_str());
        return LoadRegistryKey(tree, memory, KeyPath(location).CStr());
    }
    std::string Hive() { return GetParam() == SK_Sqlite ? Dump(UserHive()) : DumpHive(memory); }

    static KString KeyPath(const std::string& location) {
        KHive hive;
        KString keyPath;
        EXPECT_TRUE(ParseRegistryLocation(location.c_str(), &hive, &keyPath));
        return keyPath;
    }

    KMemoryRegistry memory;
};

INSTANTIATE_TEST_SUITE_P(Stores, RegistryTree, AllStores(), StoreKindName);

TEST_P(RegistryTree, SoftwareTestExampleRoundTrips) {
    KConfigTree tree;
    Set(tree, "Window/X", "1");
    Set(tree, "Window/Y", "2");
    Set(tree, "Title", "abc");
    KStatus saved = Save(tree, "HKCU:Software/Test");
    EXPECT_TRUE(saved.Ok()) << saved.Message(0).CStr();
    EXPECT_EQ(Hive(), "Software\nSoftware\\Test Title=abc @=\nSoftware\\Test\\Window X=1 Y=2 @=");

    KConfigTree loaded;
    EXPECT_TRUE(Load(loaded, "HKCU:Software/Test").Ok());
    EXPECT_EQ(::Dump(*loaded.root), "[Root]{[Window]{[X]=[1] [Y]=[2]} [Title]=[abc]}");
    EXPECT_TRUE(loaded.modified);  // read into a lone "Root" with an empty value
}

TEST_P(RegistryTree, ValueOfANodeWithChildrenIsItsKeysDefault) {
    KConfigTree tree;
    tree.root->value = "top";
    Set(tree, "Window", "placement");
    Set(tree, "Window/X", "1");
    ASSERT_TRUE(Save(tree, "HKCU:App").Ok());
    EXPECT_EQ(Hive(), "App @=top\nApp\\Window X=1 @=placement");

    KConfigTree loaded;
    ASSERT_TRUE(Load(loaded, "HKCU:App").Ok());
    EXPECT_EQ(::Dump(*loaded.root), "[Root]=[top]{[Window]=[placement]{[X]=[1]}}");
}

TEST_P(RegistryTree, SavingRebuildsKeysButLeavesWhatTheTreeDropped) {
    KConfigTree first;
    Set(first, "Title", "old");
    Set(first, "Gone", "still here");
    Set(first, "Window/X", "1");
    Set(first, "Window/Y", "2");
    Set(first, "Nested/Inner/Z", "3");
    Set(first, "Lost/Child", "4");
    ASSERT_TRUE(Save(first, "HKCU:App").Ok());

    // Window loses Y: its key is rebuilt. Nested's key has a subkey, so it cannot be deleted
    // and is written over in place. Lost has no children now: it becomes a value beside the
    // key of the same name. Gone is not in the tree and stays.
    KConfigTree second;
    Set(second, "Title", "new");
    Set(second, "Window/X", "5");
    Set(second, "Nested/W", "6");
    Set(second, "Lost", "value now");
    ASSERT_TRUE(Save(second, "HKCU:App").Ok());
    EXPECT_EQ(Hive(),
              "App Title=new Gone=still here @= Lost=value now\n"
              "App\\Lost Child=4 @=\n"
              "App\\Nested @= W=6\n"
              "App\\Nested\\Inner Z=3 @=\n"
              "App\\Window X=5 @=");

    KConfigTree loaded;
    ASSERT_TRUE(Load(loaded, "HKCU:App").Ok());
    EXPECT_EQ(::Dump(*loaded.root),
              "[Root]{[Lost]{[Child]=[4]} [Nested]{[Inner]{[Z]=[3]} [W]=[6]} [Window]{[X]=[5]} "
              "[Title]=[new] [Gone]=[still here] [Lost]=[value now]}");
}

TEST_P(RegistryTree, LoadingAddsAfterTheChildrenATreeHas) {
    KConfigTree source;
    Set(source, "Window/X", "1");
    Set(source, "Title", "abc");
    ASSERT_TRUE(Save(source, "HKCU:App").Ok());

    KConfigTree tree;
    tree.root->name = "Mine";
    Set(tree, "Title", "mine");
    ASSERT_TRUE(Load(tree, "HKCU:App").Ok());
    EXPECT_EQ(::Dump(*tree.root), "[Mine]{[Title]=[mine] [Window]{[X]=[1]} [Title]=[abc]}");
    EXPECT_FALSE(tree.modified);  // the root is not a lone "Root"
}

TEST_P(RegistryTree, DefaultValueAndTheModifiedMark) {
    struct Case {
        const char* rootName;
        const char* keyDefault;
        bool withChild;
        const char* loaded;
        bool modified;
    } cases[] = {
        {"Root", "", true, "[Root]{[X]=[1]}", true},
        {"Root", "hello", true, "[Root]=[hello]{[X]=[1]}", false},
        {"Root", "hello", false, "[Root]=[hello]", false},
        {"Root", "", false, "[Root]", false},
        {"Other", "", true, "[Other]{[X]=[1]}", false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row);
        KConfigTree source;
        source.root->value = c.keyDefault;
        if (c.withChild) Set(source, "X", "1");
        std::string location = "HKCU:Row" + std::to_string(row++);
        ASSERT_TRUE(Save(source, location).Ok());

        KConfigTree tree;
        tree.root->name = c.rootName;
        tree.modified = true;  // cleared by the load
        ASSERT_TRUE(Load(tree, location).Ok());
        EXPECT_EQ(::Dump(*tree.root), c.loaded);
        EXPECT_EQ(tree.modified, c.modified);
    }
}

TEST_P(RegistryTree, ReadingStopsAtTheFirstEntryBeyond255Characters) {
    const std::string fits(255, 'f'), over(300, 'o');
    KConfigTree tree;
    Set(tree, "A", "1");
    Set(tree, "Long", over.c_str());
    Set(tree, "C", "3");
    Set(tree, fits.c_str(), fits.c_str());
    Set(tree, "K1/X", "1");
    Set(tree, (over + "/X").c_str(), "2");
    Set(tree, "Z/X", "3");
    ASSERT_TRUE(Save(tree, "HKCU:App").Ok());

    KConfigTree loaded;
    ASSERT_TRUE(Load(loaded, "HKCU:App").Ok());
    // Subkeys in name order: K1, then the long one stops them; values in the order made: A,
    // then the long text stops them.
    EXPECT_EQ(::Dump(*loaded.root), "[Root]{[K1]{[X]=[1]} [A]=[1]}");
}

TEST_P(RegistryTree, NamesAndValuesThatLookLikeSqlRoundTrip) {
    const char* const texts[] = {"'); DROP TABLE keys; --", "a;b", "\"q\"", "it's", "%_"};
    KConfigTree tree;
    for (const char* text : texts) {
        tree.FindPath(text, true)->value = text;
        tree.FindPath((std::string("Keys/") + text + "/v").c_str(), true)->value = text;
    }
    ASSERT_TRUE(Save(tree, "HKCU:App/'); DROP TABLE vals; --").Ok());
    KConfigTree loaded;
    ASSERT_TRUE(Load(loaded, "HKCU:App/'); DROP TABLE vals; --").Ok());
    EXPECT_EQ(::Dump(*loaded.root),
              "[Root]{[Keys]{[\"q\"]{[v]=[\"q\"]} [%_]{[v]=[%_]} "
              "['); DROP TABLE keys; --]{[v]=['); DROP TABLE keys; --]} [a;b]{[v]=[a;b]} "
              "[it's]{[v]=[it's]}} ['); DROP TABLE keys; --]=['); DROP TABLE keys; --] "
              "[a;b]=[a;b] [\"q\"]=[\"q\"] [it's]=[it's] [%_]=[%_]}");
    EXPECT_TRUE(Save(tree, "HKCU:App").Ok());  // both tables are still there
}

TEST_P(RegistryTree, KeysThatCannotBeMadeAreSkipped) {
    KConfigTree tree;
    Set(tree, "A", "1");
    Set(tree, "/X", "under an empty name");  // a child with an empty name, with children
    KConfigNode* odd = AddNode(*tree.root, "Two\\\\Parts");  // as a file may name it
    AddNode(*odd, "Y", "2");
    std::string deep = "D";
    for (int i = 0; i < kRegMaxDepth + 20; ++i)
        deep += "/D";
    Set(tree, deep.c_str(), "far below");
    ASSERT_TRUE(Save(tree, "HKCU:App").Ok());

    KConfigTree loaded;
    ASSERT_TRUE(Load(loaded, "HKCU:App").Ok());
    ASSERT_EQ(loaded.root->children.count, 2);  // the chain of D keys, and A
    EXPECT_EQ(::Dump(*loaded.root->children[1]), "[A]=[1]");
    // App is one level down, so the chain of D keys ends 511 levels below it, empty.
    int levels = 0;
    for (const KConfigNode* n = loaded.root->children[0]; n; ++levels)
        n = n->children.count ? n->children[0] : nullptr;
    EXPECT_EQ(levels, kRegMaxDepth - 1);
}

TEST_P(RegistryTree, MissingKeyLeavesTheTreeAsItWas) {
    KConfigTree source;
    Set(source, "X", "1");
    ASSERT_TRUE(Save(source, "HKCU:App").Ok());
    for (const char* location : {"HKCU:Nothing", "HKCU:App/X", "HKCU:App//Sub"}) {
        KConfigTree tree;
        Set(tree, "Mine", "1");
        KStatus status = Load(tree, location);
        EXPECT_FALSE(status.Ok()) << location;
        EXPECT_EQ(status.MessageCount(), 0) << location;
        EXPECT_EQ(::Dump(*tree.root), "[Root]{[Mine]=[1]}") << location;
        EXPECT_FALSE(tree.modified) << location;
    }
    KStatus bad = Save(source, "HKCU:App//Sub");
    EXPECT_FALSE(bad.Ok());
    EXPECT_STREQ(bad.Message(0).CStr(), "can't set registry key");
}

// ---- The SQLite hives behind "HKCU:" and "HKLM:" ----

using RegistryLocation = HivesInFolder;

TEST_F(RegistryLocation, EachPrefixReachesItsOwnHive) {
    KConfigTree tree;
    Set(tree, "Title", "abc");
    ASSERT_TRUE(tree.Save("HKLM:Software/Test").Ok());
    EXPECT_EQ(Dump(MachineHive()), "Software\nSoftware\\Test Title=abc @=");
    EXPECT_FALSE(Exists(UserHive()));

    // An empty key path names the hive's root key.
    ASSERT_TRUE(tree.Save("HKCU:").Ok());
    EXPECT_EQ(Dump(UserHive()), "(root) Title=abc @=");
    KConfigTree loaded;
    ASSERT_TRUE(loaded.Load("HKCU:").Ok());
    EXPECT_EQ(::Dump(*loaded.root), "[Root]{[Title]=[abc]}");
}

TEST_F(RegistryLocation, HiveThatCannotBeWrittenOrIsMissing) {
    WriteFile(folder / "file", "a file, not a folder");
    SetHivePath(HV_CurrentUser, (folder / "file/Registry.sqlite3").c_str());
    KConfigTree tree;
    Set(tree, "Title", "abc");
    KStatus saved = tree.Save("HKCU:Software/Test");
    EXPECT_FALSE(saved.Ok());
    ASSERT_EQ(saved.MessageCount(), 1);
    EXPECT_STREQ(saved.Message(0).CStr(), "can't set registry key");

    KStatus loaded = tree.Load("HKLM:Software/Test");  // never saved: no hive file
    EXPECT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.MessageCount(), 0);
    EXPECT_EQ(::Dump(*tree.root), "[Root]{[Title]=[abc]}");
    EXPECT_FALSE(Exists(MachineHive()));
}

// ---- Store failures, through the in-memory hive ----

TEST(RegistryTreeFaults, ASaveTheStoreCannotKeepFailsWholeAndKeepsTheOldContent) {
    KMemoryRegistry store;
    KConfigTree old;
    Set(old, "Window/X", "1");
    ASSERT_TRUE(SaveRegistryKey(old, store, "App").Ok());

    KConfigTree tree;
    Set(tree, "Window/X", "2");
    Set(tree, "Window/Y", "3");
    Set(tree, "Title", "abc");
    for (int writes = 0; writes < 7; ++writes) {
        store.writesLeft = writes;
        KStatus saved = SaveRegistryKey(tree, store, "App");
        EXPECT_FALSE(saved.Ok()) << writes;
        EXPECT_STREQ(saved.Message(0).CStr(), "can't set registry key") << writes;
        EXPECT_EQ(DumpHive(store), "App @=\nApp\\Window X=1 @=") << writes;
    }
    store.writesLeft = -1;
    EXPECT_TRUE(SaveRegistryKey(tree, store, "App").Ok());
    EXPECT_EQ(DumpHive(store), "App @= Title=abc\nApp\\Window X=2 Y=3 @=");
}

}  // namespace
