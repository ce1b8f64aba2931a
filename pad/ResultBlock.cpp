// The block of result lines above the line being evaluated.
#include "pad/ResultBlock.h"

#include <algorithm>

#include "core/KString.h"

bool IsBlankLine(std::string_view text) {
    return KString::Trimmed(text).empty();
}

std::vector<std::string> KBoxBlock::Results() {
    std::vector<std::string> results;
    if (line <= 0) return results;
    box.WalkUp(line - 1, [&results](std::string_view text, KLineKind kind) {
        if (IsBlankLine(text)) return false;
        if (kind == KLineKind::Result) results.emplace_back(text);
        return true;
    });
    std::reverse(results.begin(), results.end());
    return results;
}

std::vector<std::string> KBlockTracker::Results() {
    std::vector<std::string> results;
    size_t start = 0;
    for (size_t end : ends) {
        results.push_back(texts.substr(start, end - start));
        start = end;
    }
    return results;
}

void KBlockTracker::Line(std::string_view text, KLineKind kind) {
    if (IsBlankLine(text)) {
        texts.clear();
        ends.clear();
    } else if (kind == KLineKind::Result) {
        texts.append(text);
        ends.push_back(texts.size());
    }
}
