// The SQLite hive as files: which files open for reading and for writing, content that
// outlives the store, other readers seeing the old content until the work is closed, a
// process killed in the middle of its work, and where the hives live.
#include "config/registry/KSqliteRegistry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "config/registry/RegistryHives.h"
#include "tests/registry/HiveDump.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Unprivileged.h"

namespace {

// Writes the hive at path with Software\Test holding Title=abc.
void WriteSample(const std::string& path) {
    // The store declared first is destroyed last, so the key is gone before the store it came
    // from. A failing ASSERT leaves only this helper: the calling test carries on and shows the
    // failure in its own checks.
    KSqliteRegistry store;
    ASSERT_TRUE(store.Open(path.c_str(), KSqliteRegistry::HA_Write));
    KRegKey key;
    ASSERT_EQ(store.CreateKey(kRegHiveRoot, "Software\\Test", &key), RR_Success);
    ASSERT_EQ(store.SetValue(key.Handle(), "Title", "abc"), RR_Success);
    ASSERT_EQ(key.Close(), RR_Success);
}

// Reads through a store of its own, so the result is what a separate reader finds in the file, not
// what a writer still has pending. The text "(not opened)" keeps a refused open apart from a hive
// without keys, which dumps as an empty string.
std::string ReadBack(const std::string& path) {
    KSqliteRegistry store;
    if (!store.Open(path.c_str(), KSqliteRegistry::HA_Read)) return "(not opened)";
    return DumpHive(store);
}

// A plain SQLite database that is not a hive of this version.
void WriteOtherDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(SqliteHive, ContentOutlivesTheStore) {
    TempFolder folder;
    WriteSample(folder / "hive");
    // CreateKey was given only the full path, yet Software has a line of its own: missing parents
    // are made on the way.
    EXPECT_EQ(ReadBack(folder / "hive"), "Software\nSoftware\\Test Title=abc");
}

TEST(SqliteHive, OpensOnlyFilesThatAreHives) {
    TempFolder folder;
    WriteFile(folder / "text", "not a database, just text that is long enough to be looked at");
    WriteFile(folder / "empty", "");
    WriteOtherDatabase(folder / "newer", "CREATE TABLE t(x); PRAGMA user_version = 7;");
    WriteOtherDatabase(folder / "foreign", "CREATE TABLE keys(x); PRAGMA user_version = 1;");
    std::filesystem::create_directory(folder / "folder");
    // The expected results of the two opens. "foreign" does have a table named keys, but with the
    // single column x, and must be refused both ways; "text/below" lies under a regular file, so
    // no file can be made there.
    struct Case {
        std::string path;
        bool read, write;
    } cases[] = {
        {folder / "missing", false, true},     {folder / "text", false, false},
        {folder / "empty", false, true},       {folder / "newer", false, false},
        {folder / "foreign", false, false},    {folder / "folder", false, false},
        {folder / "text/below", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        // Reading has to be tried first, because opening for writing changes the file. "empty" is
        // refused for reading here, then accepted for writing, and from then on it can be read as
        // well.
        KSqliteRegistry forReading, forWriting;
        EXPECT_EQ(forReading.Open(c.path.c_str(), KSqliteRegistry::HA_Read), c.read) << c.path;
        EXPECT_EQ(forWriting.Open(c.path.c_str(), KSqliteRegistry::HA_Write), c.write) << c.path;
        // A store that did not open fails every operation.
        if (!c.write) {
            KRegKey key;
            EXPECT_EQ(forWriting.CreateKey(kRegHiveRoot, "K", &key), RR_StoreFailed) << c.path;
        }
    }
    // Reading never creates the file; an empty file opened for writing became a hive.
    EXPECT_FALSE(Exists(folder / "missing-read"));
    // This needs a name the loop did not use: "missing" was created there by the open for writing.
    KSqliteRegistry reader;
    EXPECT_FALSE(reader.Open((folder / "missing-read").c_str(), KSqliteRegistry::HA_Read));
    EXPECT_FALSE(Exists(folder / "missing-read"));
    EXPECT_EQ(ReadBack(folder / "empty"), "");
}

TEST(SqliteHive, AFileThatMayNotBeWrittenIsReadOnly) {
    TempFolder folder;
    WriteSample(folder / "hive");
    ASSERT_EQ(chmod((folder / "hive").c_str(), 0444), 0);
    // Root may write a file whatever its mode bits, so mode 0444 refuses nothing until the check
    // runs as an ordinary user.
    AsUnprivilegedUser({folder.path}, [&] {
        KSqliteRegistry store;
        EXPECT_FALSE(store.Open((folder / "hive").c_str(), KSqliteRegistry::HA_Write));
        EXPECT_EQ(ReadBack(folder / "hive"), "Software\nSoftware\\Test Title=abc");
    });
}

TEST(SqliteHive, OthersSeeTheOldContentUntilTheLastKeyCloses) {
    TempFolder folder;
    WriteSample(folder / "hive");
    KSqliteRegistry writer;
    ASSERT_TRUE(writer.Open((folder / "hive").c_str(), KSqliteRegistry::HA_Write));
    KRegKey key;
    ASSERT_EQ(writer.CreateKey(kRegHiveRoot, "Software\\Test", &key), RR_Success);
    ASSERT_EQ(writer.SetValue(key.Handle(), "Title", "new"), RR_Success);
    // A second key opened while the first is still open joins the same work, so closing either one
    // alone must not publish anything.
    KRegKey other;
    ASSERT_EQ(writer.CreateKey(kRegHiveRoot, "Software\\Other", &other), RR_Success);

    // The writer is in the middle of its work here, and a reader must still be able to open the
    // hive.
    EXPECT_EQ(ReadBack(folder / "hive"), "Software\nSoftware\\Test Title=abc");
    ASSERT_EQ(key.Close(), RR_Success);
    EXPECT_EQ(ReadBack(folder / "hive"), "Software\nSoftware\\Test Title=abc");
    ASSERT_EQ(other.Close(), RR_Success);
    // Both changes appear together, the new Title and the key Other, although the key that set
    // Title was closed earlier.
    EXPECT_EQ(ReadBack(folder / "hive"), "Software\nSoftware\\Other\nSoftware\\Test Title=new");
}

TEST(SqliteHive, AProcessKilledInItsWorkLeavesTheOldContent) {
    // Forked as it stands, so that the child works on this test's hive (a child that ran the
    // test again from its start would work on a folder of its own, and leave it behind).
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder folder;
    const std::string path = folder / "hive";
    // The helper's store is closed again before the fork below. An SQLite connection must not be
    // carried across a fork.
    WriteSample(path);
    // The child leaves with two keys still open, so its work never reached the last close. Exit
    // code 2 sets a failed open apart; otherwise the unchanged hive would look like a success.
    EXPECT_EXIT(
        {
            KSqliteRegistry store;
            if (!store.Open(path.c_str(), KSqliteRegistry::HA_Write)) std::_Exit(2);
            KRegKey key;
            store.CreateKey(kRegHiveRoot, "Software\\Test", &key);
            store.DeleteKey(key.Handle(), "Nothing");
            store.SetValue(key.Handle(), "Title", "half written");
            KRegKey more;
            store.CreateKey(key.Handle(), "More", &more);
            std::_Exit(0);  // no destructor runs: as if the process were killed here
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadBack(path), "Software\nSoftware\\Test Title=abc");
    WriteSample(path);  // and the hive can be written again
}

TEST(RegistryHives, DefaultPlacesFollowTheDataFolderRules) {
    // A null xdg or home stands for an unset variable. Only an absolute xdg counts: "data" is
    // passed over like an empty one, and /home/u gives /home/u/.local/share. Without an absolute
    // home either, the result is an empty path. The machine's hive depends on neither.
    struct Case {
        KHive hive;
        const char* xdg;
        const char* home;
        const char* path;
    } cases[] = {
        {HV_CurrentUser, "/data", "/home/u", "/data/Quorvelmark/Registry.sqlite3"},
        {HV_CurrentUser, nullptr, "/home/u", "/home/u/.local/share/Quorvelmark/Registry.sqlite3"},
        {HV_CurrentUser, "", "/home/u", "/home/u/.local/share/Quorvelmark/Registry.sqlite3"},
        {HV_CurrentUser, "data", "/home/u", "/home/u/.local/share/Quorvelmark/Registry.sqlite3"},
        {HV_CurrentUser, nullptr, nullptr, ""},
        {HV_CurrentUser, nullptr, "home", ""},
        {HV_LocalMachine, "/data", "/home/u", "/var/lib/Quorvelmark/Registry.sqlite3"},
        {HV_LocalMachine, nullptr, nullptr, "/var/lib/Quorvelmark/Registry.sqlite3"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(DefaultHivePath(c.hive, c.xdg, c.home).CStr(), c.path)
            << c.hive << " " << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(RegistryHives, APathSetForTestsReplacesTheDefaultUntilReset) {
    KString standard = HivePath(HV_LocalMachine);
    EXPECT_STREQ(standard.CStr(), "/var/lib/Quorvelmark/Registry.sqlite3");
    SetHivePath(HV_LocalMachine, "/tmp/elsewhere.sqlite3");
    EXPECT_STREQ(HivePath(HV_LocalMachine).CStr(), "/tmp/elsewhere.sqlite3");
    // Replacing one hive's path leaves the other alone. The expected value comes from the
    // environment, since it differs with the user running the test.
    EXPECT_STREQ(
        HivePath(HV_CurrentUser).CStr(),
        DefaultHivePath(HV_CurrentUser, std::getenv("XDG_DATA_HOME"), std::getenv("HOME")).CStr());
    SetHivePath(HV_LocalMachine, nullptr);
    EXPECT_STREQ(HivePath(HV_LocalMachine).CStr(), standard.CStr());
}

TEST(RegistryHives, OpeningAHiveForWritingMakesItsFolders) {
    TempFolder folder;
    const std::string path = folder / "a/b/Registry.sqlite3";
    SetHivePath(HV_CurrentUser, path.c_str());
    KSqliteRegistry reader, writer;
    // The failing read comes first, while neither a nor a/b exists, to show that it makes no
    // folders. After the open for writing this could no longer be seen.
    EXPECT_FALSE(OpenHive(HV_CurrentUser, KSqliteRegistry::HA_Read, &reader));
    EXPECT_FALSE(Exists(folder / "a"));
    EXPECT_TRUE(OpenHive(HV_CurrentUser, KSqliteRegistry::HA_Write, &writer));
    EXPECT_TRUE(Exists(path));
    // The path outlives this test, so it is reset before the folder goes away. The checks above
    // are EXPECTs, so a failure there still gets here.
    SetHivePath(HV_CurrentUser, nullptr);
}

TEST(RegistryHives, LocationsNameAHiveAndAKeyPath) {
    // The prefix must stand at the very start, in capitals and with its colon. Each slash in the
    // rest becomes a backslash, even a lone leading one: "HKLM:/" gives "\", while "HKCU:" gives
    // an empty path.
    struct Case {
        const char* location;
        bool registry;
        KHive hive;
        const char* keyPath;
    } cases[] = {
        {"HKCU:Software/Test", true, HV_CurrentUser, "Software\\Test"},
        {"HKLM:Software\\Test/Sub", true, HV_LocalMachine, "Software\\Test\\Sub"},
        {"HKCU:", true, HV_CurrentUser, ""},
        {"HKLM:/", true, HV_LocalMachine, "\\"},
        {"hkcu:Software", false, HV_CurrentUser, ""},
        {"HKCU", false, HV_CurrentUser, ""},
        {"HKCR:Software", false, HV_CurrentUser, ""},
        {"/home/u/HKCU:x", false, HV_CurrentUser, ""},
        {nullptr, false, HV_CurrentUser, ""},
    };
    for (const Case& c : cases) {
        KHive hive = HV_CurrentUser;
        KString keyPath;
        const char* shown = c.location ? c.location : "(null)";
        ASSERT_EQ(ParseRegistryLocation(c.location, &hive, &keyPath), c.registry) << shown;
        // In refused rows the hive and key path are only fillers, so they are not compared.
        if (!c.registry) continue;
        EXPECT_EQ(hive, c.hive) << shown;
        EXPECT_STREQ(keyPath.CStr(), c.keyPath) << shown;
    }
}

}  // namespace
