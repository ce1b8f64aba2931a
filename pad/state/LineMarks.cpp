// Saving and restoring the pad's result and error marks.
#include "pad/state/LineMarks.h"

#include <climits>
#include <iterator>

#include "config/KConfig.h"
#include "core/KString.h"

namespace {

struct KMarkKey {
    KLineKind kind;
    const char* name;
};

// One key per kind of mark; input lines have none.
constexpr KMarkKey kMarkKeys[] = {
    {KLineKind::Result, "ResultLines"},
    {KLineKind::Error, "ErrorLines"},
    {KLineKind::Note, "NoteLines"},
};

KString KeyOf(const std::string& folder, const KMarkKey& key) {
    return KString((folder + "/" + key.name).c_str());
}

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

void SaveLineMarksAt(KTextBox& textBox, KConfig& config, const std::string& folder) {
    const std::vector<KLineKind> kinds = textBox.LineKinds();
    for (const KMarkKey& key : kMarkKeys) {
        const KString path = KeyOf(folder, key);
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

void RestoreLineMarksAt(KTextBox& textBox, KConfig& config, const std::string& folder, int layer,
                        const std::function<int(int)>& place) {
    const int count = textBox.LineCount();
    for (const KMarkKey& key : kMarkKeys) {
        const KString list = config.GetString(KeyOf(folder, key), "", layer);
        for (int line : ParseLineList(list.CStr())) {
            if (place) line = place(line);
            if (line >= 0 && line < count) textBox.SetLineKind(line, key.kind);
        }
    }
}

void SaveLineMarks(KTextBox& textBox, KConfig& config) {
    SaveLineMarksAt(textBox, config, "Text");
}

void RestoreLineMarks(KTextBox& textBox, KConfig& config) {
    RestoreLineMarksAt(textBox, config, "Text", KConfig::kAnyLayer);
}
