#include "pad/file/FileMarks.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "config/KConfig.h"
#include "core/KString.h"
#include "pad/file/PadFile.h"
#include "pad/state/LineMarks.h"

namespace {

struct KMarkKey {
    KLineKind kind;
    const char* name;
};

constexpr KMarkKey kMarkKeys[] = {
    {KLineKind::Result, "ResultLines"},
    {KLineKind::Error, "ErrorLines"},
    {KLineKind::Note, "NoteLines"},
};

std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

std::string NodeOf(const std::string& realPath) {
    return "Pads/P" + Hex(PadTextHash(realPath));
}

KString Key(const std::string& node, const char* name) {
    return KString((node + "/" + name).c_str());
}

// A settings value holds no line break and no NUL; a path with one is not remembered.
bool Storable(const std::string& path) {
    return !path.empty() && path.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

std::string RecentKey(int i) {
    return "Pads/Recent_" + std::to_string(i);
}

}  // namespace

void StoreFileMarks(KConfig& config, const std::string& realPath, uint64_t textHash,
                    KTextBox& box) {
    if (!Storable(realPath)) return;
    const std::string node = NodeOf(realPath);
    config.SetString(Key(node, "Path"), KString(realPath.c_str()), KConfig::kUserLayer);
    config.SetString(Key(node, "Text"), KString(Hex(textHash).c_str()), KConfig::kUserLayer);
    const std::vector<KLineKind> kinds = box.LineKinds();
    for (const KMarkKey& key : kMarkKeys) {
        std::vector<int> lines;
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] == key.kind) lines.push_back(static_cast<int>(i));
        if (lines.empty()) {
            config.Remove(Key(node, key.name), KConfig::kUserLayer);
        } else {
            config.SetString(Key(node, key.name), KString(FormatLineList(lines).c_str()),
                             KConfig::kUserLayer);
        }
    }
}

bool RestoreFileMarks(KConfig& config, const std::string& realPath, uint64_t textHash,
                      KTextBox& box) {
    if (!Storable(realPath)) return false;
    const std::string node = NodeOf(realPath);
    if (std::string(config.GetString(Key(node, "Path"), "", KConfig::kUserLayer).CStr()) !=
            realPath ||
        std::string(config.GetString(Key(node, "Text"), "", KConfig::kUserLayer).CStr()) !=
            Hex(textHash))
        return false;
    const int count = box.LineCount();
    for (const KMarkKey& key : kMarkKeys) {
        const KString list = config.GetString(Key(node, key.name), "", KConfig::kUserLayer);
        for (int line : ParseLineList(list.CStr()))
            if (line < count) box.SetLineKind(line, key.kind);
    }
    return true;
}

std::vector<std::string> RecentPadFiles(KConfig& config) {
    std::vector<std::string> files;
    for (int i = 0; i < kRememberedPads; ++i) {
        const KString path =
            config.GetString(KString(RecentKey(i).c_str()), "", KConfig::kUserLayer);
        if (path.IsEmpty()) break;
        files.emplace_back(path.CStr());
    }
    return files;
}

void NoteRecentPadFile(KConfig& config, const std::string& realPath) {
    if (!Storable(realPath)) return;
    std::vector<std::string> files = RecentPadFiles(config);
    if (!files.empty() && files.front() == realPath) return;
    files.erase(std::remove(files.begin(), files.end(), realPath), files.end());
    files.insert(files.begin(), realPath);
    while (files.size() > static_cast<size_t>(kRememberedPads)) {
        config.Remove(KString(NodeOf(files.back()).c_str()), KConfig::kUserLayer);
        files.pop_back();
    }
    for (size_t i = 0; i < files.size(); ++i)
        config.SetString(KString(RecentKey(static_cast<int>(i)).c_str()), KString(files[i].c_str()),
                         KConfig::kUserLayer);
}
