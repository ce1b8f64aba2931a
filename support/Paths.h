// Paths and folders on Linux: what counts as an absolute path, and making a folder with every
// missing folder above it.
#pragma once

// True for a path that begins with "/"; false for a relative path and for null.
bool IsAbsolutePath(const char* path);

// Creates every missing directory along path, like mkdir -p, without changing the working
// directory. Returns whether path is a directory afterwards.
bool MakeDirectories(const char* path);
