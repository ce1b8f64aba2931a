// Settings files written from snapshots: checks of what is at the location, the comparison
// that leaves an unchanged file alone, and keeping a damaged file aside.
#include "config/SettingsWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/Paths.h"
#include "support/ReplaceFile.h"

namespace {

// Whether the open file fd holds exactly text.
bool HoldsExactly(int fd, const std::string& text) {
    // The file is compared in pieces of 64 KiB, with at counting the bytes of text matched so far.
    std::vector<char> buffer(64 * 1024);
    size_t at = 0;
    for (;;) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        // A read interrupted by a signal is tried again; another failure counts as "different", so
        // the caller does not report the text as already stored.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // At the end of the file the whole text must have been matched: a file "ab" against "abc"
        // ends with at 2 and size 3, so false.
        if (n == 0) return at == text.size();
        const size_t got = static_cast<size_t>(n);
        // The length test comes first and keeps memcmp inside text when the file has grown since
        // its size was taken.
        if (at + got > text.size() || std::memcmp(buffer.data(), text.data() + at, got) != 0)
            return false;
        at += got;
    }
}

// 0 when location may be replaced, else why not; *same tells that it already holds text.
int CheckExisting(const std::string& location, const std::string& text, bool* same) {
    *same = false;
    struct stat st;
    if (lstat(location.c_str(), &st) != 0) return 0;  // nothing there yet
    // lstat saw the link itself, so a dangling link is not mistaken for a free name: stat fails
    // here and its errno refuses the write.
    if (S_ISLNK(st.st_mode) && stat(location.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    // Opened even when the sizes differ, because an unreadable file must be refused, not replaced.
    // The type checks come before it, as opening a FIFO for reading can block.
    const int fd = open(location.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    *same = static_cast<size_t>(st.st_size) == text.size() && HoldsExactly(fd, text);
    close(fd);
    return 0;
}

void MakeFolderOf(const std::string& location, mode_t mode) {
    const size_t slash = location.rfind('/');
    // "a/b.cfg" gives the folder "a"; a bare name, or "/b.cfg" with its slash at 0, has no folder
    // to make.
    if (slash != std::string::npos && slash > 0)
        MakeDirectories(location.substr(0, slash).c_str(), mode);
}

// Renames from to to unless to exists; errno on failure.
int RenameNoReplace(const std::string& from, const std::string& to) {
    // The flag makes the check and the rename one step, so a file that appears at to in the
    // meantime is not overwritten.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two mean that the flag is not supported here; another errno, EEXIST included, is the
    // real answer.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: look first, then rename.
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string SaveErrorText(int error) {
    if (error == kLinkNotMoved)
        return "it is a symbolic link to a file Lintrel could not read as its own settings, "
               "which it neither moves aside nor writes over";
    return std::strerror(error);
}

std::string KSaveOutcome::Describe() const {
    if (Ok()) return std::string();
    return location + ": " + SaveErrorText(error);
}

KSaveOutcome WriteSettingsText(const std::string& location, const std::string& text,
                               bool makeFolders, KFileAudience audience) {
    KSaveOutcome outcome;
    outcome.location = location;
    if (location.empty()) {
        outcome.error = ENOENT;
        return outcome;
    }
    bool same = false;
    outcome.error = CheckExisting(location, text, &same);
    // An unchanged file returns here with error 0, before folders are made or anything is written.
    if (outcome.error != 0 || same) return outcome;
    const bool all = audience == KFileAudience::AllUsers;
    if (makeFolders) MakeFolderOf(location, all ? kSharedFolderMode : kPrivateFolderMode);
    int error = 0;
    // Since error 0 means success to the caller, a failure that left no errno is recorded as EIO.
    if (!ReplaceFileContents(location.c_str(), text.data(), text.size(), &error,
                             all ? 0644 : kNewFileMode))
        outcome.error = error != 0 ? error : EIO;
    return outcome;
}

int SetDamagedFileAside(const std::string& location, std::string* keptAs) {
    if (keptAs) keptAs->clear();
    struct stat st;
    if (lstat(location.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(st.st_mode)) return kLinkNotMoved;
    if (!S_ISREG(st.st_mode)) return EEXIST;
    const std::string base = location + ".damaged";
    // n = 0 tries "x.damaged", n = 1 "x.damaged.1", up to ".9999". Only a taken name leads to the
    // next one; success or another error ends the loop.
    for (int n = 0; n < 10000; ++n) {
        const std::string aside = n == 0 ? base : base + "." + std::to_string(n);
        const int error = RenameNoReplace(location, aside);
        if (error == 0 && keptAs) *keptAs = aside;
        if (error != EEXIST) return error;
    }
    return EEXIST;
}
