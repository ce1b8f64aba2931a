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
#include "pad/state/KMemoryWindowFrame.h"
#include "pad/state/PadSaver.h"
#include "pad/state/PadState.h"
#include "support/ReplaceFile.h"
#include "tests/support/Scoped.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Unprivileged.h"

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
        KMemoryWindowFrame window;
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
    const KFileWriteOps fullDisk{real.create, FullDisk, real.flush, real.sync, real.rename};
    const KFileWriteOps badSync{real.create, real.write, real.flush, FailingSync, real.rename};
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
        const KFileWriteOps killed{real.create, real.write, real.flush, real.sync,
                                   KilledBeforeRename};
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
        {"a link to itself",
         [](const std::string& path) {
             std::filesystem::create_directories(std::filesystem::path(path).parent_path());
             std::filesystem::create_symlink(path, path);
         },
         "Too many levels of symbolic links"},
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

// The settings file of a pad with six lines, "line 0" to "line 5".
std::string SixLines() {
    std::string text =
        "Root {\r\n\tWindow {\r\n\t\tX = '10'\r\n\t\tY = '20'\r\n\t\tW = '300'\r\n"
        "\t\tH = '200'\r\n\t}\r\n\tText {\r\n\t\tLines = '6'\r\n";
    for (int i = 0; i < 6; ++i)
        text += "\t\tLine_" + std::to_string(i) + " = 'line " + std::to_string(i) + "'\r\n";
    return text + "\t}\r\n}\r\n";
}

std::string RandomBytes(unsigned seed, size_t n) {
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Whatever file is at the settings path, the pad opens with what it could read of it as its
// own. A file it could not read wholly as its own (another program's, cut short, random bytes)
// is kept byte for byte under the first free ".damaged" name before anything is written there,
// and the pad says where; the next save writes the pad's own file at its place.
TEST_F(PadFault, FilesThatAreNotThePadsOwn) {
    const std::string six = SixLines();
    const std::string lines = "line 0\r\nline 1\r\nline 2\r\nline 3\r\nline 4\r\nline 5";
    struct Case {
        const char* what;
        std::string bytes;
        std::string shown;
        bool kept;
    } cases[] = {
        {"the pad's own", six, lines, false},
        {"blank", " \r\n", "", false},
        {"an INI file", "[Window]\nX=10\n[Text]\nLine_0=1+2\n", "", true},
        {"a JSON file", "{\"Window\": {\"X\": 10}, \"Text\": [\"1+2\"]}\n", "", true},
        {"a note", "Buy milk.\nCall Anna about the 3 + 4 invoices.\n", "", true},
        {"one word", "Root", "", true},
        {"random bytes", RandomBytes(7, 4096), "", true},
        {"random bytes without blanks", std::string(2000, 'x') + RandomBytes(9, 40), "", true},
        {"cut in Line_4's value", six.substr(0, six.find("line 4") + 3),
         "line 0\r\nline 1\r\nline 2\r\nline 3", true},
        {"cut after Line_2", six.substr(0, six.find("\t\tLine_3")), "line 0\r\nline 1\r\nline 2",
         true},
        {"cut in the window keys", six.substr(0, six.find("W = ")), "", true},
        {"a NUL byte in Line_3",
         six.substr(0, six.find("line 3")) + '\0' + six.substr(six.find("line 3")),
         "line 0\r\nline 1\r\nline 2", true},
        {"text after the root", six + "Root { Text { Lines = '1' } }\r\n", lines, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder / "home");
        std::filesystem::create_directories(folder / "home/Quorvelmark/lintrel");
        WriteFile(file, c.bytes);
        KMemoryTextBox box;
        KMemoryWindowFrame window;
        KPadSaver saver(box, window, GlobalConfig());
        const KKeptFile kept = saver.Restore();
        EXPECT_EQ(box.text, c.shown) << c.what;
        EXPECT_EQ(kept.Kept(), c.kept) << c.what;
        EXPECT_FALSE(kept.Failed()) << c.what;
        if (c.kept) {
            EXPECT_EQ(kept.keptAs, file + ".damaged") << c.what;
            EXPECT_EQ(ReadFile(file + ".damaged"), c.bytes) << c.what << ": kept byte for byte";
        }
        EXPECT_TRUE(saver.SaveNow().Ok()) << c.what;
        DiscardGlobalConfig();
        EXPECT_EQ(Session(), c.shown) << c.what << ": the pad's own file at its place";
        EXPECT_FALSE(Exists(file + ".damaged.1")) << c.what << ": kept once";
    }
}

// However the process ends while an autosave stores a long text in steps (exit() from a
// library, the session ending), the file holds the last whole state: the one before the
// autosave, or the one it completes.
TEST_F(PadFault, ExitDuringSteppedAutosave) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    Session(text.c_str());
    const std::string before = ReadFile(file);
    const std::string edited = "new\r\n" + text;

    for (bool completed : {false, true}) {
        {
            KMemoryTextBox box;
            KMemoryWindowFrame window;
            KPadSaver saver(box, window, GlobalConfig());
            saver.Restore();
            box.SetSelection(0, 0);
            box.ReplaceSelection("new\r\n");
            bool done = saver.AutosaveStep(8);
            EXPECT_FALSE(done) << "stored in steps";
            while (completed && !done)
                done = saver.AutosaveStep(8);
            GlobalConfig().WaitForBackgroundSaves();
            box.SetSelection(0, 0);
            box.ReplaceSelection("more\r\n");  // and the next autosave is under way at exit
            EXPECT_FALSE(saver.AutosaveStep(8));
        }
        ResetGlobalConfig();  // what the exit handler does
        EXPECT_EQ(Session(), completed ? edited : text) << "completed " << completed;
        if (!completed) {
            EXPECT_EQ(ReadFile(file), before);
        }
        Session(text.c_str());
    }
}

TEST_F(PadFault, UnreadableFile) {
    Session("secret text");
    chmod(file.c_str(), 0);
    AsUnprivilegedUser({folder.path}, [&] {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Session("other"), "");
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Permission denied"),
                  std::string::npos);
    });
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
