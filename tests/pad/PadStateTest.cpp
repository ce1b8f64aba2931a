// The pad's state in the settings store: what a close stores, what an opening restores.
#include "pad/state/PadState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "config/ConfigText.h"
#include "config/KConfig.h"
#include "pad/KMemoryTextBox.h"
#include "pad/state/KMemoryWindowFrame.h"
#include "pad/state/PadSaver.h"
#include "pad/state/WindowPlacement.h"

namespace {

class PadState : public ::testing::Test {
protected:
    std::string Get(const char* path) { return config.GetString(path, "<missing>", -1).CStr(); }

    KConfig config;  // four layers in memory
    KMemoryTextBox box;
    KMemoryWindowFrame window;
};

TEST_F(PadState, FirstOpeningUsesTheDefaultsAndCreatesTheWindowKeys) {
    window.rect = {7, 7, 7, 7};
    RestorePadState(box, window, config);
    EXPECT_EQ(box.text, "");
    EXPECT_EQ(window.rect.x, 0);
    EXPECT_EQ(window.rect.y, 0);
    EXPECT_EQ(window.rect.w, 400);
    EXPECT_EQ(window.rect.h, 300);
    EXPECT_EQ(Get("Window/X"), "0");
    EXPECT_EQ(Get("Window/W"), "400");
    EXPECT_EQ(Get("Window/H"), "300");
    EXPECT_TRUE(config.layers[3].changed);
    EXPECT_EQ(Get("Text/Lines"), "<missing>");
}

TEST_F(PadState, ClosingAnEmptyPad) {
    config.SetString("Text/Line_5", "left from before", -1);
    SavePadState(box, window, config);
    EXPECT_EQ(Get("Text/Lines"), "1");
    EXPECT_EQ(Get("Text/Line_0"), "");
    EXPECT_EQ(Get("Text/Line_1"), "<missing>");
    EXPECT_EQ(Get("Text/Line_5"), "<missing>");
}

TEST_F(PadState, RoundTrip) {
    struct Case {
        const char* text;
        int start, end;
        const char* lines;  // the stored line count
    } cases[] = {
        {"a\r\nb\r\nc", 1, 4, "3"},
        {"1+2\r\n3\r\n", 8, 8, "3"},  // a final line break comes back
        {"", 0, 0, "1"},
        {"it's 'quoted' = {x}\r\n\t tab\xC3\xA4", 5, 5, "2"},
    };
    for (auto c : cases) {
        KConfig store;
        KMemoryTextBox saved;
        saved.SetText(c.text);
        saved.SetSelection(c.start, c.end);
        KMemoryWindowFrame frame;
        frame.rect = {10, 20, 640, 480};
        SavePadState(saved, frame, store);
        EXPECT_STREQ(store.GetString("Text/Lines", "", -1).CStr(), c.lines);

        KMemoryTextBox restored;
        KMemoryWindowFrame placed;
        RestorePadState(restored, placed, store);
        EXPECT_EQ(restored.text, c.text);
        EXPECT_EQ(restored.selectionStart, c.start) << c.text;
        EXPECT_EQ(restored.selectionEnd, c.end) << c.text;
        EXPECT_EQ(placed.rect.x, 10);
        EXPECT_EQ(placed.rect.y, 20);
        EXPECT_EQ(placed.rect.w, 640);
        EXPECT_EQ(placed.rect.h, 480);
    }
}

TEST_F(PadState, ShrinkingTextLosesItsOldLineKeys) {
    box.SetText("1\r\n2\r\n3\r\n4\r\n5");
    SavePadState(box, window, config);
    EXPECT_EQ(Get("Text/Line_4"), "5");
    box.SetText("1\r\n2");
    SavePadState(box, window, config);
    for (const char* gone : {"Text/Line_2", "Text/Line_3", "Text/Line_4"})
        EXPECT_EQ(Get(gone), "<missing>") << gone;
    EXPECT_EQ(Get("Text/Line_1"), "2");
}

TEST_F(PadState, LongLinesAreSavedWhole) {
    std::string line(10000, 'x');
    box.SetText(line.c_str());
    SavePadState(box, window, config);
    EXPECT_EQ(Get("Text/Line_0"), line);
}

TEST_F(PadState, MissingAndDamagedKeys) {
    config.SetInt("Text/Lines", 3, -1);
    config.SetString("Text/Line_0", "a", -1);
    config.SetString("Text/Line_2", "c", -1);
    config.SetInt("Cursor/Start", 100, -1);
    config.SetInt("Cursor/End", -5, -1);
    RestorePadState(box, window, config);
    EXPECT_EQ(box.text, "a\r\n\r\nc");
    EXPECT_EQ(box.selectionStart, 0) << "an impossible selection is clamped to the text";
    EXPECT_EQ(box.selectionEnd, 6);

    KConfig huge;
    huge.SetString("Text/Lines", "2147483647", -1);
    KMemoryTextBox other;
    RestorePadState(other, window, huge);
    EXPECT_LE(other.LineCount(), 1 << 20) << "a damaged count does not run away";
}

TEST_F(PadState, WindowKeysFromALowerLayer) {
    config.SetString("Window/W", "500", 2);
    RestorePadState(box, window, config);
    EXPECT_EQ(window.rect.w, 500);
    window.rect = {1, 2, 500, 4};
    SavePadState(box, window, config);
    EXPECT_STREQ(config.GetString("Window/W", "", 3).CStr(), "500");
}

// A stored rectangle the pad could not be seen or used in is replaced by the default size on
// the screen nearest to it; any other comes back as it was.
TEST_F(PadState, StoredRectanglesThatCannotBeShown) {
    struct Case {
        const char* what;
        KWindowRect stored, opened;
    } cases[] = {
        {"usable", {100, 50, 640, 480}, {100, 50, 640, 480}},
        {"on the second screen", {2000, 100, 300, 200}, {2000, 100, 300, 200}},
        {"mostly off the left edge", {-500, 10, 600, 400}, {-500, 10, 600, 400}},
        {"W and H of 0", {100, 50, 0, 0}, {100, 50, 400, 300}},
        {"negative size", {100, 50, -20, -30}, {100, 50, 400, 300}},
        {"too low for a line", {100, 50, 640, 10}, {100, 50, 400, 300}},
        {"too narrow", {1700, 50, 10, 480}, {1520, 50, 400, 300}},
        {"unplugged monitor", {5000, 5000, 640, 480}, {2800, 724, 400, 300}},
        {"far up and left", {-4000, -3000, 640, 480}, {0, 0, 400, 300}},
        {"only a sliver on screen", {1900, 1070, 640, 480}, {1520, 780, 400, 300}},
        {"huge numbers", {2147483600, 2147483600, 2147483647, 2147483647}, {2800, 724, 400, 300}},
        {"larger than its screen", {100, 50, 2147483647, 2147483647}, {0, 0, 1920, 1080}},
        {"wider than its screen", {100, 50, 5000, 480}, {0, 50, 1920, 480}},
        {"taller than the second screen", {2000, 100, 300, 2000}, {2000, 0, 300, 1024}},
        {"the ends of the int range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 400, 300}},
        {"far corner", {INT_MAX, INT_MIN, 640, 480}, {2800, 0, 400, 300}},
        {"far other corner", {INT_MIN, INT_MAX, 640, 480}, {0, 780, 400, 300}},
        {"title bar above the screen", {245, -30, 610, 418}, {245, 0, 610, 418}},
        {"a Wayland frame's corner", {-3, -30, 400, 300}, {-3, 0, 400, 300}},
        {"title bar above the second screen", {2000, -200, 300, 400}, {2000, 0, 300, 400}},
    };
    for (const Case& c : cases) {
        KConfig store;
        StoreWindowRect(c.stored, store);
        KMemoryWindowFrame screen;
        screen.screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
        screen.smallest = {60, 40};
        KMemoryTextBox text;
        RestorePadState(text, screen, store);
        EXPECT_EQ(screen.rect.x, c.opened.x) << c.what;
        EXPECT_EQ(screen.rect.y, c.opened.y) << c.what;
        EXPECT_EQ(screen.rect.w, c.opened.w) << c.what;
        EXPECT_EQ(screen.rect.h, c.opened.h) << c.what;
    }
}

// A platform that does not tell where the window is (Wayland) leaves the stored position and
// frame as they were; a size a tiling manager chose leaves the stored size.
TEST_F(PadState, WindowKeysOnlyFromWhatThePlatformKnows) {
    struct Case {
        const char* what;
        bool positionKnown, sizeIsUsers;
        KWindowRect stored;
        KWindowSize storedFrame;
    } cases[] = {
        {"X11", true, true, {-3, -30, 700, 500}, {6, 36}},
        {"Wayland, floating", false, true, {245, 271, 700, 500}, {2, 25}},
        {"Wayland, tiled", false, false, {245, 271, 610, 418}, {2, 25}},
    };
    for (const Case& c : cases) {
        KConfig store;
        StoreWindowRect({245, 271, 610, 418}, store);
        store.SetInt("Window/FrameW", 2, 3);
        store.SetInt("Window/FrameH", 25, 3);
        KMemoryWindowFrame reported;
        reported.rect = {-3, -30, 700, 500};
        reported.frame = {6, 36};
        reported.positionKnown = c.positionKnown;
        reported.sizeIsUsers = c.sizeIsUsers;
        StoreWindowState(reported, store);
        const int got[] = {
            store.GetInt("Window/X", 0, -1),      store.GetInt("Window/Y", 0, -1),
            store.GetInt("Window/W", 0, -1),      store.GetInt("Window/H", 0, -1),
            store.GetInt("Window/FrameW", 0, -1), store.GetInt("Window/FrameH", 0, -1)};
        const int expected[] = {c.stored.x, c.stored.y,      c.stored.w,
                                c.stored.h, c.storedFrame.w, c.storedFrame.h};
        EXPECT_TRUE(std::equal(std::begin(got), std::end(got), std::begin(expected))) << c.what;
    }
}

// A maximised pad keeps its normal rectangle in the four window keys and reopens maximised.
TEST_F(PadState, MaximisedWindow) {
    window.rect = {30, 40, 500, 350};
    window.maximized = true;
    SavePadState(box, window, config);
    EXPECT_EQ(Get("Window/W"), "500");
    EXPECT_EQ(Get("Window/Maximized"), "1");

    KMemoryWindowFrame reopened;
    RestorePadState(box, reopened, config);
    EXPECT_TRUE(reopened.maximized);
    EXPECT_EQ(reopened.rect.x, 30);
    EXPECT_EQ(reopened.rect.w, 500);

    reopened.maximized = false;
    SavePadState(box, reopened, config);
    EXPECT_EQ(Get("Window/Maximized"), "<missing>") << "a normal window keeps the usual keys";
    config.SetString("Window/Maximized", "1", 2);
    SavePadState(box, reopened, config);
    EXPECT_EQ(Get("Window/Maximized"), "0") << "over a machine-wide default";
}

// The frame a window manager drew is kept, and the next opening counts on it (within reason:
// a damaged value must not shrink the window to nothing).
TEST_F(PadState, FrameSizeIsRememberedForTheNextOpening) {
    window.frame = {2, 24};
    SavePadState(box, window, config);
    EXPECT_EQ(Get("Window/FrameW"), "2");
    EXPECT_EQ(Get("Window/FrameH"), "24");
    KMemoryWindowFrame reopened;
    RestorePadState(box, reopened, config);
    EXPECT_EQ(reopened.assumed.w, 2);
    EXPECT_EQ(reopened.assumed.h, 24);

    struct Case {
        const char *w, *h;
        int assumedW, assumedH;
    } cases[] = {
        {"-5", "abc", 0, 0},
        {"99999", "300", 256, 256},
        {"0", "30", 0, 30},
    };
    for (const Case& c : cases) {
        config.SetString("Window/FrameW", c.w, -1);
        config.SetString("Window/FrameH", c.h, -1);
        KMemoryWindowFrame damaged;
        RestorePadState(box, damaged, config);
        EXPECT_EQ(damaged.assumed.w, c.assumedW) << c.w;
        EXPECT_EQ(damaged.assumed.h, c.assumedH) << c.h;
    }
}

TEST_F(PadState, ShrinkingALongPadRemovesEveryStaleKey) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += std::to_string(i) + "\r\n";
    box.SetText(text.c_str());
    SavePadState(box, window, config);
    EXPECT_EQ(Get("Text/Line_1999"), "1999");
    box.SetText("one line");
    SavePadState(box, window, config);
    EXPECT_EQ(config.layers[3].tree->FindPath("Text", false)->children.count, 2)
        << "Lines and Line_0";
    EXPECT_EQ(Get("Text/Line_0"), "one line");
}

TEST_F(PadState, DamagedCountAndSelection) {
    config.SetString("Text/Lines", "99999999", -1);
    config.SetString("Text/Line_0", "a", -1);
    config.SetString("Text/Line_3", "d", -1);
    config.SetInt("Cursor/Start", 8, -1);
    config.SetInt("Cursor/End", 2, -1);
    RestorePadState(box, window, config);
    EXPECT_EQ(box.text, "a\r\n\r\n\r\nd") << "cut back to the last line key";
    EXPECT_EQ(box.selectionStart, 2) << "ordered";
    EXPECT_EQ(box.selectionEnd, 8);
    SavePadState(box, window, config);
    EXPECT_EQ(Get("Text/Lines"), "4");
}

// The pad reads lines and window keys from the machine-wide layer but never changes it.
TEST_F(PadState, MachineWideLayerIsOnlyRead) {
    config.SetString("Text/Lines", "3", 2);
    for (int i = 0; i < 3; ++i)
        config.SetString(KString::Format("Text/Line_%d", i), "machine", 2);
    config.layers[2].changed = config.layers[2].tree->modified = false;
    RestorePadState(box, window, config);
    EXPECT_EQ(box.text, "machine\r\nmachine\r\nmachine");
    box.SetText("mine");
    SavePadState(box, window, config);
    EXPECT_FALSE(config.layers[2].changed);
    EXPECT_FALSE(config.layers[2].tree->modified);
    EXPECT_STREQ(config.GetString("Text/Line_2", "", 2).CStr(), "machine");
    EXPECT_EQ(Get("Text/Lines"), "1");
    EXPECT_EQ(Get("Text/Line_0"), "mine");
}

// The saver stores only the lines edits touched, yet leaves the store exactly as a save of
// every line would, through edits that add, remove and change lines anywhere.
TEST_F(PadState, SavingEditedLinesMatchesSavingEveryLine) {
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    config.SetInt("Text/Lines", 51, -1);
    for (int i = 0; i < 50; ++i)
        config.SetString(KString::Format("Text/Line_%d", i), ("line " + std::to_string(i)).c_str(),
                         -1);
    config.SetString("Text/Line_50", "", -1);
    KPadSaver saver(box, window, config);
    saver.Restore();
    ASSERT_EQ(box.text, text);
    struct Edit {
        int start, end;
        const char* with;
    } edits[] = {
        {0, 0, "x"},           {30, 30, "\r\n"},     {100, 140, ""},    {60, 61, "y"},
        {5, 5, "a\r\nb\r\nc"}, {200, 212, "joined"}, {0, 400, "short"}, {5, 5, "\r\n"},
    };
    // Each edit once with a whole save after it, then all of them again, each one landing
    // while a save in steps of a few lines is still under way.
    for (int i = 0; i < 2 * static_cast<int>(std::size(edits)); ++i) {
        const Edit& e = edits[i % std::size(edits)];
        const bool stepwise = i >= static_cast<int>(std::size(edits));
        box.SetSelection(e.start, e.end);
        box.ReplaceSelection(e.with);
        if (stepwise && !saver.StoreSome(7)) continue;
        if (!stepwise) saver.StoreState();
        KConfig whole;
        SavePadState(box, window, whole);
        const KConfigNode* expected = whole.layers[3].tree->FindPath("Text", false);
        const KConfigNode* saved = config.layers[3].tree->FindPath("Text", false);
        ASSERT_EQ(saved->children.count, expected->children.count) << e.with;
        for (int i = 0; i < expected->children.count; ++i) {
            const KString key = KString::Concat(KString("Text/"), expected->children[i]->name);
            EXPECT_STREQ(config.GetString(key, "<missing>", 3).CStr(),
                         expected->children[i]->value.CStr())
                << key.CStr() << " after " << e.with;
        }
    }
    saver.StoreState();
    KConfig whole;
    SavePadState(box, window, whole);
    EXPECT_STREQ(config.GetString("Text/Lines", "", 3).CStr(),
                 whole.GetString("Text/Lines", "", 3).CStr());
    for (int i = 0; i < box.LineCount(); ++i) {
        const KString key = KString::Format("Text/Line_%d", i);
        EXPECT_STREQ(config.GetString(key, "<missing>", 3).CStr(),
                     whole.GetString(key, "", 3).CStr())
            << key.CStr();
    }
}

// An autosave in steps leaves the store as a whole save does; once the store is whole, an
// autosave stores only the selection and the window, and still catches a caret that moved and
// marks that changed with an edit.
TEST_F(PadState, SteppedAutosaveKeepsUpWithEveryChange) {
    KPadSaver saver(box, window, config);
    saver.Restore();
    box.SetText("1+1\r\n2\r\nx\r\n");
    box.SetLineKind(1, KLineKind::Result);
    auto autosave = [&] {
        for (int step = 0; step < 100 && !saver.AutosaveStep(2); ++step) {
        }
    };
    auto expectWhole = [&](const char* after) {
        KConfig whole;
        SavePadState(box, window, whole);
        for (const char* key :
             {"Text/Lines", "Text/Line_0", "Text/Line_1", "Text/Line_2", "Text/Line_3",
              "Text/ResultLines", "Text/NoteLines", "Cursor/Start", "Cursor/End"})
            EXPECT_STREQ(config.GetString(key, "<missing>", 3).CStr(),
                         whole.GetString(key, "<missing>", 3).CStr())
                << key << " after " << after;
    };
    autosave();
    expectWhole("the first autosave");
    box.SetSelection(2, 3);
    autosave();
    expectWhole("a caret move");
    // An edit that keeps the line count, with a mark set elsewhere (as F5 and Ctrl+Enter do).
    box.SetSelection(8, 9);
    box.ReplaceSelection("y");
    box.SetLineKind(0, KLineKind::Note);
    autosave();
    expectWhole("an edit and a mark");
    EXPECT_EQ(Get("Text/NoteLines"), "0");
    EXPECT_EQ(Get("Text/Line_2"), "y");
}

// A window made larger than its screen is remembered at the size of the screen it is on, so
// that the next opening need not cut it.
TEST_F(PadState, WindowLargerThanItsScreenIsStoredAtTheScreensSize) {
    window.screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        KWindowRect window, stored;
    } cases[] = {
        {{10, 20, 640, 480}, {10, 20, 640, 480}},
        {{-10, 5, 300, 200}, {-10, 5, 300, 200}},  // partly off the screen: kept as it is
        {{10, 20, 32767, 32767}, {10, 20, 1920, 1080}},
        {{2000, 20, 3000, 800}, {2000, 20, 1280, 800}},
    };
    for (const Case& c : cases) {
        window.rect = c.window;
        SavePadState(box, window, config);
        EXPECT_EQ(Get("Window/X"), std::to_string(c.stored.x));
        EXPECT_EQ(Get("Window/Y"), std::to_string(c.stored.y));
        EXPECT_EQ(Get("Window/W"), std::to_string(c.stored.w));
        EXPECT_EQ(Get("Window/H"), std::to_string(c.stored.h));
    }
}

