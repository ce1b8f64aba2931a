// KFileReplacement: temporary file, flush, sync, rename.
#include "support/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/KFile.h"

namespace {

size_t SystemWrite(const void* data, size_t size, FILE* f) {
    return std::fwrite(data, 1, size, f);
}
int SystemSync(FILE* f) {
    return fsync(fileno(f));
}

const KFileWriteOps systemOps = {SystemWrite, std::fflush, SystemSync, std::rename};
const KFileWriteOps* currentOps = &systemOps;

// The file that is really replaced: the target of a symbolic link, else path itself.
std::string ResolveTarget(const char* path) {
    char* real = realpath(path, nullptr);
    if (!real) return path;
    std::string target = real;
    std::free(real);
    return target;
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

KFileReplacement::KFileReplacement(const char* path) : ops(*currentOps) {
    if (!path || !*path) {
        error = ENOENT;
        return;
    }
    target = ResolveTarget(path);
    struct stat old;
    bool existed = stat(target.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) {
        error = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return;
    }
    // The process id keeps two programs saving the same file from sharing a temporary.
    temp = target + "." + std::to_string(getpid()) + ".tmp";
    errno = 0;
    file = kfopen(temp.c_str(), "wb");
    if (!file) {
        Fail();
        return;
    }
    if (existed) fchmod(fileno(file), old.st_mode & 07777);
    ok = true;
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

bool ReplaceFileContents(const char* path, const char* data, size_t size, int* error) {
    KFileReplacement replacement(path);
    replacement.Write(data, size);
    const bool done = replacement.Commit();
    if (error) *error = replacement.Error();
    return done;
}
