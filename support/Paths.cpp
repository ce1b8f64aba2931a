#include "support/Paths.h"

#include <filesystem>
#include <system_error>

bool IsAbsolutePath(const char* path) {
    return path && path[0] == '/';
}

bool MakeDirectories(const char* path) {
    if (!path || !*path) return false;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}
