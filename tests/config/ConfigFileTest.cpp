// Settings files: Save and Load with their messages, partial loads, locations that are
// not regular files, registry locations, saves that fail without harming the old file,
// and any byte string surviving as a name or value.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "config/KConfigTree.h"
#include "config/registry/RegistryHives.h"
#include "support/Log.h"
#include "support/ReplaceFile.h"
#include "tests/config/TreeDump.h"
#include "tests/support/TempFolder.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

const std::string kSmall =
    "Root {\r\n\tWindow {\r\n\t\tX = '100'\r\n\t}\r\n\tTitle = 'abc'\r\n}\r\n";
const char* const kSmallDump = "[Root]{[Window]{[X]=[100]} [Title]=[abc]}";

// While standard output is captured, the debug copy of a message would show on standard
// error; the tests that capture switch it off.
class ConfigFileTest : public testing::Test {
protected:
    void SetUp() override { debugOutput = SetDebugOutput(nullptr); }
    void TearDown() override { SetDebugOutput(debugOutput); }
    KDebugOutput debugOutput = nullptr;
    std::string Path(const char* name = "Settings.cfg") { return folder / name; }
    TempFolder folder;
};

TEST_F(ConfigFileTest, SaveAndLoadRoundTrip) {
    KConfigTree tree;
    tree.FindPath("Window/X", true)->value = "100";
    tree.FindPath("Title", true)->value = "abc";
    ASSERT_TRUE(tree.Save(Path().c_str()).Ok());
    EXPECT_EQ(ReadFile(Path()), kSmall);
    EXPECT_TRUE(tree.fileName.IsEmpty());  // saving does not change it

    KConfigTree back;
    back.modified = true;
    ASSERT_TRUE(back.Load(Path().c_str()).Ok());
    EXPECT_EQ(Dump(*back.root), kSmallDump);
    EXPECT_EQ(back.fileName.CStr(), Path());
    EXPECT_FALSE(back.modified);
    EXPECT_EQ(back.root->tree, &back);

    // A null location saves to the file last loaded.
    back.FindPath("Title", false)->value = "new";
    ASSERT_TRUE(back.Save(nullptr).Ok());
    EXPECT_NE(ReadFile(Path()).find("Title = 'new'"), std::string::npos);
}

TEST_F(ConfigFileTest, SaveFailures) {
    KConfigTree tree;
    KStatus xml = tree.Save(Path().c_str(), true);
    EXPECT_FALSE(xml.Ok());
    EXPECT_STREQ(xml.Message(0).CStr(), "XML support is deprecated");
    EXPECT_FALSE(Exists(Path()));

    std::string missing = folder / "no/such/folder/Settings.cfg";
    KStatus status = tree.Save(missing.c_str());
    EXPECT_STREQ(status.Message(0).CStr(), ("can't write to file " + missing).c_str());

    for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
        CaptureStdout();
        status = tree.Save(empty);  // null: the empty fileName
        EXPECT_EQ(GetCapturedStdout(), "ERROR: kfopen called with empty filename!\n");
        EXPECT_STREQ(status.Message(0).CStr(), "can't write to file ");
    }
}

