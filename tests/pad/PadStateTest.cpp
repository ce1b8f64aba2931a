// The pad's state in the settings store: what a close stores, what an opening restores.
#include "pad/PadState.h"

#include <gtest/gtest.h>

#include <string>

#include "config/KConfig.h"
#include "pad/KMemoryTextBox.h"

namespace {

class PadState : public ::testing::Test {
protected:
    std::string Get(const char* path) { return config.GetString(path, "<missing>", -1).CStr(); }

    KConfig config;  // four layers in memory
    KMemoryTextBox box;
    KMemoryPadWindow window;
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
        KMemoryPadWindow frame;
        frame.rect = {10, 20, 640, 480};
        SavePadState(saved, frame, store);
        EXPECT_STREQ(store.GetString("Text/Lines", "", -1).CStr(), c.lines);

        KMemoryTextBox restored;
        KMemoryPadWindow placed;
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

TEST_F(PadState, StoreWindowRect) {
    StoreWindowRect({-10, 5, 300, 200}, config);
    EXPECT_EQ(Get("Window/X"), "-10");
    EXPECT_EQ(Get("Window/Y"), "5");
    EXPECT_EQ(Get("Window/W"), "300");
    EXPECT_EQ(Get("Window/H"), "200");
}

}  // namespace
