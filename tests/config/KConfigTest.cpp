// The layered store: reads through layers 3 to 0, writes to layer 3, the typed operations
// with their defaults and integer text, and the `changed` and `modified` flags they set.
#include "config/KConfig.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/config/TreeDump.h"

namespace {

// A store held in memory, with helpers to put keys straight into one layer.
class KConfigTest : public testing::Test {
protected:
    // Writes into the layer's tree and bypasses KConfig, so `changed` stays clear. Creating a
    // missing node still sets the tree's `modified`, which is why tests call DiscardChanges()
    // after Put() before they check flags.
    void Put(int layer, const char* path, const char* value) {
        config.layers[layer].tree->FindPath(path, true)->value = value;
    }
    // Each layer adds two marks and a space, so expected strings end in a space. "-- -- -- cm "
    // means that only layer 3 had a value stored and its tree altered.
    std::string Flags() {  // changed and modified of layers 0 to 3, as c/m/-
        std::string s;
        for (KConfigLayer& l : config.layers)
            s += std::string(l.changed ? "c" : "-") + (l.tree->modified ? "m" : "-") + " ";
        return s;
    }
    std::string Layer(int i) { return Dump(*config.layers[i].tree->root); }

    // GoogleTest builds a new fixture for each test, so no keys or flags carry over from one test
    // to the next.
    KConfig config;
};

TEST_F(KConfigTest, ReadsTheMostSpecificLayerAndWritesLayer3) {
    Put(0, "Window/X", "7");
    // Clears the flags but keeps the keys: the read that follows still finds 7.
    config.DiscardChanges();
    EXPECT_EQ(config.GetInt("Window/X", 99, -1), 7);
    EXPECT_EQ(Flags(), "-- -- -- -- ");

    config.SetInt("Window/X", 12, -1);
    EXPECT_EQ(Layer(0), "[Root]{[Window]{[X]=[7]}}");
    EXPECT_EQ(Layer(3), "[Root]{[Window]{[X]=[12]}}");
    EXPECT_EQ(Flags(), "-- -- -- cm ");
    EXPECT_EQ(config.GetInt("Window/X", 99, -1), 12);
    EXPECT_EQ(config.GetInt("Window/X", 99, 0), 7);

    Put(1, "Window/X", "5");
    // A given layer is searched alone. Layer 2 lacks the key, so the default 99 comes back
    // although layers 1 and 0 hold 5 and 7.
    EXPECT_EQ(config.GetInt("Window/X", 99, 2), 99);
    EXPECT_EQ(config.GetInt("Window/X", 99, 1), 5);
}

TEST_F(KConfigTest, GetIntOrCreateAddsTheDefaultOnce) {
    EXPECT_EQ(config.GetIntOrCreate("Window/W", 400, -1), 400);
    EXPECT_EQ(Layer(3), "[Root]{[Window]{[W]=[400]}}");
    EXPECT_EQ(Flags(), "-- -- -- cm ");

    config.DiscardChanges();
    // The key now exists with 400, so the new default 123 is neither returned nor stored.
    EXPECT_EQ(config.GetIntOrCreate("Window/W", 123, -1), 400);
    EXPECT_EQ(Flags(), "-- -- -- -- ");

    // A key in a lower layer is found there and not copied up.
    Put(2, "Window/H", "500");
    config.DiscardChanges();
    EXPECT_EQ(config.GetIntOrCreate("Window/H", 300, -1), 500);
    EXPECT_EQ(Layer(3), "[Root]{[Window]{[W]=[400]}}");
    EXPECT_EQ(Flags(), "-- -- -- -- ");

    // With a layer given, only that layer is searched and created in.
    EXPECT_EQ(config.GetIntOrCreate("Window/H", -3, 1), -3);
    EXPECT_EQ(Layer(1), "[Root]{[Window]{[H]=[-3]}}");
    EXPECT_EQ(Flags(), "-- cm -- -- ");
}

TEST_F(KConfigTest, IntegerTextReadsLikeAtoi) {
    // Leading white space is skipped, one sign may stand directly before the digits, and reading
    // stops at the first other character. So "12ab" gives 12, "- 5" gives 0, and 2147483648 is
    // held at INT_MAX.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"", 0},
        {"12ab", 12},
        {" -7", -7},
        {"abc", 0},
        {"+5", 5},
        {"\t\r\n 42", 42},
        {"- 5", 0},
        {"0x1F", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"-99999999999999999999", INT_MIN},  // saturated
    };
    for (const Case& c : cases) {
        Put(3, "K", c.text);
        EXPECT_EQ(config.GetInt("K", 99, -1), c.value) << '"' << c.text << '"';
        // A key that is present counts as found even when its text is empty or no number, so the
        // result is 0 and not the default 99.
        EXPECT_EQ(config.GetIntOrCreate("K", 99, -1), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(config.GetInt("Missing", 99, -1), 99);
    // INT_MIN has no positive counterpart in 32 bits, so its text can't be made by simply negating
    // the value first.
    config.SetInt("Negative", INT_MIN, -1);
    EXPECT_EQ(config.GetString("Negative", nullptr, -1).CStr(), std::string("-2147483648"));
}

TEST_F(KConfigTest, StoringTheSameTextChangesNothing) {
    config.SetString("Text/Line_0", "1+2", -1);
    config.SetInt("Window/X", 100, -1);
    config.DiscardChanges();
    config.SetString("Text/Line_0", "1+2", -1);
    config.SetInt("Window/X", 100, -1);
    EXPECT_EQ(Flags(), "-- -- -- -- ");

    // The node is already there, so emptying its value sets `changed` but leaves the tree's
    // `modified` clear. An empty value is still a value, and the next read doesn't fall back to
    // the default.
    config.SetString("Text/Line_0", "", -1);
    EXPECT_EQ(Flags(), "-- -- -- c- ");
    EXPECT_EQ(config.GetString("Text/Line_0", "default", -1).CStr(), std::string(""));
}

TEST_F(KConfigTest, WritesGoToLayer3EvenWhenALowerLayerHasTheKey) {
    Put(1, "Title", "shared");
    config.SetString("Title", "mine", -1);
    EXPECT_EQ(Layer(1), "[Root]{[Title]=[shared]}");
    EXPECT_EQ(Layer(3), "[Root]{[Title]=[mine]}");
    // Naming layer 0 writes there, yet a read with -1 still gives "mine", because layer 3 is
    // searched first.
    config.SetString("Title", "machine", 0);
    EXPECT_EQ(Layer(0), "[Root]{[Title]=[machine]}");
    EXPECT_EQ(config.GetString("Title", nullptr, -1).CStr(), std::string("mine"));
}

TEST_F(KConfigTest, GetStringGivesTheDefaultForMissingKeys) {
    EXPECT_EQ(config.GetString("Nope", "fallback", -1).CStr(), std::string("fallback"));
    EXPECT_TRUE(config.GetString("Nope", nullptr, -1).IsEmpty());
    Put(2, "Yes", "here");
    EXPECT_EQ(config.GetString("Yes", "fallback", -1).CStr(), std::string("here"));
    // The one mark comes from Put() adding a node to layer 2.
    EXPECT_EQ(Flags(), "-- -- -m -- ");  // reads change nothing
}

TEST_F(KConfigTest, RemoveTakesTheFirstOccurrenceOnly) {
    Put(3, "Text/Line_0", "mine");
    Put(3, "Text/Line_1", "x*2");
    Put(1, "Text/Line_0", "shared");
    config.DiscardChanges();

    // The search goes down from layer 3 and stops at the first layer with the key, so the value in
    // layer 1 shows through afterwards.
    config.Remove("Text/Line_0", -1);
    EXPECT_EQ(Layer(3), "[Root]{[Text]{[Line_1]=[x*2]}}");
    EXPECT_EQ(Flags(), "-- -- -- -m ");  // no `changed`: the tree records the removal
    EXPECT_EQ(config.GetString("Text/Line_0", nullptr, -1).CStr(), std::string("shared"));

    config.Remove("Text", -1);  // the whole subtree, from the first layer that has it
    EXPECT_EQ(Layer(3), "[Root]");
    EXPECT_EQ(Layer(1), "[Root]{[Text]{[Line_0]=[shared]}}");

    config.DiscardChanges();
    // Removing a path that no searched layer has is harmless and marks nothing.
    config.Remove("Text/Line_9", -1);
    config.Remove("Text", 2);
    EXPECT_EQ(Flags(), "-- -- -- -- ");
}

TEST_F(KConfigTest, RemoveFindsTheRightNodeAmongManyAndDuplicates) {
    for (int i = 0; i < 100; ++i)
        config.SetInt(KString::Format("Text/Line_%d", i), i, -1);
    KConfigNode* text = config.layers[3].tree->FindPath("Text", false);
    // Appended behind the 100 numbered lines, so the earlier Line_5 is the first match until it is
    // removed.
    AddNode(*text, "Line_5", "second");
    for (int i = 99; i >= 10; --i)
        config.Remove(KString::Format("Text/Line_%d", i), -1);
    config.Remove("Text/Line_5", -1);
    // Of 101 children, 90 go in the loop and one more is the first Line_5. That leaves Line_0 to
    // Line_4, Line_6 to Line_9 and the second Line_5.
    EXPECT_EQ(text->children.count, 10);
    EXPECT_EQ(config.GetString("Text/Line_5", nullptr, -1).CStr(), std::string("second"));
    EXPECT_EQ(config.GetInt("Text/Line_9", -1, -1), 9);
}

TEST_F(KConfigTest, LookupReportsWhetherTheKeyExisted) {
    // Starts as true so that the check below proves Lookup() writes false when it has to create
    // the key.
    bool found = true;
    KConfigNode* made = config.Lookup("A/B", -1, true, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(config.Lookup("A/B", -1, true, &found), made);
    EXPECT_TRUE(found);
    EXPECT_EQ(config.Lookup("A/C", -1, false, &found), nullptr);
    EXPECT_FALSE(found);
}

TEST_F(KConfigTest, LayerNumbersOutsideTheStoreFindNothing) {
    Put(3, "K", "5");
    config.DiscardChanges();
    // Only -1 means all layers; other numbers outside 0 to 3 match no layer.
    for (int layer : {4, -2, 1000}) {
        EXPECT_EQ(config.GetInt("K", 9, layer), 9);
        EXPECT_EQ(config.GetIntOrCreate("K", 9, layer), 9);
        EXPECT_EQ(config.GetString("K", "d", layer).CStr(), std::string("d"));
        config.SetInt("K", 1, layer);
        config.Remove("K", layer);
        // Even when asked to create, Lookup() gives null here, so a caller passing an unchecked
        // layer must test the result.
        EXPECT_EQ(config.Lookup("K", layer, true), nullptr);
    }
    EXPECT_EQ(Flags(), "-- -- -- -- ");
    EXPECT_EQ(config.GetInt("K", 9, -1), 5);
}

}  // namespace