TEST_F(ConfigFileTest, LoadFailuresThatLeaveTheTreeAlone) {
    ASSERT_EQ(mkdir(Path("dir").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);  // opening it would wait forever
    for (std::string location : {Path("missing.cfg"), Path("dir"), Path("fifo")}) {
        KConfigTree tree;
        tree.FindPath("Keep/Me", true);
        tree.fileName = "before";
        KStatus status = tree.Load(location.c_str());
        EXPECT_FALSE(status.Ok()) << location;
        EXPECT_EQ(status.MessageCount(), 0) << location;
        EXPECT_EQ(Dump(*tree.root), "[Root]{[Keep]{[Me]}}") << location;
        EXPECT_STREQ(tree.fileName.CStr(), "before");
        EXPECT_FALSE(tree.modified);
    }
    KConfigTree tree;
    CaptureStdout();
    EXPECT_FALSE(tree.Load("").Ok());
    EXPECT_EQ(GetCapturedStdout(), "ERROR: kfopen called with empty filename!\n");
}

// A damaged file loads as far as it goes; a root that never got a name is named "Root",
// so the tree can be written back in a form that reads. A file that is not wholly the store's
// own (cut short, text or a NUL after the root, another root) is recorded as damaged, so that
// nothing writes over it; a blank one holds nothing to keep.
TEST_F(ConfigFileTest, PartialLoads) {
    struct Case {
        std::string bytes;
        const char* tree;
        bool ok;
        bool damaged;
    } cases[] = {
        {"", "[Root]", false, false},
        {"  \r\n\t ", "[Root]", false, false},
        {kSmall.substr(0, kSmall.find("\t}")), "[Root]{[Window]{[X]=[100]}}", false, true},
        {kSmall.substr(0, kSmall.find("100")), "[Root]", false, true},
        {kSmall.substr(0, kSmall.rfind('}')), kSmallDump, false, true},
        {kSmall, kSmallDump, true, false},
        {kSmall + "Second = 'x'\r\n}}", kSmallDump, true, true},
        {std::string("Root { A = '1' }\0 B = '2' }", 27), "[Root]{[A]=[1]}", true, true},
        {std::string("Root { A = '1' }\r\n\0", 19), "[Root]{[A]=[1]}", true, true},
        {"Settings { A = '1' }", "[Settings]{[A]=[1]}", true, true},
        {"Root = 'no end", "[Root]=[no end]", true, true},
        {"[General]\nkey=value\n", "[[General]]", true, true},
        {"{\"Window\": {\"X\": 1}}\n", "[{\"Window\":]{[\"X\":]}", false, true},
        {"Root { Line = 'a\r\nb' }", "[Root]{[Line]=[a\r\nb]}", true,
         false},  // no CR LF translation
    };
    for (const Case& c : cases) {
        WriteFile(Path(), c.bytes);
        KConfigTree tree;
        tree.FindPath("Old", true);
        KStatus status = tree.Load(Path().c_str());
        EXPECT_EQ(status.Ok(), c.ok) << c.bytes;
        if (!c.ok) {
            EXPECT_STREQ(status.Message(0).CStr(), "unexpected end of file");
        }
        EXPECT_EQ(Dump(*tree.root), c.tree) << c.bytes;
        EXPECT_FALSE(tree.modified) << c.bytes;
        EXPECT_EQ(tree.damagedFile.CStr(), c.damaged ? Path() : std::string()) << c.bytes;

        ASSERT_TRUE(tree.Save(Path("again.cfg").c_str()).Ok());
        KConfigTree again;
        EXPECT_TRUE(again.Load(Path("again.cfg").c_str()).Ok()) << c.bytes;
        EXPECT_EQ(Dump(*again.root), c.tree) << c.bytes;
    }
}

TEST_F(ConfigFileTest, RegistryLocationsAreNotFiles) {
    KConfigTree tree;
    // Both hives where they cannot be made: below a regular file.
    ASSERT_TRUE(tree.Save(Path("plain").c_str()).Ok());
    SetHivePath(HV_CurrentUser, Path("plain/user.sqlite3").c_str());
    SetHivePath(HV_LocalMachine, Path("plain/machine.sqlite3").c_str());
    tree.FindPath("Window/X", true)->value = "1";
    for (const char* location : {"HKCU:Software/Test", "HKLM:", "HKLM:Software"}) {
        KStatus saved = tree.Save(location, false);
        EXPECT_STREQ(saved.Message(0).CStr(), "can't set registry key") << location;
        KStatus loaded = tree.Load(location);
        EXPECT_FALSE(loaded.Ok());
        EXPECT_EQ(loaded.MessageCount(), 0);
    }
    EXPECT_EQ(Dump(*tree.root), "[Root]{[Window]{[X]=[1]}}");
    // Only the exact prefix at the very start names a key.
    std::string file = Path("HKCU:x");
    EXPECT_TRUE(tree.Save(file.c_str()).Ok());
    EXPECT_TRUE(Exists(file));
    SetHivePath(HV_CurrentUser, nullptr);
    SetHivePath(HV_LocalMachine, nullptr);
}

size_t ShortWrite(const void* data, size_t size, FILE* f) {
    return std::fwrite(data, 1, size / 2, f);
}
int KilledBeforeRename(const char*, const char*) {
    return -1;
}

// A save that cannot complete reports failure and leaves the previous file as it was.
TEST_F(ConfigFileTest, FailedSaveKeepsThePreviousFile) {
    const KFileWriteOps& real = SystemFileWriteOps();
    const KFileWriteOps fullDisk = {real.create, ShortWrite, real.flush, real.sync, real.rename};
    const KFileWriteOps killed = {real.create, real.write, real.flush, real.sync,
                                  KilledBeforeRename};
    for (const KFileWriteOps* ops : {&fullDisk, &killed}) {
        WriteFile(Path(), kSmall);
        KConfigTree tree;
        ASSERT_TRUE(tree.Load(Path().c_str()).Ok());
        for (int i = 0; i < 100; ++i)
            tree.FindPath(KString::Format("Text/Line_%d", i), true);
        const KFileWriteOps* before = SetFileWriteOps(ops);
        KStatus status = tree.Save(nullptr);
        SetFileWriteOps(before);
        EXPECT_STREQ(status.Message(0).CStr(), ("can't write to file " + Path()).c_str());
        EXPECT_EQ(ReadFile(Path()), kSmall);
        EXPECT_EQ(folder.Listing(), "Settings.cfg");
    }
}

// Any byte string without NUL survives a save and a load, as a value and as a name.
TEST_F(ConfigFileTest, AnyBytesRoundTrip) {
    std::mt19937 random(2024);
    const std::string awkward = "' }{=\t\r\n";
    auto bytes = [&](size_t maxLength) {
        std::string s(random() % (maxLength + 1), ' ');
        for (char& c : s) {
            // Half of the bytes from the format's own punctuation, half from 1 to 255.
            c = random() % 2 ? awkward[random() % awkward.size()]
                             : static_cast<char>(1 + random() % 255);
        }
        return s;
    };
    KConfigTree tree;
    std::vector<std::string> values;
    for (int i = 0; i < 3000; ++i) {
        values.push_back(bytes(24));
        tree.FindPath(KString::Format("Text/Line_%d", i), true)->value = values.back().c_str();
    }
    KConfigNode* names = tree.FindPath("Names", true);
    for (int i = 0; i < 1000; ++i) {
        KConfigNode* n = AddNode(*names, bytes(12).c_str(), bytes(12).c_str());
        if (i % 3 == 0) AddNode(*n, bytes(6).c_str(), bytes(6).c_str());
    }
    ASSERT_TRUE(tree.Save(Path().c_str()).Ok());

    KConfigTree back;
    ASSERT_TRUE(back.Load(Path().c_str()).Ok());
    for (int i = 0; i < 3000; ++i) {
        KConfigNode* n = back.FindPath(KString::Format("Text/Line_%d", i), false);
        ASSERT_NE(n, nullptr) << i;
        ASSERT_EQ(std::string(n->value.CStr()), values[i]) << i;
    }
    EXPECT_EQ(Dump(*back.root), Dump(*tree.root));
}

}  // namespace
