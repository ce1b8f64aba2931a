// Paths and folders on Linux: what counts as an absolute path, the real path of a file (the one
// every program reaching it writes), and making a folder with every missing folder above it,
// for this user alone unless it is meant for all users.
#pragma once

#include <sys/types.h>

#include <string>

// The modes of folders made for one user's files, and for files every user reads.
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kSharedFolderMode = 0755;

// True for a path that begins with "/"; false for a relative path and for null.
bool IsAbsolutePath(const char* path);

// Creates every missing directory along path, like mkdir -p, without changing the working
// directory. The directories it makes get mode (by default for this user alone), whatever the
// umask; those already there are left as they are. Returns whether path is a directory
// afterwards.
bool MakeDirectories(const char* path, mode_t mode = kPrivateFolderMode);

// The absolute path of the file at path with every symbolic link resolved: those on its folders
// and the file itself when it is one (a chain of links, and a link to something that does not
// exist yet, lead to the path they name). Folders and the file that do not exist yet stay as
// named, below the real path of the deepest folder that does. A relative path starts at the
// working directory. Empty for an empty or null path; for a loop of links (or more than 40 in a
// row) the path as far as it was resolved.
std::string RealFilePath(const char* path);
