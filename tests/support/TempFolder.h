// Test helpers: a temporary folder removed with everything in it, and whole-file reads
// and writes. Header-only; shared by the support and config tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lintrel-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
        EXPECT_FALSE(path.empty()) << "cannot make a temporary folder";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder followed by "/" and name.
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // The names of the entries directly in the folder, sorted, separated by blanks.
    std::string Listing(const std::string& sub = "") const {
        std::string names;
        std::set<std::string> sorted;
        for (const auto& e : std::filesystem::directory_iterator(sub.empty() ? path : *this / sub))
            sorted.insert(e.path().filename().string());
        for (const auto& n : sorted)
            names += (names.empty() ? "" : " ") + n;
        return names;
    }

    std::string path;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}
