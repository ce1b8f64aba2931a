// Replacing a file's whole content so that it never holds anything but the old or the new
// text: the text goes to a temporary file in the same folder, which is flushed, synced and
// then renamed over the old file. Any failure leaves the old file as it was and is
// reported; a temporary left by a process killed while writing is removed by a later
// RemoveStaleReplacements. The temporary is made by its own open() call, never through a link
// and never open to anyone the finished file would not be open to. The five steps go through
// KFileWriteOps, a seam that tests replace to watch the temporary, inject a failing write or a
// process killed before the rename. One file is replaced by one replacement at a time in a
// process (the temporary's name is the file's and the process's).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>

struct KFileWriteOps {
    // Creates the file at path, which must not exist (not even as a link), for writing, with
    // the permission bits mode as the umask leaves them: a descriptor, or -1 and errno.
    int (*create)(const char* path, mode_t mode);
    size_t (*write)(const void* data, size_t size, FILE* f);  // bytes written
    int (*flush)(FILE* f);                                    // 0 on success
    int (*sync)(FILE* f);                                     // 0 once on the disk
    int (*rename)(const char* from, const char* to);          // 0 on success
};

// The real operations (open with O_CREAT | O_EXCL | O_NOFOLLOW, fwrite, fflush, fsync, rename).
const KFileWriteOps& SystemFileWriteOps();

// Installs the operations every later replacement uses (null: the real ones) and returns
// the ones installed before. For tests.
const KFileWriteOps* SetFileWriteOps(const KFileWriteOps* ops);

// The permission bits of a file a replacement makes where there was none, unless told
// otherwise: for its user alone.
constexpr mode_t kNewFileMode = 0600;

// One replacement of a file's content, written in pieces. The file replaced is the one at
// RealFilePath(path) (Paths.h): a symbolic link is followed and its target replaced; an
// existing target that is not a regular file is refused. The new file keeps the old file's
// owner, group and permission bits (where the owner or group cannot be kept, the bits that
// would open it to another user's group are dropped); a new file gets newFileMode whatever the
// umask. The temporary is created for the user alone and is given the old file's owner before
// its mode. Until Commit succeeds the old file (or its absence) is untouched; a replacement
// destroyed without a successful Commit removes its temporary file.
class KFileReplacement {
public:
    explicit KFileReplacement(const char* path, mode_t newFileMode = kNewFileMode);
    KFileReplacement(const KFileReplacement&) = delete;
    KFileReplacement& operator=(const KFileReplacement&) = delete;
    ~KFileReplacement();

    // Appends bytes to the new content; false once anything has failed.
    bool Write(const char* data, size_t size);
    // Flushes, syncs and renames the new file into place; true once it is there.
    bool Commit();
    // Why the replacement failed: the errno of the first failing step (EIO when that step
    // set none); 0 while nothing has failed.
    int Error() const { return error; }

private:
    bool CreateTemporary(const struct stat* old, mode_t newFileMode);
    void Abandon();
    void Fail(int fallback = EIO);
    const KFileWriteOps& ops;
    std::string target, temp;
    FILE* file = nullptr;
    bool ok = false;
    int error = 0;
};

// Removes the temporary files that replacements of path (at its RealFilePath, as they write it)
// left when their process died before finishing: those of this user that no writer holds and
// whose writer has ended (or, where its process number may have passed to another process,
// that were last written more than ten minutes ago). Others stay.
void RemoveStaleReplacements(const char* path);

// Writes size bytes of data as the whole new content of path, as one KFileReplacement.
// *error (when given) gets its Error().
bool ReplaceFileContents(const char* path, const char* data, size_t size, int* error = nullptr,
                         mode_t newFileMode = kNewFileMode);