// A stored line count is believed only as far as line keys exist; where far more lines would
// be missing than there are keys, the stored lines come one after another, so that the pad's
// size follows the file and not a number in it. A save then stores them anew.
TEST_F(PadState, LineCountsBoundedByTheKeys) {
    struct Case {
        const char* what;
        const char* lines;
        std::vector<std::pair<int, const char*>> keys;
        std::string shown;
    } cases[] = {
        {"two thousand million, one key at its end", "2000000000", {{1999999999, "far"}}, "far"},
        {"the largest count", "2147483647", {{0, "a"}, {2147483646, "z"}}, "a\r\nz"},
        {"a few keys far apart", "3000", {{0, "a"}, {2500, "z"}}, "a\r\nz"},
        {"gaps within reason", "8", {{0, "a"}, {5, "f"}}, "a\r\n\r\n\r\n\r\n\r\nf"},
        {"keys beyond the count", "2", {{0, "a"}, {1, "b"}, {7, "h"}}, "a\r\nb"},
    };
    for (const Case& c : cases) {
        KConfig store;
        store.SetString("Text/Lines", c.lines, -1);
        for (const auto& [index, text] : c.keys)
            store.SetString(KString::Format("Text/Line_%d", index), text, -1);
        KMemoryTextBox restored;
        RestorePadState(restored, window, store);
        EXPECT_EQ(restored.text, c.shown) << c.what;
        SavePadState(restored, window, store);
        const KConfigNode* text = store.layers[3].tree->FindPath("Text", false);
        EXPECT_EQ(text->children.count, 1 + restored.LineCount()) << c.what << ": no stray key";
        KMemoryTextBox again;
        RestorePadState(again, window, store);
        EXPECT_EQ(again.text, c.shown) << c.what;
    }
}

