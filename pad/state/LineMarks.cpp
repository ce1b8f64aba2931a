// Saving and restoring the pad's result and error marks.
#include "pad/state/LineMarks.h"

#include <climits>
#include <iterator>

#include "config/KConfig.h"
#include "core/KString.h"

namespace {

struct KMarkKey {
    KLineKind kind;
    const char* path;
};

// One key per kind of mark; input lines have none.
constexpr KMarkKey kMarkKeys[] = {
    {KLineKind::Result, "Text/ResultLines"},
    {KLineKind::Error, "Text/ErrorLines"},
    {KLineKind::Note, "Text/NoteLines"},
};

}  // namespace

std::string FormatLineList(const std::vector<int>& lines) {
    std::string text;
    for (int line : lines) {
        if (!text.empty()) text += ' ';
        text += std::to_string(line);
    }
    return text;
}

std::vector<int> ParseLineList(const char* text) {
    std::vector<int> lines;
    if (!text) return lines;
    for (const char* at = text; *at;) {
        if (*at == ' ') {
            ++at;
            continue;
        }
        // One entry: the bytes up to the next blank, taken only when all are digits.
        long long value = 0;
        bool valid = true;
        for (; *at && *at != ' '; ++at) {
            if (*at < '0' || *at > '9') {
                valid = false;
            } else if (value <= INT_MAX) {
                value = value * 10 + (*at - '0');
            }
        }
        if (valid && value <= INT_MAX) lines.push_back(static_cast<int>(value));
    }
    return lines;
}

void SaveLineMarks(KTextBox& textBox, KConfig& config) {
    const std::vector<KLineKind> kinds = textBox.LineKinds();
    for (const KMarkKey& key : kMarkKeys) {
        const KString path(key.path);
        std::vector<int> lines;
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] == key.kind) lines.push_back(static_cast<int>(i));
        if (!lines.empty()) {
            config.SetString(path, KString(FormatLineList(lines).c_str()), KConfig::kUserLayer);
            continue;
        }
        // Written to and removed from the user's layer only; an empty list stands over one
        // that a machine-wide layer may hold.
        config.Remove(path, KConfig::kUserLayer);
        if (config.Lookup(path, KConfig::kAnyLayer, false))
            config.SetString(path, KString(), KConfig::kUserLayer);
    }
}

void RestoreLineMarks(KTextBox& textBox, KConfig& config) {
    const int count = textBox.LineCount();
    for (const KMarkKey& key : kMarkKeys) {
        const KString list = config.GetString(key.path, "", KConfig::kAnyLayer);
        for (int line : ParseLineList(list.CStr()))
            if (line < count) textBox.SetLineKind(line, key.kind);
    }
}
