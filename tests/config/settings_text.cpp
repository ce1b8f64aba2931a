// settings_text FILE: the pad's text in a settings file, for the scripts that end the pad or its
// display while it saves (bench/kill_display.sh). Prints the lines "Text/Line_0" up to the
// stored count, one per output line. Exit status 1 when the file is not one whole state of the
// pad: not wholly a settings file of the store's own, or its count and its line keys disagree
// (a key missing below the count, or one at or beyond it); 2 for a usage error.
#include <cstdio>
#include <string>
#include <vector>

#include "config/KConfig.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings_text FILE\n");
        return 2;
    }
    KConfigTree tree;
    const bool loaded = tree.Load(argv[1]).Ok();
    if (!loaded || !tree.damagedFile.IsEmpty()) {
        std::fprintf(stderr, "%s: not a whole settings file\n", argv[1]);
        return 1;
    }
    const KConfigNode* text = tree.FindPath("Text", false);
    const KConfigNode* count = tree.FindPath("Text/Lines", false);
    const int lines = count ? ParseInt(count->value) : 0;
    std::vector<const KConfigNode*> byIndex(static_cast<size_t>(lines > 0 ? lines : 0), nullptr);
    int keys = 0;
    for (int c = 0; text && c < text->children.count; ++c) {
        const KConfigNode* key = text->children[c];
        int index = -1;
        if (std::sscanf(key->name.CStr(), "Line_%d", &index) != 1) continue;
        ++keys;
        if (index < 0 || index >= lines || byIndex[static_cast<size_t>(index)]) {
            std::fprintf(stderr, "%s: line key %s beside a count of %d\n", argv[1],
                         key->name.CStr(), lines);
            return 1;
        }
        byIndex[static_cast<size_t>(index)] = key;
    }
    if (keys != lines) {
        std::fprintf(stderr, "%s: %d line keys for a count of %d\n", argv[1], keys, lines);
        return 1;
    }
    for (const KConfigNode* line : byIndex)
        std::printf("%s\n", line->value.CStr());
    return 0;
}