// A settings file cut anywhere (a full disk, a copy broken off) shows every line key it still
// holds whole, in the order of their numbers, whether the cut fell before the line count or
// after it: in the layout a save of the whole state writes ("Lines" first) and in the one an
// autosave writes (the lines first, "Lines" after them).
TEST_F(PadState, CutFileShowsEveryWholeLine) {
    const std::vector<std::string> lines = {"1+2", "3", "s = 'it''s'", "x*2"};
    const std::string text = "1+2\r\n3\r\ns = 'it''s'\r\nx*2";
    struct Layout {
        const char* what;
        void (*save)(KTextBox&, KWindowFrame&, KConfig&);
    } layouts[] = {
        {"whole save", [](KTextBox& b, KWindowFrame& w, KConfig& c) { SavePadState(b, w, c); }},
        {"autosave",
         [](KTextBox& b, KWindowFrame& w, KConfig& c) { KPadSaver(b, w, c).Autosave(); }},
    };
    for (const Layout& layout : layouts) {
        KConfig saved;
        KMemoryTextBox pad;
        pad.SetText(text.c_str());
        layout.save(pad, window, saved);
        std::string file;
        AppendEntryText(*saved.layers[3].tree->root, 0, file);
        ASSERT_NE(file.find("Lines"), std::string::npos);
        // Where each line's entry ends. The file must reach beyond it for the line to be
        // whole: an apostrophe at the very end may be the first half of a doubled one.
        std::vector<size_t> ends;
        for (size_t i = 0; i < lines.size(); ++i) {
            const size_t at = file.find("\tLine_" + std::to_string(i) + " = '");
            ASSERT_NE(at, std::string::npos) << layout.what << file;
            ends.push_back(file.find("\r\n", at));
        }
        for (size_t cut = 0; cut <= file.size(); ++cut) {
            KConfig store;
            int pos = 0;
            ReadEntryText(*store.layers[3].tree->root, file.data(), static_cast<int>(cut), pos);
            std::string shown;
            for (size_t i = 0; i < lines.size() && cut > ends[i]; ++i)
                shown += (i ? "\r\n" : "") + lines[i];
            KMemoryTextBox restored;
            RestorePadState(restored, window, store);
            ASSERT_EQ(restored.text, shown) << layout.what << ", cut after " << cut << " bytes:\n"
                                            << file.substr(0, cut);
        }
    }
}

