// Restoring and saving the pad's text, selection and window rectangle.
#include "pad/PadState.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/KConfig.h"
#include "core/KString.h"
#include "pad/LineMarks.h"

namespace {

constexpr int kAnyLayer = KConfig::kAnyLayer;
constexpr int kLineKeysSwept = 1000;  // line keys 0 to 999 are tidied on every save
// A damaged "Text/Lines" must not make the pad build an endless text.
constexpr int kMaxRestoredLines = 1 << 20;

KString LineKey(int i) {
    return KString::Format("Text/Line_%d", i);
}

// The whole of line i: the box is asked with a larger buffer until the line fits, so a
// long line is saved whole rather than cut.
KString WholeLine(KTextBox& box, int i) {
    std::vector<char> buffer(4096);
    for (;;) {
        const int max = static_cast<int>(buffer.size());
        const int n = std::clamp(box.GetLine(i, buffer.data(), max), 0, max);
        if (n < max || buffer.size() >= (size_t{1} << 30)) return KString(buffer.data(), n);
        buffer.resize(buffer.size() * 4);
    }
}

}  // namespace

void RestorePadState(KTextBox& textBox, KPadWindow& window, KConfig& config) {
    KWindowRect r;
    r.x = config.GetIntOrCreate("Window/X", 0, kAnyLayer);
    r.y = config.GetIntOrCreate("Window/Y", 0, kAnyLayer);
    r.w = config.GetIntOrCreate("Window/W", 400, kAnyLayer);
    r.h = config.GetIntOrCreate("Window/H", 300, kAnyLayer);

    // The selection comes back exactly as it was stored, so the caret is where it was.
    const int start = config.GetInt("Cursor/Start", 0, kAnyLayer);
    const int end = config.GetInt("Cursor/End", 0, kAnyLayer);
    const int lines = std::min(config.GetInt("Text/Lines", 0, kAnyLayer), kMaxRestoredLines);

    // Joined in one growing buffer: a string appended to line by line would be copied
    // again for every line of a long pad.
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const KString line = config.GetString(LineKey(i), "", kAnyLayer);
        text.append(line.CStr(), static_cast<size_t>(line.Length()));
        if (i + 1 < lines) text += "\r\n";
    }
    textBox.SetText(text.c_str());
    RestoreLineMarks(textBox, config);

    textBox.SetSelection(0, 0);
    textBox.ScrollCaret();
    textBox.SetSelection(0, 0);
    textBox.ScrollCaret();
    textBox.SetSelection(start, end);
    textBox.ScrollCaret();

    window.PlaceWindow(r);
}

void SavePadState(KTextBox& textBox, KPadWindow& window, KConfig& config) {
    StoreWindowRect(window.GetWindowRect(), config);

    int start = 0, end = 0;
    textBox.GetSelection(start, end);
    config.SetInt("Cursor/Start", start, kAnyLayer);
    config.SetInt("Cursor/End", end, kAnyLayer);

    const int count = textBox.LineCount();
    config.SetInt("Text/Lines", count, kAnyLayer);
    for (int i = 0; i < count; ++i)
        config.SetString(LineKey(i), WholeLine(textBox, i), kAnyLayer);
    for (int i = count; i < kLineKeysSwept; ++i)
        config.Remove(LineKey(i), kAnyLayer);
    SaveLineMarks(textBox, config);
}

void StoreWindowRect(const KWindowRect& r, KConfig& config) {
    config.SetInt("Window/X", r.x, kAnyLayer);
    config.SetInt("Window/Y", r.y, kAnyLayer);
    config.SetInt("Window/W", r.w, kAnyLayer);
    config.SetInt("Window/H", r.h, kAnyLayer);
}
