// Test helpers that change a piece of process state for the life of an object and put back
// what was there before: an environment variable, the working directory, the file-write
// operations. Header-only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/ReplaceFile.h"

// Sets an environment variable (null: unsets it); destruction restores the value before.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        hadValue = old != nullptr;
        if (old) before = old;
        Set(value);
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv() { Set(hadValue ? before.c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void Set(const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::string before;
    bool hadValue = false;
};

// Changes the working directory for the life of the object.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::string& path) {
        char* cwd = getcwd(nullptr, 0);
        before = cwd ? cwd : "/";
        std::free(cwd);
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~ScopedWorkingDirectory() { EXPECT_EQ(chdir(before.c_str()), 0); }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::string before;
};

// Installs file-write operations for the life of the object.
class ScopedWriteOps {
public:
    explicit ScopedWriteOps(const KFileWriteOps& ops) : before(SetFileWriteOps(&ops)) {}
    ~ScopedWriteOps() { SetFileWriteOps(before); }
    ScopedWriteOps(const ScopedWriteOps&) = delete;
    ScopedWriteOps& operator=(const ScopedWriteOps&) = delete;

private:
    const KFileWriteOps* before;
};