// Where the platform does not say whether a compositor tiles the window (Wayland), the sizes
// the window gets tell it: sessions as sway makes them, and as a floating compositor does.
// The window asked for 400 x 300 each time.
TEST(TilingGuess, SizesACompositorChoseAreNotTheUsers) {
    struct Step {
        KWindowSize size;
        bool justPlaced;
        bool users;
    };
    struct Session {
        const char* what;
        std::vector<Step> steps;
    } sessions[] = {
        {"tiled, then floated at a size of the user's in one go (sway: floating enable, "
         "resize set 700 500)",
         {{{400, 300}, true, true}, {{1276, 773}, true, false}, {{696, 473}, false, true}}},
        {"tiled, floated, resized, tiled again, floated again",
         {{{400, 300}, true, true},
          {{1276, 773}, true, false},
          {{400, 300}, false, true},
          {{696, 473}, false, true},
          {{1276, 773}, false, false},
          {{400, 300}, false, true}}},
        {"tiled, and the tiles change as windows come and go",
         {{{1276, 773}, true, false},
          {{636, 773}, false, false},
          {{636, 384}, false, false},
          {{636, 773}, false, false},
          {{1276, 773}, false, false}}},
        {"floating: every size is the user's",
         {{{400, 300}, true, true},
          {{900, 640}, false, true},
          {{900, 200}, false, true},
          {{500, 200}, false, true}}},
        {"a size of a tile seen before is a tile again",
         {{{1276, 773}, true, false},
          {{636, 773}, false, false},
          {{400, 300}, false, true},
          {{636, 773}, false, false}}},
    };
    for (const Session& session : sessions) {
        KTilingGuess guess;
        EXPECT_TRUE(guess.UsersSize());
        for (size_t i = 0; i < session.steps.size(); ++i) {
            const Step& step = session.steps[i];
            guess.Note(step.size, {400, 300}, step.justPlaced);
            EXPECT_EQ(guess.UsersSize(), step.users) << session.what << ", step " << i;
        }
    }
}

}  // namespace
