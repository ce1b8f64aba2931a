// Test helper: runs a piece of a test as a user without privileges, so that file permissions
// bind it. Run as root (as the test command is in CI), the body runs in a child process that has
// given its user and group up for those of nobody (65534), and the folders it works in are
// handed to that user first; run as anyone else, the body simply runs. Header-only.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

constexpr uid_t kUnprivilegedUser = 65534;  // nobody

// Runs body as a user whom file permissions bind; folders (and everything already in them)
// become that user's first. The body's failures are the test's.
template <typename Body>
void AsUnprivilegedUser(const std::vector<std::string>& folders, Body body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    for (const std::string& folder : folders) {
        ASSERT_EQ(lchown(folder.c_str(), kUnprivilegedUser, kUnprivilegedUser), 0) << folder;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            lchown(entry.path().c_str(), kUnprivilegedUser, kUnprivilegedUser);
    }
    // Forked where it stands, so the child works on the same folders.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            if (setgid(kUnprivilegedUser) != 0 || setuid(kUnprivilegedUser) != 0) _exit(2);
            body();
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << "the part run as an unprivileged user failed";
    GTEST_FLAG_SET(death_test_style, style);
}
