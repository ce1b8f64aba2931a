/*
 * Remembers line marks and the caret for a file by its path, in the user's layer under a node
 * named by the path's hash. Storing also writes the text's hash and, for a file that is not too
 * long, a fingerprint per line. Restoring uses the marks as they stand when the text hash agrees;
 * otherwise it lines up old and new fingerprints to find where the marked lines went. A separate
 * recent list, which storing does not touch, drops the node of a path pushed off its end.
 */
#include "pad/file/FileMarks.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "config/KConfig.h"
#include "core/KString.h"
#include "pad/file/PadFile.h"
#include "pad/state/LineMarks.h"

namespace {

// The fixed width matters because RestoreFileMarks compares text hashes as strings: 255 gives
// 00000000000000ff.
std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// Two paths could hash to the same node, so the path itself is stored there and compared before
// the marks are used.
std::string NodeOf(const std::string& realPath) {
    return "Pads/P" + Hex(PadTextHash(realPath));
}

KString Key(const std::string& node, const char* name) {
    return KString((node + "/" + name).c_str());
}

// A settings value holds no line break and no NUL; a path with one is not remembered.
bool Storable(const std::string& path) {
    // Without the length 3 the set would end at its NUL, and a NUL in the path would go unnoticed.
    return !path.empty() && path.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

uint32_t Fingerprint(std::string_view line) {
    return static_cast<uint32_t>(PadTextHash(line));
}

std::vector<uint32_t> Fingerprints(const std::vector<std::string>& lines) {
    std::vector<uint32_t> prints(lines.size());
    for (size_t i = 0; i < prints.size(); ++i)
        prints[i] = Fingerprint(lines[i]);
    return prints;
}

std::string FormatFingerprints(const std::vector<uint32_t>& prints) {
    std::string text(prints.size() * 8, '0');
    // The order must be ascending, as each number overwrites the NUL before it; the last NUL falls
    // on the string's own terminator. {1, 255} gives 00000001000000ff.
    for (size_t i = 0; i < prints.size(); ++i)
        std::snprintf(&text[i * 8], 9, "%08" PRIx32, prints[i]);  // the NUL lands on the next
    return text;
}

// The fingerprints of text; empty when it is not all of them.
std::vector<uint32_t> ParseFingerprints(const char* text) {
    std::vector<uint32_t> prints;
    const std::string_view all(text ? text : "");
    if (all.size() % 8 != 0) return prints;
    for (size_t at = 0; at < all.size(); at += 8) {
        uint32_t value = 0;
        for (char c : all.substr(at, 8)) {
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            if (digit < 0) return {};
            value = value << 4 | static_cast<uint32_t>(digit);
        }
        prints.push_back(value);
    }
    return prints;
}

// Beyond this many pairs between the common start and end, the lines there stay unmatched.
constexpr size_t kLongestComparison = size_t{4} << 20;

std::string RecentKey(int i) {
    return "Pads/Recent_" + std::to_string(i);
}

}  // namespace

void StoreFileMarks(KConfig& config, const std::string& realPath, uint64_t textHash, KTextBox& box,
                    const std::vector<std::string>& lines) {
    if (!Storable(realPath)) return;
    const std::string node = NodeOf(realPath);
    config.SetString(Key(node, "Path"), KString(realPath.c_str()), KConfig::kUserLayer);
    config.SetString(Key(node, "Text"), KString(Hex(textHash).c_str()), KConfig::kUserLayer);
    int start = 0, caret = 0;
    box.GetSelection(start, caret);
    config.SetInt(Key(node, "Caret"), caret, KConfig::kUserLayer);
    if (lines.size() <= static_cast<size_t>(kFingerprintLines)) {
        config.SetString(Key(node, "Lines"),
                         KString(FormatFingerprints(Fingerprints(lines)).c_str()),
                         KConfig::kUserLayer);
    } else {
        // A list left from when the file was shorter would be matched as if it described the marks
        // stored now.
        config.Remove(Key(node, "Lines"), KConfig::kUserLayer);
    }
    SaveLineMarksAt(box, config, node);
}

// True means that the text is unchanged and marks and caret were restored. False also covers
// changed text whose marks were carried over; the caret is then left alone.
bool RestoreFileMarks(KConfig& config, const std::string& realPath, uint64_t textHash,
                      KTextBox& box, const std::vector<std::string>& lines) {
    if (!Storable(realPath)) return false;
    const std::string node = NodeOf(realPath);
    if (std::string(config.GetString(Key(node, "Path"), "", KConfig::kUserLayer).CStr()) !=
        realPath)
        return false;
    const bool same =
        std::string(config.GetString(Key(node, "Text"), "", KConfig::kUserLayer).CStr()) ==
        Hex(textHash);
    if (same) {
        RestoreLineMarksAt(box, config, node, KConfig::kUserLayer);
        const int caret = config.GetInt(Key(node, "Caret"), 0, KConfig::kUserLayer);
        box.SetSelection(caret, caret);
        box.ScrollCaret();
        return true;
    }
    // Where each line stored stands now.
    const std::vector<uint32_t> before =
        ParseFingerprints(config.GetString(Key(node, "Lines"), "", KConfig::kUserLayer).CStr());
    if (before.empty() || lines.size() > static_cast<size_t>(kFingerprintLines)) return false;
    const std::vector<int> match = MatchLines(before, Fingerprints(lines));
    // Turns the match round, from stored line to present line. Stored {A, B, C} and present {A, X,
    // B, C} match as {0, -1, 1, 2}, so placeOf is {0, 2, 3}.
    std::vector<int> placeOf(before.size(), -1);
    for (size_t now = 0; now < match.size(); ++now)
        if (match[now] >= 0) placeOf[static_cast<size_t>(match[now])] = static_cast<int>(now);
    RestoreLineMarksAt(box, config, node, KConfig::kUserLayer, [&placeOf](int line) {
        return line < static_cast<int>(placeOf.size()) ? placeOf[static_cast<size_t>(line)] : -1;
    });
    return false;
}

// Gives for each present line the index of its stored line, or -1. Matched indexes rise together,
// so when two lines swap places one stays unmatched.
std::vector<int> MatchLines(const std::vector<uint32_t>& before, const std::vector<uint32_t>& now) {
    std::vector<int> match(now.size(), -1);
    size_t start = 0;
    while (start < before.size() && start < now.size() && before[start] == now[start]) {
        match[start] = static_cast<int>(start);
        ++start;
    }
    size_t endBefore = before.size(), endNow = now.size();
    // Stopping at start keeps a line from being matched twice: for {5, 5} before and {5} now, the
    // first loop has already used the one present line.
    while (endBefore > start && endNow > start && before[endBefore - 1] == now[endNow - 1]) {
        --endBefore;
        --endNow;
        match[endNow] = static_cast<int>(endBefore);
    }
    const size_t n = endBefore - start, m = endNow - start;
    if (n == 0 || m == 0 || n * m > kLongestComparison) return match;
    // The length of the longest common subsequence of the rest from each pair on, then the
    // walk that takes it.
    std::vector<uint32_t> longest((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return longest[i * (m + 1) + j]; };
    // Filled from the end because a cell needs those below and to the right; the spare last row
    // and column stay 0.
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = before[start + i] == now[start + j] ? at(i + 1, j + 1) + 1
                                                           : std::max(at(i + 1, j), at(i, j + 1));
    // On a tie the stored line is skipped first: {1, 2} before and {2, 1} now give {1, -1}.
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (before[start + i] == now[start + j]) {
            match[start + j] = static_cast<int>(start + i);
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return match;
}

std::vector<std::string> RecentPadFiles(KConfig& config) {
    std::vector<std::string> files;
    for (int i = 0; i < kRememberedPads; ++i) {
        const KString path =
            config.GetString(KString(RecentKey(i).c_str()), "", KConfig::kUserLayer);
        // The list is written from 0 without gaps, so the first empty entry ends it.
        if (path.IsEmpty()) break;
        files.emplace_back(path.CStr());
    }
    return files;
}

void NoteRecentPadFile(KConfig& config, const std::string& realPath) {
    if (!Storable(realPath)) return;
    std::vector<std::string> files = RecentPadFiles(config);
    if (!files.empty() && files.front() == realPath) return;
    // Taking out the old entry first makes this a move to the front: noting C in {A, B, C} gives
    // {C, A, B}.
    files.erase(std::remove(files.begin(), files.end(), realPath), files.end());
    files.insert(files.begin(), realPath);
    while (files.size() > static_cast<size_t>(kRememberedPads)) {
        config.Remove(KString(NodeOf(files.back()).c_str()), KConfig::kUserLayer);
        files.pop_back();
    }
    // A list without duplicates never gets shorter here, so overwriting from 0 leaves no old entry
    // behind.
    for (size_t i = 0; i < files.size(); ++i)
        config.SetString(KString(RecentKey(static_cast<int>(i)).c_str()), KString(files[i].c_str()),
                         KConfig::kUserLayer);
}
