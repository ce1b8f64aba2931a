// The pad's settings file under faults: a full disk, a write that fails, a process killed
// between writing and renaming, a file that cannot be read, a truncated file, a per-user
// folder that cannot be made. The previous file stays intact, the pad starts, and what
// the user typed is never overwritten by less.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/GlobalConfig.h"
#include "pad/KMemoryTextBox.h"
#include "pad/PadState.h"
#include "support/ReplaceFile.h"
#include "tests/support/Scoped.h"
#include "tests/support/TempFolder.h"

namespace {

class PadFault : public ::testing::Test {
protected:
    void SetUp() override {
        DiscardGlobalConfig();
        OverrideProgramBaseName("lintrel");
    }
    void TearDown() override {
        DiscardGlobalConfig();
        OverrideProgramBaseName(nullptr);
    }

    // One run of the pad: it opens with what the store holds, the user's text replaces
    // that when typed is given, and it closes; process exit writes the store back.
    std::string Session(const char* typed = nullptr) {
        KMemoryTextBox box;
        KMemoryPadWindow window;
        RestorePadState(box, window, GlobalConfig());
        const std::string opened = box.text;
        if (typed) box.SetText(typed);
        SavePadState(box, window, GlobalConfig());
        ResetGlobalConfig();
        return opened;
    }

    TempFolder folder;
    ScopedEnv home{"XDG_CONFIG_HOME", folder / "home"};
    ScopedEnv dirs{"XDG_CONFIG_DIRS", folder / "etc"};
    std::string file = folder / "home/Quorvelmark/lintrel/Settings.cfg";
};

size_t FullDisk(const void*, size_t, FILE*) {
    errno = ENOSPC;
    return 0;
}
int FailingSync(FILE*) {
    errno = EIO;
    return -1;
}
int KilledBeforeRename(const char*, const char*) {
    _exit(137);
}

TEST_F(PadFault, FailedWritesKeepThePreviousFile) {
    const KFileWriteOps& real = SystemFileWriteOps();
    const KFileWriteOps fullDisk{FullDisk, real.flush, real.sync, real.rename};
    const KFileWriteOps badSync{real.write, real.flush, FailingSync, real.rename};
    for (const KFileWriteOps* ops : {&fullDisk, &badSync}) {
        std::filesystem::remove_all(folder / "home");
        Session("first text\r\nx = 5");
        const std::string before = ReadFile(file);
        ASSERT_NE(before.find("first text"), std::string::npos);

        {
            ScopedWriteOps failing(*ops);
            EXPECT_EQ(Session("second"), "first text\r\nx = 5");
        }
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(folder.Listing("home/Quorvelmark/lintrel"), "Settings.cfg")
            << "no temporary file is left behind";
        EXPECT_EQ(Session(), "first text\r\nx = 5");
    }
}

TEST_F(PadFault, KillBetweenWritingAndRenaming) {
    Session("kept\r\n1+2");
    const std::string before = ReadFile(file);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const KFileWriteOps& real = SystemFileWriteOps();
        const KFileWriteOps killed{real.write, real.flush, real.sync, KilledBeforeRename};
        SetFileWriteOps(&killed);
        Session("never saved");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 137) << "the child died at the rename";

    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(Session(), "kept\r\n1+2") << "the next start finds the old text";
}

TEST_F(PadFault, TruncatedFileIsKeptAsideAndThePadStarts) {
    Session("line one\r\nline two\r\nline three");
    const std::string whole = ReadFile(file);
    const std::string cut = whole.substr(0, whole.find("line two") + 4);
    WriteFile(file, cut);

    // The partial tree is what the pad shows; the damaged file is not written over.
    Session("typed after the damage");
    EXPECT_EQ(ReadFile(file + ".damaged"), cut);
    EXPECT_EQ(Session(), "typed after the damage");

    // A second damaged file does not replace the first one kept aside.
    WriteFile(file, "Root {");
    Session("again");
    EXPECT_EQ(ReadFile(file + ".damaged"), cut);
    EXPECT_EQ(ReadFile(file + ".damaged.1"), "Root {");
    EXPECT_EQ(Session(), "again");
}

// What is at the settings file's place but is no file the pad could read stays where it is;
// the pad starts empty, and the save that cannot go there is reported with the reason.
TEST_F(PadFault, SettingsPathHoldsSomethingElse) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        const char* reason;
    } cases[] = {
        {"a folder",
         [](const std::string& path) {
             std::filesystem::create_directories(path);
             WriteFile(path + "/inside", "something of the user's");
         },
         "Is a directory"},
        {"a link to nothing",
         [](const std::string& path) {
             std::filesystem::create_directories(std::filesystem::path(path).parent_path());
             std::filesystem::create_symlink(path + ".gone", path);
         },
         "No such file or directory"},
        {"a FIFO",
         [](const std::string& path) {
             std::filesystem::create_directories(std::filesystem::path(path).parent_path());
             mkfifo(path.c_str(), 0600);
         },
         "Invalid argument"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder / "home");
        c.make(file);
        const auto kind = std::filesystem::symlink_status(file).type();
        testing::internal::CaptureStdout();
        EXPECT_EQ(Session("a new text"), "") << c.what;
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("can't write to file " + file + ": " + c.reason), std::string::npos)
            << c.what << ": " << said;
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), kind) << c.what;
        EXPECT_EQ(folder.Listing("home/Quorvelmark/lintrel"), "Settings.cfg") << c.what;
    }
}

TEST_F(PadFault, UnreadableFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    Session("secret text");
    chmod(file.c_str(), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Session("other"), "");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Permission denied"), std::string::npos);
    chmod(file.c_str(), 0600);
    EXPECT_NE(ReadFile(file).find("secret text"), std::string::npos) << "left where it was";
}

TEST_F(PadFault, UserFolderThatCannotBeMade) {
    WriteFile(folder / "plain-file", "x");
    home.Set((folder / "plain-file/home").c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(Session("lost?"), "");
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("can't write to file "), std::string::npos) << "the user is told";
    EXPECT_EQ(ReadFile(folder / "plain-file"), "x");
}

}  // namespace
