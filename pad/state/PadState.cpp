// Restoring and saving the pad's text, selection and window rectangle.
#include "pad/state/PadState.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config/KConfig.h"
#include "core/KString.h"
#include "pad/state/LineMarks.h"
#include "pad/state/WindowPlacement.h"

namespace {

constexpr int kAnyLayer = KConfig::kAnyLayer;
constexpr int kUserLayer = KConfig::kUserLayer;
constexpr char kLinePrefix[] = "Line_";
constexpr int kLargestFrame = 256;  // pixels a window manager's frame may add, each way

KString LineKey(int i) {
    return KString::Format("Text/Line_%d", i);
}

// The index of a line key's name ("Line_12" gives 12), or -1 for another name; only the
// names that "Text/Line_%d" makes count ("Line_012" is not line 12's key).
int LineIndex(const KString& name) {
    const char* s = name.CStr();
    const int prefix = static_cast<int>(sizeof kLinePrefix) - 1;
    if (name.Length() <= prefix || std::strncmp(s, kLinePrefix, prefix) != 0) return -1;
    if (s[prefix] == '0' && name.Length() > prefix + 1) return -1;
    int64_t index = 0;
    for (const char* p = s + prefix; *p; ++p) {
        if (*p < '0' || *p > '9' || index > INT32_MAX / 10) return -1;
        index = index * 10 + (*p - '0');
    }
    return index <= INT32_MAX ? static_cast<int>(index) : -1;
}

// The line keys of every layer: one more than the highest index, and how many there are.
struct KLineKeys {
    int end = 0;
    int count = 0;
};

KLineKeys SurveyLineKeys(KConfig& config) {
    KLineKeys keys;
    for (int i = 0; i < config.layerCount; ++i) {
        const KConfigNode* text = config.layers[i].tree->FindPath("Text", false);
        for (int c = 0; text && c < text->children.count; ++c) {
            const int index = LineIndex(text->children[c]->name);
            if (index < 0) continue;
            ++keys.count;
            if (index >= keys.end) keys.end = index == INT32_MAX ? index : index + 1;
        }
    }
    return keys;
}

// A stored count is believed as far as line keys exist, and a missing key below it gives an
// empty line; but when far more lines would be missing than there are keys (a damaged or
// made-up file: "Lines" of two thousand million and one key), the pad's size would follow a
// number instead of the file, so the stored lines are shown one after another instead.
bool TooSparse(int lines, const KLineKeys& keys) {
    constexpr int64_t kSpareLines = 1000;
    return lines > 3 * int64_t{keys.count} + kSpareLines;
}

// The first node of every line key below lines, in every layer (a layer searched before those
// below it, as lookups do), in the order of their indexes: the text of a sparse pad.
std::vector<const KConfigNode*> StoredLineNodes(KConfig& config, int lines) {
    std::vector<std::pair<int, const KConfigNode*>> found;
    for (int i = config.layerCount - 1; i >= 0; --i) {
        const KConfigNode* text = config.layers[i].tree->FindPath("Text", false);
        for (int c = 0; text && c < text->children.count; ++c) {
            const int index = LineIndex(text->children[c]->name);
            if (index >= 0 && index < lines) found.emplace_back(index, text->children[c]);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const KConfigNode*> nodes;
    for (size_t i = 0; i < found.size(); ++i)
        if (i == 0 || found[i].first != found[i - 1].first) nodes.push_back(found[i].second);
    return nodes;
}

// The first node of each line key 0 to lines - 1 in the layer, by index (null where the
// layer has none): the one a lookup of the key would find.
std::vector<const KConfigNode*> LineNodes(KConfig& config, int layer, int lines) {
    std::vector<const KConfigNode*> nodes(static_cast<size_t>(std::max(lines, 0)), nullptr);
    const KConfigNode* text = config.layers[layer].tree->FindPath("Text", false);
    for (int c = 0; text && c < text->children.count; ++c) {
        const int index = LineIndex(text->children[c]->name);
        if (index < 0 || index >= lines) continue;
        if (!nodes[index]) nodes[index] = text->children[c];
    }
    return nodes;
}

// The whole of line i, read into buffer: the box is asked with a larger buffer until the line
// fits (one as large as the line, when the box can tell its length), so a long line is saved
// whole rather than cut.
KString WholeLine(KTextBox& box, int i, std::vector<char>& buffer) {
    const int length = box.LineLength(i);
    if (length >= 0 && static_cast<size_t>(length) >= buffer.size())
        buffer.resize(static_cast<size_t>(length) + 1);
    for (;;) {
        const int max = static_cast<int>(buffer.size());
        const int n = std::clamp(box.GetLine(i, buffer.data(), max), 0, max);
        if (n < max || buffer.size() >= (size_t{1} << 30)) return KString(buffer.data(), n);
        buffer.resize(buffer.size() * 4);
    }
}

}  // namespace

int RestorePadState(KTextBox& textBox, KWindowFrame& window, KConfig& config) {
    KWindowRect r;
    r.x = config.GetIntOrCreate("Window/X", kDefaultWindowRect.x, kAnyLayer);
    r.y = config.GetIntOrCreate("Window/Y", kDefaultWindowRect.y, kAnyLayer);
    r.w = config.GetIntOrCreate("Window/W", kDefaultWindowRect.w, kAnyLayer);
    r.h = config.GetIntOrCreate("Window/H", kDefaultWindowRect.h, kAnyLayer);
    const bool maximized = config.GetInt("Window/Maximized", 0, kAnyLayer) != 0;

    int start = config.GetInt("Cursor/Start", 0, kAnyLayer);
    int end = config.GetInt("Cursor/End", 0, kAnyLayer);
    int lines = config.GetInt("Text/Lines", 0, kAnyLayer);
    // A damaged count must not make the pad build lines that were never stored; a file cut
    // before its count (which an autosave writes after the lines) shows every line it holds.
    const KLineKeys keys = SurveyLineKeys(config);
    const bool counted = config.Lookup("Text/Lines", kAnyLayer, false) != nullptr;
    if (!counted) lines = keys.end;
    if (lines > 0) lines = std::min(lines, keys.end);
    std::vector<const KConfigNode*> sparse;
    if (lines > 0 && TooSparse(lines, keys)) {
        sparse = StoredLineNodes(config, lines);
        lines = static_cast<int>(sparse.size());
    }

    // The window takes its place first, so that a long text arriving next is laid out once,
    // at the window's size. Counting on last time's frame spares the correction once the
    // window is framed, which would lay out every line again.
    const KWindowSize frame{
        std::clamp(config.GetInt("Window/FrameW", 0, kAnyLayer), 0, kLargestFrame),
        std::clamp(config.GetInt("Window/FrameH", 0, kAnyLayer), 0, kLargestFrame)};
    window.AssumeFrameSize(frame);
    window.PlaceWindow(UsableWindowRect(r, window.Screens(), window.SmallestUseful()));
    if (maximized) window.Maximize();

    // The lines go to the box one by one, as views of the store's own values: a long pad's
    // text is never held a second time on its way in. The user's layer, which holds the lines
    // of every pad that was ever closed, is read in one walk over its line keys; only lines it
    // lacks are looked up through the layers.
    const std::vector<const KConfigNode*> own =
        sparse.empty() ? LineNodes(config, kUserLayer, lines) : sparse;
    KString lower;  // a line found below the user's layer, while the box reads it
    auto line = [&](int i) -> std::string_view {
        if (own[i]) return {own[i]->value.CStr(), static_cast<size_t>(own[i]->value.Length())};
        lower = config.GetString(LineKey(i), "", kAnyLayer);
        return {lower.CStr(), static_cast<size_t>(lower.Length())};
    };
    size_t bytes = 0;
    if (lines > 0) {
        textBox.SetLines(lines, line);
        for (int i = 0; i < lines; ++i)
            bytes += line(i).size() + (i + 1 < lines ? 2 : 0);
    } else {
        textBox.SetText("");
    }
    RestoreLineMarks(textBox, config);
    const int length = static_cast<int>(std::min<size_t>(bytes, INT32_MAX));

    // The selection comes back as it was stored, so the caret is where it was; stored
    // values outside the text or in the wrong order are brought into it.
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    if (start > end) std::swap(start, end);
    textBox.SetSelection(0, 0);
    textBox.ScrollCaret();
    textBox.SetSelection(0, 0);
    textBox.ScrollCaret();
    textBox.SetSelection(start, end);
    textBox.ScrollCaret();
    // Lines shown one after another are not where their keys are, and lines without a count
    // have none stored: a save stores them anew.
    return counted && lines > 0 && sparse.empty() && textBox.LineCount() == lines ? lines : -1;
}

void SavePadState(KTextBox& textBox, KWindowFrame& window, KConfig& config) {
    SavePadStateLines(textBox, window, config, 0, INT32_MAX);
}

void SavePadPlace(KTextBox& textBox, KWindowFrame& window, KConfig& config) {
    StoreWindowState(window, config);

    int start = 0, end = 0;
    textBox.GetSelection(start, end);
    config.SetInt("Cursor/Start", start, kUserLayer);
    config.SetInt("Cursor/End", end, kUserLayer);
}

void SavePadStateLines(KTextBox& textBox, KWindowFrame& window, KConfig& config, int first,
                       int last) {
    SavePadPlace(textBox, window, config);

    const int count = textBox.LineCount();
    config.SetInt("Text/Lines", count, kUserLayer);
    StorePadLines(textBox, config, first, last);

    // Line keys left from a longer earlier text go, whatever their number, in one walk over
    // the keys: one removal at a time would cost the square of the lines removed.
    if (KConfigNode* text = config.Lookup("Text", kUserLayer, false)) {
        text->RemoveChildren(
            [count](const KConfigNode& key) { return LineIndex(key.name) >= count; });
    }
    SaveLineMarks(textBox, config);
}

int StorePadLines(KTextBox& textBox, KConfig& config, int first, int last) {
    std::vector<char> buffer(4096);
    const int end = std::min(last, textBox.LineCount());
    first = std::max(first, 0);
    for (int i = first; i < end; ++i)
        config.SetString(LineKey(i), WholeLine(textBox, i, buffer), kUserLayer);
    return std::max(end - first, 0);
}

void StoreWindowState(KWindowFrame& window, KConfig& config) {
    // A window made larger than its screen is remembered at the screen's size. What the
    // platform does not know, or a tiling manager chose, stays as it was stored.
    KWindowRect r = LimitToScreen(window.GetWindowRect(), window.Screens());
    const bool positionKnown = window.PositionKnown();
    if (!positionKnown) {
        r.x = config.GetInt("Window/X", kDefaultWindowRect.x, kAnyLayer);
        r.y = config.GetInt("Window/Y", kDefaultWindowRect.y, kAnyLayer);
    }
    if (!window.SizeIsUsers()) {
        r.w = config.GetInt("Window/W", kDefaultWindowRect.w, kAnyLayer);
        r.h = config.GetInt("Window/H", kDefaultWindowRect.h, kAnyLayer);
    }
    StoreWindowRect(r, config);
    if (positionKnown) {
        const KWindowSize frame = window.FrameSize();
        config.SetInt("Window/FrameW", frame.w, kUserLayer);
        config.SetInt("Window/FrameH", frame.h, kUserLayer);
    }
    // The key exists only while it says something: the settings of a pad that is never
    // maximised keep the keys they always had.
    if (window.IsMaximized()) {
        config.SetInt("Window/Maximized", 1, kUserLayer);
    } else if (config.GetInt("Window/Maximized", 0, kAnyLayer) != 0) {
        config.Remove("Window/Maximized", kUserLayer);
        if (config.GetInt("Window/Maximized", 0, kAnyLayer) != 0)
            config.SetInt("Window/Maximized", 0, kUserLayer);  // over a machine-wide 1
    }
}

void StoreWindowRect(const KWindowRect& r, KConfig& config) {
    config.SetInt("Window/X", r.x, kUserLayer);
    config.SetInt("Window/Y", r.y, kUserLayer);
    config.SetInt("Window/W", r.w, kUserLayer);
    config.SetInt("Window/H", r.h, kUserLayer);
}
