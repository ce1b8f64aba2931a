// The block of result lines above the line being evaluated.
#include "pad/ResultBlock.h"

#include <algorithm>
#include <climits>

#include "core/KString.h"

bool IsBlankLine(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return KString::IsTrimSpace(static_cast<unsigned char>(c)); });
}

std::vector<std::string> KBoxBlock::Results() {
    std::vector<std::string> results;
    std::string text;
    for (int i = line - 1; i >= 0; --i) {
        int n = box.LineLength(i);
        if (n < 0) {
            // A box that cannot tell: read until the buffer is not filled.
            for (n = 256;; n *= 4) {
                text.resize(static_cast<size_t>(n));
                const int got = box.GetLine(i, text.data(), n);
                if (got < n || n >= INT_MAX / 4) {
                    n = got;
                    break;
                }
            }
        } else {
            text.resize(static_cast<size_t>(n));
            n = box.GetLine(i, text.data(), n);
        }
        text.resize(static_cast<size_t>(std::max(n, 0)));
        if (IsBlankLine(text)) break;
        if (box.GetLineKind(i) == KLineKind::Result) results.push_back(text);
    }
    std::reverse(results.begin(), results.end());
    return results;
}

void KBlockTracker::Line(std::string_view text, KLineKind kind) {
    if (IsBlankLine(text)) {
        results.clear();
    } else if (kind == KLineKind::Result) {
        results.emplace_back(text);
    }
}
