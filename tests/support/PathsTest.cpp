// Paths and folders: absolute paths, real paths through links, and making a folder with every
// folder above it, for the user alone.
#include "support/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/Scoped.h"
#include "tests/support/TempFolder.h"

namespace {

std::string WorkingDirectory() {
    char* cwd = getcwd(nullptr, 0);
    std::string s = cwd ? cwd : "";
    std::free(cwd);
    return s;
}

TEST(Paths, AbsoluteOnlyFromTheRoot) {
    struct Case {
        const char* path;
        bool absolute;
    } cases[] = {{"/home/user", true}, {"/", true}, {"home", false},
                 {"./x", false},       {"", false}, {"~/x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_FALSE(IsAbsolutePath(nullptr));
}

TEST(Paths, MakeDirectoriesLikeMkdirP) {
    TempFolder folder;
    WriteFile(folder / "file", "x");
    const std::string cwd = WorkingDirectory();
    struct Case {
        std::string path;
        bool made;
    } cases[] = {
        {folder / "a/b/c", true},   {folder / "a/b/c", true},  // all there already
        {folder / "a//d/e/", true}, {folder / "file/sub", false},
        {folder / "file", false},   {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeDirectories(c.path.c_str()), c.made) << c.path;
        struct stat st;
        if (c.made) {
            EXPECT_TRUE(stat(c.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << c.path;
        }
        EXPECT_EQ(WorkingDirectory(), cwd);
    }
    EXPECT_FALSE(MakeDirectories(nullptr));
    ScopedWorkingDirectory inside(folder.path);
    EXPECT_TRUE(MakeDirectories("rel/ative"));
    EXPECT_TRUE(Exists(folder / "rel/ative"));
}

mode_t BitsOf(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Folders made for the settings are for the user alone whatever the umask; a folder already
// there keeps its mode, and one reached through a link is gone through.
TEST(Paths, MadeFoldersAreTheUsersAlone) {
    for (const mode_t mask : {mode_t{022}, mode_t{0}, mode_t{0277}}) {
        TempFolder folder;
        ASSERT_EQ(mkdir((folder / "there").c_str(), 0755), 0);
        ASSERT_EQ(chmod((folder / "there").c_str(), 0755), 0);
        ASSERT_EQ(symlink((folder / "there").c_str(), (folder / "link").c_str()), 0);
        const mode_t before = umask(mask);
        const bool made = MakeDirectories((folder / "link/a/b").c_str());
        umask(before);
        EXPECT_TRUE(made) << mask;
        EXPECT_EQ(BitsOf(folder / "there"), 0755u) << mask;
        EXPECT_EQ(BitsOf(folder / "there/a"), 0700u) << mask;
        EXPECT_EQ(BitsOf(folder / "there/a/b"), 0700u) << mask;
    }
}

// The real path is the one every program reaching a file writes: links on folders and on the
// file itself are resolved, also a link to a file not made yet; missing parts stay as named.
TEST(Paths, RealFilePathResolvesEveryLink) {
    TempFolder folder;
    char* resolved = realpath(folder.path.c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    const std::string real = resolved;
    std::free(resolved);
    ASSERT_EQ(mkdir((folder / "dir").c_str(), 0700), 0);
    WriteFile(folder / "dir/file", "x");
    struct Link {
        const char* at;
        std::string to;
    } links[] = {
        {"abs", folder / "dir/file"}, {"rel", "dir/file"}, {"chain", "rel"},   {"dirlink", "dir"},
        {"dangling", "dir/later"},    {"loop1", "loop2"},  {"loop2", "loop1"},
    };
    for (const Link& l : links)
        ASSERT_EQ(symlink(l.to.c_str(), (folder / l.at).c_str()), 0) << l.at;
    struct Case {
        std::string path;
        std::string real;
    } cases[] = {
        {folder / "dir/file", real + "/dir/file"},
        {folder / "dir/missing", real + "/dir/missing"},
        {folder / "abs", real + "/dir/file"},
        {folder / "rel", real + "/dir/file"},
        {folder / "chain", real + "/dir/file"},
        {folder / "dirlink/file", real + "/dir/file"},
        {folder / "dirlink/new/deeper/file", real + "/dir/new/deeper/file"},
        {folder / "dangling", real + "/dir/later"},
        {folder / "dirlink/new/../file", real + "/dir/file"},
        {folder / "dir/file/", real + "/dir/file"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RealFilePath(c.path.c_str()), c.real) << c.path;
    EXPECT_EQ(RealFilePath(nullptr), "");
    // A loop of links ends, somewhere in the folder.
    EXPECT_EQ(RealFilePath((folder / "loop1").c_str()).rfind(real + "/loop", 0), 0u);
    ScopedWorkingDirectory inside(folder / "dirlink");
    EXPECT_EQ(RealFilePath("file"), real + "/dir/file");
    EXPECT_EQ(RealFilePath("../chain"), real + "/dir/file");
}

}  // namespace
