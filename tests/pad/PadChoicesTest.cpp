// The pad's on/off choices in its settings: what a start reads, what a choice stores.
#include "pad/state/PadChoices.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/KConfig.h"
#include "vm/KInterpreter.h"

namespace {

// Each choice's stored values and what they mean: those off without their key are on only for
// a value read as 1, those on without it are off only for 0.
TEST(PadChoices, StoredValuesAndWhatTheyMean) {
    struct Case {
        const char* stored;  // null: no key
        bool offByDefault, onByDefault;
    } cases[] = {
        {nullptr, false, true}, {"1", true, true},    {"0", false, false},
        {"2", false, true},     {"yes", false, true}, {"", false, true},
        {"-1", false, true},    {" 1", true, true},   {"00", false, true},
    };
    for (const KChoiceRow& row : ChoiceRows()) {
        for (const Case& c : cases) {
            KConfig config;
            if (c.stored) config.SetString(row.key, c.stored, -1);
            EXPECT_EQ(StoredChoice(config, row.choice),
                      row.byDefault ? c.onByDefault : c.offByDefault)
                << row.key << " " << (c.stored ? c.stored : "none");
        }
    }
}

TEST(PadChoices, TheTableHasItsRowsInOrder) {
    struct Expected {
        KChoice choice;
        const char* key;
        bool byDefault;
    } expected[] = {
        {KChoice::UsualPrecedence, "Language/UsualPrecedence", false},
        {KChoice::PreciseNumbers, "Language/PreciseNumbers", false},
        {KChoice::ResultPreview, "View/ResultPreview", true},
        {KChoice::Hints, "View/Hints", true},
    };
    ASSERT_EQ(ChoiceRows().size(), std::size(expected));
    std::set<std::string> names;
    for (const Expected& e : expected) {
        const KChoiceRow& row = RowOf(e.choice);
        EXPECT_EQ(row.choice, e.choice);
        EXPECT_STREQ(row.key, e.key);
        EXPECT_EQ(row.byDefault, e.byDefault) << e.key;
        EXPECT_TRUE(names.insert(row.objectName).second) << row.objectName;
    }
}

// A choice is stored, comes back, and leaves the others alone; the language's two switch the
// interpreter.
TEST(PadChoices, AChoiceIsStoredAndComesBack) {
    for (const KChoiceRow& row : ChoiceRows()) {
        KConfig config;
        StoreChoice(config, row.choice, !row.byDefault);
        EXPECT_STREQ(config.GetString(row.key, "", -1).CStr(), row.byDefault ? "0" : "1");
        EXPECT_EQ(StoredChoice(config, row.choice), !row.byDefault);
        for (const KChoiceRow& other : ChoiceRows()) {
            if (other.choice == row.choice) continue;
            EXPECT_EQ(StoredChoice(config, other.choice), other.byDefault) << other.key;
        }
        StoreChoice(config, row.choice, row.byDefault);
        EXPECT_EQ(StoredChoice(config, row.choice), row.byDefault);
    }
    KInterpreter pad;
    ApplyChoice(pad, KChoice::UsualPrecedence, true);
    ApplyChoice(pad, KChoice::Hints, false);
    EXPECT_TRUE(pad.usualPrecedence);
    EXPECT_FALSE(pad.preciseNumbers);
    ApplyChoice(pad, KChoice::PreciseNumbers, true);
    ApplyChoice(pad, KChoice::UsualPrecedence, false);
    EXPECT_FALSE(pad.usualPrecedence);
    EXPECT_TRUE(pad.preciseNumbers);
}

}  // namespace
