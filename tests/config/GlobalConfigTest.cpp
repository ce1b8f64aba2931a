// The global store on Linux: its four locations from the XDG folders, the first run and
// later runs against temporary folders, the fallback below the working directory, the
// program and vendor names, and the exit handler.
#include "config/GlobalConfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "support/Paths.h"
#include "tests/config/TreeDump.h"
#include "tests/support/Scoped.h"
#include "tests/support/TempFolder.h"

namespace {

std::string WorkingDirectory() {
    char* cwd = getcwd(nullptr, 0);
    std::string s = cwd ? cwd : "";
    std::free(cwd);
    return s;
}

// The store built against a temporary user folder and a temporary all-users folder, for a
// program named "padtest"; never the real home.
class GlobalConfigTest : public testing::Test {
protected:
    void SetUp() override {
        DiscardGlobalConfig();
        OverrideProgramBaseName("padtest");
    }
    void TearDown() override {
        DiscardGlobalConfig();
        OverrideProgramBaseName(nullptr);
    }
    std::string User(const std::string& rest) { return folder / ("home/" + rest); }
    std::string Common(const std::string& rest) { return folder / ("common/" + rest); }

    TempFolder folder;
    ScopedEnv home{"XDG_CONFIG_HOME", (folder / "home").c_str()};
    ScopedEnv dirs{"XDG_CONFIG_DIRS", (folder / "common:" + folder.path + "/other").c_str()};
};

TEST_F(GlobalConfigTest, LayerLocations) {
    KString locations[4];
    LayerLocations(VendorName(), ProgramBaseName(), locations);
    EXPECT_EQ(locations[0].CStr(), Common("Quorvelmark/KConfig_GlobalSettings.cfg"));
    EXPECT_EQ(locations[1].CStr(), User("Quorvelmark/KConfig_GlobalSettings.cfg"));
    EXPECT_EQ(locations[2].CStr(), Common("Quorvelmark/padtest/Settings.cfg"));
    EXPECT_EQ(locations[3].CStr(), User("Quorvelmark/padtest/Settings.cfg"));
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(GlobalConfig().layers[i].location.CStr(), locations[i].CStr());
}

TEST(ConfigLocations, FoldersFromTheEnvironment) {
    const std::string fallback = WorkingDirectory() + "/Cfg/";
    struct Case {
        const char* configHome;
        const char* home;
        std::string user;
    } users[] = {
        {"/x/y", "/h", "/x/y/"},
        {"/x/y/", "/h", "/x/y/"},
        {"relative", "/h", "/h/.config/"},  // relative values count as unset
        {nullptr, "/h/", "/h/.config/"},
        {"", "/h", "/h/.config/"},
        {nullptr, nullptr, fallback},
        {nullptr, "", fallback},
        {nullptr, "not/absolute", fallback},
    };
    for (const Case& c : users) {
        ScopedEnv a("XDG_CONFIG_HOME", c.configHome), b("HOME", c.home);
        EXPECT_EQ(UserDataFolder().CStr(), c.user)
            << (c.configHome ? c.configHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    struct Common {
        const char* dirs;
        const char* common;
    } commons[] = {
        {"/a:/b", "/a/"},    {"/a/", "/a/"},         {"rel:/b/c", "/b/c/"}, {"", "/etc/xdg/"},
        {"::", "/etc/xdg/"}, {nullptr, "/etc/xdg/"}, {"rel", "/etc/xdg/"},
    };
    for (const Common& c : commons) {
        ScopedEnv a("XDG_CONFIG_DIRS", c.dirs);
        EXPECT_STREQ(CommonDataFolder().CStr(), c.common) << (c.dirs ? c.dirs : "(unset)");
    }
}

// No files anywhere: four lone roots; the reads that create keys make layer 3 the only
// file written, in new directories.
TEST_F(GlobalConfigTest, FirstRun) {
    KConfig& config = GlobalConfig();
    EXPECT_EQ(&GlobalConfig(), &config);
    for (const KConfigLayer& layer : config.layers)
        EXPECT_EQ(Dump(*layer.tree->root), "[Root]");
    EXPECT_EQ(config.GetIntOrCreate("Window/X", 0, -1), 0);
    EXPECT_EQ(config.GetIntOrCreate("Window/W", 400, -1), 400);
    EXPECT_EQ(config.GetInt("Text/Lines", 0, -1), 0);
    // Whatever the umask, what the store makes is for the user alone.
    const mode_t mask = umask(022);
    ResetGlobalConfig();
    umask(mask);

    EXPECT_FALSE(GlobalConfigBuilt());
    EXPECT_EQ(ReadFile(User("Quorvelmark/padtest/Settings.cfg")),
              "Root {\r\n\tWindow {\r\n\t\tX = '0'\r\n\t\tW = '400'\r\n\t}\r\n}\r\n");
    EXPECT_EQ(folder.Listing(), "home");
    EXPECT_EQ(folder.Listing("home/Quorvelmark"), "padtest");
    for (const char* made : {"", "Quorvelmark", "Quorvelmark/padtest"}) {
        struct stat st;
        ASSERT_EQ(stat(User(made).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
    }
    struct stat st;
    ASSERT_EQ(stat(User("Quorvelmark/padtest/Settings.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The all-users layers (0 and 2), written by an administrator, stay readable by every user
// whatever the umask; the user's own layers are the user's alone.
TEST_F(GlobalConfigTest, AllUsersLayersAreReadableByAll) {
    for (int layer = 0; layer < 4; ++layer)
        GlobalConfig().SetString("Window/Title", "all", layer);
    const mode_t mask = umask(077);
    ResetGlobalConfig();
    umask(mask);
    struct Case {
        std::string path;
        mode_t mode;
    } cases[] = {
        {Common(""), 0755},
        {Common("Quorvelmark"), 0755},
        {Common("Quorvelmark/padtest"), 0755},
        {Common("Quorvelmark/KConfig_GlobalSettings.cfg"), 0644},
        {Common("Quorvelmark/padtest/Settings.cfg"), 0644},
        {User("Quorvelmark"), 0700},
        {User("Quorvelmark/KConfig_GlobalSettings.cfg"), 0600},
        {User("Quorvelmark/padtest/Settings.cfg"), 0600},
    };
    for (const Case& c : cases) {
        struct stat st;
        ASSERT_EQ(stat(c.path.c_str(), &st), 0) << c.path;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.path;
    }
}

// Layer 2 gives the width; storing it puts a copy into layer 3 and leaves layer 2's file.
TEST_F(GlobalConfigTest, LaterRunReadsLowerLayersAndWritesItsOwn) {
    std::string layer2 = Common("Quorvelmark/padtest/Settings.cfg");
    ASSERT_TRUE(MakeDirectories(Common("Quorvelmark/padtest").c_str()));
    WriteFile(layer2, "Root { Window { W = 500 } }");
    WriteFile(Common("Quorvelmark/KConfig_GlobalSettings.cfg"), "Root { Vendor = 'wide' }");

    EXPECT_EQ(GlobalConfig().GetIntOrCreate("Window/W", 400, -1), 500);
    EXPECT_STREQ(GlobalConfig().GetString("Vendor", nullptr, -1).CStr(), "wide");
    GlobalConfig().SetInt("Window/W", 500, -1);
    ResetGlobalConfig();

    EXPECT_EQ(ReadFile(layer2), "Root { Window { W = 500 } }");
    EXPECT_EQ(ReadFile(User("Quorvelmark/padtest/Settings.cfg")),
              "Root {\r\n\tWindow {\r\n\t\tW = '500'\r\n\t}\r\n}\r\n");
    EXPECT_EQ(GlobalConfig().GetInt("Window/W", 0, 3), 500);  // the next run reads it back
}

TEST_F(GlobalConfigTest, RunThatChangesNothingWritesNothing) {
    std::string own = User("Quorvelmark/padtest/Settings.cfg");
    ASSERT_TRUE(MakeDirectories(User("Quorvelmark/padtest").c_str()));
    const std::string text = "Root { Window { X = 3 } Text { Line_0 = '1+2' } }";  // not as written
    WriteFile(own, text);

    KConfig& config = GlobalConfig();
    config.SetInt("Window/X", config.GetIntOrCreate("Window/X", 0, -1), -1);
    config.SetString("Text/Line_0", config.GetString("Text/Line_0", "", -1), -1);
    config.GetInt("Missing/Key", 1, -1);
    ResetGlobalConfig();
    EXPECT_EQ(ReadFile(own), text);

    GlobalConfig().Remove("Text/Line_0", -1);  // a removal alone is written back
    ResetGlobalConfig();
    EXPECT_EQ(ReadFile(own), "Root {\r\n\tWindow {\r\n\t\tX = '3'\r\n\t}\r\n\tText = ''\r\n}\r\n");
}

TEST_F(GlobalConfigTest, DiscardWritesNothing) {
    GlobalConfig().SetString("Title", "lost", -1);
    DiscardGlobalConfig();
    EXPECT_FALSE(GlobalConfigBuilt());
    EXPECT_EQ(folder.Listing(), "");
    EXPECT_TRUE(GlobalConfig().GetString("Title", nullptr, -1).IsEmpty());
}

TEST_F(GlobalConfigTest, ProgramNameMovesOnlyItsOwnLayers) {
    OverrideProgramBaseName("Other");
    GlobalConfig().SetInt("A", 1, -1);
    GlobalConfig().SetInt("B", 2, 1);
    ResetGlobalConfig();
    EXPECT_TRUE(Exists(User("Quorvelmark/Other/Settings.cfg")));
    EXPECT_TRUE(Exists(User("Quorvelmark/KConfig_GlobalSettings.cfg")));
    EXPECT_FALSE(Exists(User("Quorvelmark/padtest")));
}

TEST_F(GlobalConfigTest, UserFolderFallsBackBelowTheWorkingDirectory) {
    ScopedEnv noConfigHome("XDG_CONFIG_HOME", nullptr), noHome("HOME", nullptr);
    ScopedWorkingDirectory cwd(folder.path);
    GlobalConfig().SetInt("Window/X", 5, -1);
    ResetGlobalConfig();
    std::string expected = WorkingDirectory() + "/Cfg/Quorvelmark/padtest/Settings.cfg";
    EXPECT_EQ(ReadFile(expected), "Root {\r\n\tWindow {\r\n\t\tX = '5'\r\n\t}\r\n}\r\n");
}

// The exit handler registered on first use writes the changed layers when the process ends.
TEST_F(GlobalConfigTest, ProcessExitWritesChangedLayers) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            GlobalConfig().SetString("Text/Line_0", "'ab' + 'cd'", -1);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile(User("Quorvelmark/padtest/Settings.cfg")),
              "Root {\r\n\tText {\r\n\t\tLine_0 = '''ab'' + ''cd'''\r\n\t}\r\n}\r\n");
    EXPECT_STREQ(GlobalConfig().GetString("Text/Line_0", nullptr, -1).CStr(), "'ab' + 'cd'");
}

// The exit handler writes only a whole state: not a layer with a change in steps under way,
// and nothing at all when exit() is called on another thread than the store's, which may be
// in the middle of a change.
TEST_F(GlobalConfigTest, ExitWritesOnlyWholeStates) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string file = User("Quorvelmark/padtest/Settings.cfg");
    const std::string saved = "Root {\r\n\tText {\r\n\t\tLine_0 = 'saved'\r\n\t}\r\n}\r\n";
    struct Case {
        const char* what;
        void (*exit)();
        const char* expected;
    } cases[] = {
        {"change under way",
         [] {
             GlobalConfig().BeginChange(KConfig::kUserLayer);
             std::exit(0);
         },
         nullptr},
        {"change ended",
         [] {
             GlobalConfig().BeginChange(KConfig::kUserLayer);
             GlobalConfig().EndChange(KConfig::kUserLayer);
             std::exit(0);
         },
         "Root {\r\n\tText {\r\n\t\tLine_0 = 'new'\r\n\t}\r\n}\r\n"},
        {"exit on another thread", [] { std::thread([] { std::exit(0); }).join(); }, nullptr},
    };
    for (const Case& c : cases) {
        MakeDirectories(User("Quorvelmark/padtest").c_str());
        WriteFile(file, saved);
        DiscardGlobalConfig();
        EXPECT_EXIT(
            {
                GlobalConfig().SetString("Text/Line_0", "new", -1);
                c.exit();
            },
            testing::ExitedWithCode(0), "")
            << c.what;
        EXPECT_EQ(ReadFile(file), c.expected ? c.expected : saved) << c.what;
    }
}

TEST(ConfigNames, VendorAndProgram) {
    EXPECT_STREQ(VendorName(), "Quorvelmark");
    OverrideProgramBaseName("x");
    EXPECT_STREQ(ProgramBaseName(), "x");
    OverrideProgramBaseName(nullptr);
    EXPECT_STREQ(ProgramBaseName(), "config_tests");  // this test program's own name
}

}  // namespace
