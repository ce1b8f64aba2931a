// Replacing a file's whole content so that it never holds anything but the old or the new
// text: the text goes to a temporary file in the same folder, which is flushed, synced and
// then renamed over the old file. Any failure leaves the old file as it was and is
// reported; a temporary left by a process killed while writing is removed by a later
// RemoveStaleReplacements. The four steps go through KFileWriteOps, a seam that tests replace to
// inject a failing write or a process killed before the rename.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>

struct KFileWriteOps {
    size_t (*write)(const void* data, size_t size, FILE* f);  // bytes written
    int (*flush)(FILE* f);                                    // 0 on success
    int (*sync)(FILE* f);                                     // 0 once on the disk
    int (*rename)(const char* from, const char* to);          // 0 on success
};

// The real operations (fwrite, fflush, fsync, rename).
const KFileWriteOps& SystemFileWriteOps();

// Installs the operations every later replacement uses (null: the real ones) and returns
// the ones installed before. For tests.
const KFileWriteOps* SetFileWriteOps(const KFileWriteOps* ops);

// One replacement of a file's content, written in pieces. A symbolic link is followed and
// its target replaced; an existing target that is not a regular file is refused. The new
// file keeps the old file's permission bits. Until Commit succeeds the old file (or its
// absence) is untouched; a replacement destroyed without a successful Commit removes its
// temporary file.
class KFileReplacement {
public:
    explicit KFileReplacement(const char* path);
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
    void Abandon();
    void Fail(int fallback = EIO);
    const KFileWriteOps& ops;
    std::string target, temp;
    FILE* file = nullptr;
    bool ok = false;
    int error = 0;
};

// Removes the temporary files that replacements of path (its link target, as they write it)
// left when their process died before finishing: those of this user that no writer holds
// and whose writer has ended (or that were last written long ago). Others stay.
void RemoveStaleReplacements(const char* path);

// Writes size bytes of data as the whole new content of path, as one KFileReplacement.
// *error (when given) gets its Error().
bool ReplaceFileContents(const char* path, const char* data, size_t size, int* error = nullptr);
