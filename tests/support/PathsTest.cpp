// Paths and folders: absolute paths, and making a folder with every folder above it.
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

}  // namespace
