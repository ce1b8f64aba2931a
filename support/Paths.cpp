#include "support/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kMostLinks = 40;  // as the kernel allows in one path

// Closes a descriptor at the end of a scope.
struct KFd {
    int fd;
    ~KFd() {
        if (fd >= 0) close(fd);
    }
};

std::string WorkingDirectory() {
    char* cwd = getcwd(nullptr, 0);
    std::string path = cwd ? cwd : ".";
    std::free(cwd);
    return path;
}

// The folder part and the last name of an absolute path without trailing slashes.
std::string FolderPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}
std::string LastName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}
std::string Joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// RealFilePath of an absolute path; hops counts down the links still allowed.
std::string Resolve(std::string path, int& hops) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string resolved = real;
        std::free(real);
        return resolved;
    }
    if (path == "/" || hops <= 0) return path;
    const std::string folder = FolderPart(path), name = LastName(path);
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n > 0 && static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            --hops;
            return Resolve(target[0] == '/' ? target : Joined(folder, target), hops);
        }
    }
    const std::string realFolder = Resolve(folder, hops);
    if (name == ".") return realFolder;
    if (name == "..") return FolderPart(realFolder);
    return Joined(realFolder, name);
}

}  // namespace

bool IsAbsolutePath(const char* path) {
    return path && path[0] == '/';
}

bool MakeDirectories(const char* path, mode_t mode) {
    if (!path || !*path) return false;
    const std::string whole = path;
    // Walked one name at a time from an open folder, so that the working directory stays where
    // it is. O_PATH: a folder this user may pass through but not list is passed through.
    KFd at{open(IsAbsolutePath(path) ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (at.fd < 0) return false;
    for (size_t begin = 0; begin < whole.size();) {
        size_t end = whole.find('/', begin);
        if (end == std::string::npos) end = whole.size();
        const std::string name = whole.substr(begin, end - begin);
        begin = end + 1;
        if (name.empty()) continue;
        const bool made = mkdirat(at.fd, name.c_str(), mode) == 0;
        if (!made && errno != EEXIST) return false;
        // A folder already there may be reached through a link; one just made is not followed.
        KFd next{openat(at.fd, name.c_str(),
                        O_PATH | O_DIRECTORY | O_CLOEXEC | (made ? O_NOFOLLOW : 0))};
        if (next.fd < 0) return false;
        // The umask may have taken some of the owner's own rights away.
        struct stat st;
        if (made && (fstat(next.fd, &st) != 0 || (st.st_mode & 07777) != mode) &&
            fchmodat(at.fd, name.c_str(), mode, 0) != 0)
            return false;
        std::swap(at.fd, next.fd);
    }
    return true;
}

std::string RealFilePath(const char* path) {
    if (!path || !*path) return std::string();
    int hops = kMostLinks;
    return Resolve(IsAbsolutePath(path) ? std::string(path) : Joined(WorkingDirectory(), path),
                   hops);
}
