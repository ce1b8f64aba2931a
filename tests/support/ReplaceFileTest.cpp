// Whole-file replacement: the new content arrives complete, and every failure, including
// a process killed before the rename, leaves the old file and no temporary behind.
#include "support/ReplaceFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <string>

#include "tests/support/Scoped.h"
#include "tests/support/TempFolder.h"

namespace {

const std::string kOld = "Root {\r\n\tX = '1'\r\n}\r\n";
const std::string kNew = "Root {\r\n\tX = '2'\r\n}\r\n";

std::string watchedPath;
std::string contentAtRename;

size_t ShortWrite(const void* data, size_t size, FILE* f) {
    return std::fwrite(data, 1, size / 2, f);
}
int FailingFlush(FILE*) {
    return EOF;
}
int FailingSync(FILE*) {
    return -1;
}
// The process dies between the write and the rename: the rename never happens.
int KilledBeforeRename(const char* from, const char*) {
    contentAtRename = ReadFile(watchedPath) + "|" + ReadFile(from);
    return -1;
}

TEST(ReplaceFile, ReplacesTheWholeContent) {
    TempFolder folder;
    std::string path = folder / "Settings.cfg";
    ASSERT_TRUE(ReplaceFileContents(path.c_str(), kOld.data(), kOld.size()));
    EXPECT_EQ(ReadFile(path), kOld);
    ASSERT_TRUE(ReplaceFileContents(path.c_str(), kNew.data(), kNew.size()));
    EXPECT_EQ(ReadFile(path), kNew);
    ASSERT_TRUE(ReplaceFileContents(path.c_str(), "", 0));
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_EQ(folder.Listing(), "Settings.cfg");
}

TEST(ReplaceFile, FailuresLeaveTheOldFile) {
    const KFileWriteOps& real = SystemFileWriteOps();
    struct Case {
        const char* what;
        KFileWriteOps ops;
    } cases[] = {
        {"disk full while writing", {ShortWrite, real.flush, real.sync, real.rename}},
        {"disk full while flushing", {real.write, FailingFlush, real.sync, real.rename}},
        {"sync fails", {real.write, real.flush, FailingSync, real.rename}},
        {"killed before the rename", {real.write, real.flush, real.sync, KilledBeforeRename}},
    };
    for (const Case& c : cases) {
        for (bool oldExists : {true, false}) {
            TempFolder folder;
            std::string path = folder / "Settings.cfg";
            if (oldExists) WriteFile(path, kOld);
            watchedPath = path;
            contentAtRename.clear();
            {
                ScopedWriteOps ops(c.ops);
                EXPECT_FALSE(ReplaceFileContents(path.c_str(), kNew.data(), kNew.size())) << c.what;
            }
            EXPECT_EQ(Exists(path), oldExists) << c.what;
            if (oldExists) {
                EXPECT_EQ(ReadFile(path), kOld) << c.what;
            }
            EXPECT_EQ(folder.Listing(), oldExists ? "Settings.cfg" : "") << c.what;
        }
    }
    // At the moment of the rename the old file is intact and the new text complete.
    EXPECT_EQ(contentAtRename, "|" + kNew);
}

TEST(ReplaceFile, KeepsPermissionsAndFollowsLinks) {
    TempFolder folder;
    std::string target = folder / "real.cfg", link = folder / "link.cfg";
    WriteFile(target, kOld);
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    ASSERT_TRUE(ReplaceFileContents(link.c_str(), kNew.data(), kNew.size()));
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(target), kNew);
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(ReplaceFile, RefusesWhatCannotBeWritten) {
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "dir").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    for (std::string path :
         {folder / "dir", folder / "fifo", folder / "missing/Settings.cfg", std::string()}) {
        EXPECT_FALSE(ReplaceFileContents(path.c_str(), kNew.data(), kNew.size())) << path;
    }
    EXPECT_EQ(folder.Listing(), "dir fifo");
}

// Temporary files of replacements whose writer died are removed by the next load; those of a
// writer still at work, of another file, or that are not a writer's temporary at all, stay.
TEST(ReplaceFile, StaleTemporariesOfDeadWritersGo) {
    TempFolder folder;
    const std::string path = folder / "Settings.cfg";
    WriteFile(path, kOld);
    // A writer that has ended: a child process that is gone by now.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string dead = path + "." + std::to_string(gone) + ".tmp";
    WriteFile(dead, "half a save");
    // A writer at work: this process, and one holding its temporary locked.
    const std::string own = path + "." + std::to_string(getpid()) + ".tmp";
    WriteFile(own, "mine");
    const pid_t living = fork();
    if (living == 0) {
        pause();
        _exit(0);
    }
    const std::string held = path + "." + std::to_string(living) + ".tmp";
    WriteFile(held, "at work");
    const int fd = open(held.c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    for (const char* other : {"Other.cfg.1.tmp", "Settings.cfg.x1.tmp", "Settings.cfg.1.tmp.keep"})
        WriteFile(folder / other, "not ours to remove");

    RemoveStaleReplacements(path.c_str());
    EXPECT_FALSE(Exists(dead));
    EXPECT_TRUE(Exists(own));
    EXPECT_TRUE(Exists(held));
    for (const char* other : {"Other.cfg.1.tmp", "Settings.cfg.x1.tmp", "Settings.cfg.1.tmp.keep"})
        EXPECT_TRUE(Exists(folder / other)) << other;
    EXPECT_EQ(ReadFile(path), kOld);
    close(fd);
    kill(living, SIGKILL);
    waitpid(living, nullptr, 0);
}

}  // namespace
