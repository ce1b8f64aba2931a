// KFileReplacement: temporary file, flush, sync, rename.
#include "support/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "support/KFile.h"
#include "support/Paths.h"

namespace {

int SystemCreate(const char* path, mode_t mode) {
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}
size_t SystemWrite(const void* data, size_t size, FILE* f) {
    return std::fwrite(data, 1, size, f);
}
int SystemSync(FILE* f) {
    return fsync(fileno(f));
}

const KFileWriteOps systemOps = {SystemCreate, SystemWrite, std::fflush, SystemSync, std::rename};
const KFileWriteOps* currentOps = &systemOps;

std::string TemporaryName(const std::string& target, pid_t pid) {
    return target + "." + std::to_string(pid) + ".tmp";
}

// The writer's process id in a temporary's name made by TemporaryName for base, else -1.
long WriterOf(const char* name, const std::string& base) {
    const size_t n = base.size();
    if (std::strncmp(name, base.c_str(), n) != 0 || name[n] != '.') return -1;
    const char* digits = name + n + 1;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *digits < '0' || *digits > '9' || errno != 0 || pid <= 0) return -1;
    return std::strcmp(end, ".tmp") == 0 ? pid : -1;
}

// A temporary is stale when no writer holds it and its writer has ended, or, where the
// number may have passed to another process, when it was last written long ago.
bool Stale(int fd, long pid, const struct stat& st) {
    constexpr time_t kLongAgo = 600;  // seconds; a save takes a few at most
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    const bool ended = kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    return ended || st.st_mtime + kLongAgo < time(nullptr);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes the rename itself durable; a failure here changes nothing that was promised.
void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

const KFileWriteOps& SystemFileWriteOps() {
    return systemOps;
}

const KFileWriteOps* SetFileWriteOps(const KFileWriteOps* ops) {
    const KFileWriteOps* before = currentOps;
    currentOps = ops ? ops : &systemOps;
    return before;
}

KFileReplacement::KFileReplacement(const char* path, mode_t newFileMode) : ops(*currentOps) {
    if (!path || !*path) {
        error = ENOENT;
        return;
    }
    target = RealFilePath(path);
    struct stat old;
    const bool existed = stat(target.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) {
        error = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return;
    }
    // The process id keeps two programs saving the same file from sharing a temporary.
    temp = TemporaryName(target, getpid());
    ok = CreateTemporary(existed ? &old : nullptr, newFileMode);
}

bool KFileReplacement::CreateTemporary(const struct stat* old, mode_t newFileMode) {
    // For the user alone at first: the group a new file gets may not be the old file's.
    errno = 0;
    int fd = ops.create(temp.c_str(), 0600);
    if (fd < 0 && errno == EEXIST) {
        // Left by an earlier process of this number, or put there by someone else (a link, say):
        // never written through, taken away; whatever comes in its place meanwhile is refused.
        if (unlink(temp.c_str()) == 0)
            fd = ops.create(temp.c_str(), 0600);
        else
            errno = EEXIST;
    }
    if (fd < 0) {
        Fail();
        return false;
    }
    file = kfdopen(fd, temp.c_str(), "wb");
    if (!file) {
        Fail();
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    // Held until the file is closed: a temporary nobody holds is left from a writer that died
    // (RemoveStaleReplacements).
    flock(fd, LOCK_EX | LOCK_NB);
    mode_t mode = newFileMode;
    if (old) {
        mode = old->st_mode & 07777;
        struct stat now;
        bool known = fstat(fd, &now) == 0;
        if (known && (now.st_uid != old->st_uid || now.st_gid != old->st_gid)) {
            // Root keeps the owner of a file it saves for another user; anyone else keeps at
            // least the group where they belong to it.
            if (fchown(fd, old->st_uid, old->st_gid) != 0) {
                [[maybe_unused]] const int groupKept =
                    fchown(fd, static_cast<uid_t>(-1), old->st_gid);
            }
            known = fstat(fd, &now) == 0;
        }
        if (!known) {
            Fail();
            Abandon();
            return false;
        }
        if (now.st_uid != old->st_uid) mode &= ~S_ISUID;
        // Another group than the old file's must not get the rights the old group had.
        if (now.st_gid != old->st_gid) mode &= ~(S_ISGID | S_IRWXG);
    }
    // The bits are set now, whatever the umask made of them.
    if (fchmod(fd, mode) != 0) {
        Fail();
        Abandon();
        return false;
    }
    return true;
}

KFileReplacement::~KFileReplacement() {
    Abandon();
}

void KFileReplacement::Fail(int fallback) {
    if (error == 0) error = errno != 0 ? errno : fallback;
}

void KFileReplacement::Abandon() {
    if (file) {
        kfclose(file);
        unlink(temp.c_str());
    }
    file = nullptr;
    ok = false;
}

bool KFileReplacement::Write(const char* data, size_t size) {
    if (!ok) return false;
    errno = 0;
    ok = ops.write(data, size, file) == size;
    if (!ok) Fail();
    return ok;
}

bool KFileReplacement::Commit() {
    errno = 0;
    if (!ok || ops.flush(file) != 0 || ops.sync(file) != 0) {
        Fail();
        Abandon();
        return false;
    }
    FILE* f = file;
    file = nullptr;
    if (kfclose(f) != 0 || ops.rename(temp.c_str(), target.c_str()) != 0) {
        Fail();
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

void RemoveStaleReplacements(const char* path) {
    if (!path || !*path) return;
    const std::string target = RealFilePath(path);
    const std::string folder = FolderOf(target);
    const std::string base = target.substr(target.rfind('/') + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(dir)) {
        const long pid = WriterOf(entry->d_name, base);
        if (pid < 0 || pid == self) continue;
        const int fd =
            openat(dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        // Only a regular file of this user's: another user's temporary is theirs to mind.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            Stale(fd, pid, st))
            unlinkat(dirfd(dir), entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

bool ReplaceFileContents(const char* path, const char* data, size_t size, int* error,
                         mode_t newFileMode) {
    KFileReplacement replacement(path, newFileMode);
    replacement.Write(data, size);
    const bool done = replacement.Commit();
    if (error) *error = replacement.Error();
    return done;
}
