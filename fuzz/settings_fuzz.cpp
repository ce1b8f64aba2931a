// Fuzzes the settings text format: whatever ReadText makes of a text (completely or in
// part) must write with WriteText and read back to the same tree.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzCheck.h"

#include "config/ConfigText.h"
#include "config/KConfigNode.h"
#include "core/KString.h"

namespace {

// Same names, values and children in the same order, compared without recursion.
bool SameTree(const KConfigNode& a, const KConfigNode& b) {
    std::vector<std::pair<const KConfigNode*, const KConfigNode*>> work{{&a, &b}};
    while (!work.empty()) {
        auto [x, y] = work.back();
        work.pop_back();
        if (!x->name.Equals(y->name) || !x->value.Equals(y->value)) return false;
        if (x->children.count != y->children.count) return false;
        for (int i = 0; i < x->children.count; ++i)
            work.push_back({x->children[i], y->children[i]});
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KConfigNode first;
    int pos = 0;
    ReadEntryText(first, reinterpret_cast<const char*>(data), static_cast<int>(size), pos);

    KString text;
    first.WriteText(text, 0);
    KConfigNode second;
    int again = 0;
    KStatus status = second.ReadText(text, again);
    FuzzCheck(status.Ok() && SameTree(first, second),
              "a tree read from the input writes and reads back the same");
    return 0;
}
