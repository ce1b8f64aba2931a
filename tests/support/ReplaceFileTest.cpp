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

#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/Scoped.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Unprivileged.h"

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
        {"disk full while writing", {real.create, ShortWrite, real.flush, real.sync, real.rename}},
        {"disk full while flushing",
         {real.create, real.write, FailingFlush, real.sync, real.rename}},
        {"sync fails", {real.create, real.write, real.flush, FailingSync, real.rename}},
        {"killed before the rename",
         {real.create, real.write, real.flush, real.sync, KilledBeforeRename}},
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

// The temporary as others could see it at each step of a replacement: its permission bits right
// after it was made, and the widest bits it had at any later step.
mode_t bitsAtCreation;
mode_t widestBits;

mode_t BitsOf(int fd) {
    struct stat st {};
    fstat(fd, &st);
    return st.st_mode & 07777;
}
int WatchedCreate(const char* path, mode_t mode) {
    const int fd = SystemFileWriteOps().create(path, mode);
    bitsAtCreation = BitsOf(fd);
    return fd;
}
size_t WatchedWrite(const void* data, size_t size, FILE* f) {
    widestBits |= BitsOf(fileno(f));
    return SystemFileWriteOps().write(data, size, f);
}
int WatchedSync(FILE* f) {
    widestBits |= BitsOf(fileno(f));
    return SystemFileWriteOps().sync(f);
}

// A save's temporary is never open to anyone the finished file is not open to: it is made for
// the user alone whatever the umask, and only then given the old file's mode; a new file is for
// the user alone.
TEST(ReplaceFile, TemporaryIsNeverOpenToOthers) {
    const KFileWriteOps& real = SystemFileWriteOps();
    const KFileWriteOps watched{WatchedCreate, WatchedWrite, real.flush, WatchedSync, real.rename};
    struct Case {
        int oldBits;  // -1: no file yet
        mode_t umask;
        mode_t finalBits;
    } cases[] = {
        {-1, 022, 0600}, {-1, 0, 0600},     {-1, 0277, 0600},  {0600, 0, 0600},
        {0640, 0, 0640}, {0644, 077, 0644}, {0400, 022, 0400},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder / "Settings.cfg";
        if (c.oldBits >= 0) {
            WriteFile(path, kOld);
            ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.oldBits)), 0);
        }
        bitsAtCreation = widestBits = 07777;
        const mode_t before = umask(c.umask);
        {
            ScopedWriteOps ops(watched);
            widestBits = 0;
            EXPECT_TRUE(ReplaceFileContents(path.c_str(), kNew.data(), kNew.size()));
        }
        umask(before);
        const std::string row =
            "old " + std::to_string(c.oldBits) + ", umask " + std::to_string(c.umask);
        EXPECT_EQ(bitsAtCreation & 077, 0u) << row;
        EXPECT_EQ(widestBits & ~c.finalBits, 0u) << row;
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.finalBits) << row;
        EXPECT_EQ(ReadFile(path), kNew) << row;
    }
}

// Whatever sits at the temporary's name (a link to another file, a link to nowhere, a file left by
// an earlier process of this number) is never written through: the save makes its own file.
TEST(ReplaceFile, NeverWritesThroughTheTemporaryName) {
    struct Case {
        const char* what;
        const char* linkTo;  // null: a plain file
    } cases[] = {
        {"a link to another file", "victim"},
        {"a link to nowhere", "nowhere"},
        {"a file left behind", nullptr},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder / "Settings.cfg";
        const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
        WriteFile(path, kOld);
        WriteFile(folder / "victim", "not the pad's");
        if (c.linkTo) {
            ASSERT_EQ(symlink((folder / c.linkTo).c_str(), temp.c_str()), 0);
        } else {
            WriteFile(temp, "half a save");
        }
        EXPECT_TRUE(ReplaceFileContents(path.c_str(), kNew.data(), kNew.size())) << c.what;
        EXPECT_EQ(ReadFile(folder / "victim"), "not the pad's") << c.what;
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
        EXPECT_EQ(ReadFile(path), kNew) << c.what;
        EXPECT_EQ(folder.Listing(), "Settings.cfg victim") << c.what;
    }
}

// The replaced file keeps its owner, group and mode; a save through a link replaces its target.
// Where the group cannot be kept (a user saving another group's file), the new group gets none
// of the old group's rights.
TEST(ReplaceFile, KeepsOwnerModeAndFollowsLinks) {
    TempFolder folder;
    std::string target = folder / "real.cfg", link = folder / "link.cfg";
    WriteFile(target, kOld);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // Root saving a file of another user's keeps it theirs.
    const uid_t owner = geteuid() == 0 ? kUnprivilegedUser : geteuid();
    const gid_t group = geteuid() == 0 ? kUnprivilegedUser : getegid();
    ASSERT_EQ(chown(target.c_str(), owner, group), 0);

    ASSERT_TRUE(ReplaceFileContents(link.c_str(), kNew.data(), kNew.size()));
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(target), kNew);
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(folder.Listing(), "link.cfg real.cfg");

    if (geteuid() != 0) return;  // a group the user is not in is made by root
    ASSERT_EQ(chown(target.c_str(), kUnprivilegedUser, 0), 0);
    ASSERT_EQ(chown(folder.path.c_str(), kUnprivilegedUser, kUnprivilegedUser), 0);
    AsUnprivilegedUser({}, [&] {
        ASSERT_TRUE(ReplaceFileContents(target.c_str(), kOld.data(), kOld.size()));
        struct stat now;
        ASSERT_EQ(stat(target.c_str(), &now), 0);
        EXPECT_NE(now.st_gid, 0u);
        EXPECT_EQ(now.st_mode & 07777, 0600u);
    });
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

// A writer process for the stale-temporary rules: one that has ended, or one still running
// (which stands for a process that got a dead writer's number).
pid_t Writer(bool living) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (living) pause();
        _exit(0);
    }
    if (!living) waitpid(pid, nullptr, 0);
    return pid;
}

// Temporary files of replacements whose writer died are removed by the next load: those no
// writer holds whose writer has ended, or that were last written more than ten minutes ago
// (the writer's number may have passed to another process). One held by a writer stays even
// when no process of its number is to be seen here (a writer in another process namespace), as
// do this process's own, those of other files, and files that are not a writer's temporary.
TEST(ReplaceFile, StaleTemporaries) {
    TempFolder folder;
    const std::string path = folder / "Settings.cfg";
    WriteFile(path, kOld);
    struct Case {
        const char* what;
        bool living;
        bool held;
        int minutesAgo;
        bool goes;
    } cases[] = {
        {"writer ended", false, false, 0, true},
        {"writer ended, file held", false, true, 0, false},
        {"writer's number running, written 11 minutes ago", true, false, 11, true},
        {"writer's number running, written 9 minutes ago", true, false, 9, false},
        {"writer's number running, held, written an hour ago", true, true, 60, false},
    };
    std::vector<pid_t> living;
    std::vector<int> holds;
    std::vector<std::string> temps;
    for (const Case& c : cases) {
        const pid_t writer = Writer(c.living);
        if (c.living) living.push_back(writer);
        temps.push_back(path + "." + std::to_string(writer) + ".tmp");
        WriteFile(temps.back(), "half a save");
        const timespec written[2] = {{time(nullptr) - c.minutesAgo * 60, 0},
                                     {time(nullptr) - c.minutesAgo * 60, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, temps.back().c_str(), written, 0), 0);
        if (c.held) {
            holds.push_back(open(temps.back().c_str(), O_RDONLY));
            ASSERT_EQ(flock(holds.back(), LOCK_EX), 0);
        }
    }
    const std::string own = path + "." + std::to_string(getpid()) + ".tmp";
    WriteFile(own, "mine");
    const char* others[] = {"Other.cfg.1.tmp", "Settings.cfg.x1.tmp", "Settings.cfg.1.tmp.keep"};
    for (const char* other : others)
        WriteFile(folder / other, "not ours to remove");

    RemoveStaleReplacements(path.c_str());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Exists(temps[i]), !cases[i].goes) << cases[i].what;
    EXPECT_TRUE(Exists(own));
    for (const char* other : others)
        EXPECT_TRUE(Exists(folder / other)) << other;
    EXPECT_EQ(ReadFile(path), kOld);
    for (int fd : holds)
        close(fd);
    for (pid_t pid : living) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace
