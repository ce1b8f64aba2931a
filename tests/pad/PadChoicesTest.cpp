// The pad's precedence choice in its settings: what a start reads, what a choice stores.
#include "pad/state/PadChoices.h"

#include <gtest/gtest.h>

#include "config/KConfig.h"
#include "vm/KInterpreter.h"

namespace {

TEST(PadChoices, StoredValuesAndWhatTheyMean) {
    struct Case {
        // Only text that reads as the number 1 turns the choice on: "2" and "-1" are nonzero and
        // still give false.
        const char* stored;  // null: no key
        bool usual;
    } cases[] = {
        {nullptr, false}, {"1", true}, {"0", false},  {"2", false},
        {"yes", false},   {"", false}, {"-1", false}, {" 1", true},  // read as atoi reads it
    };
    for (const Case& c : cases) {
        KConfig config;
        if (c.stored) config.SetString("Language/UsualPrecedence", c.stored, -1);
        KInterpreter interpreter;
        // Starts from the opposite of the expected value, so a restore that returns the right
        // answer without setting the field fails below; with no key, true must become false.
        interpreter.usualPrecedence = !c.usual;
        EXPECT_EQ(RestoreLanguageChoice(interpreter, config), c.usual)
            << (c.stored ? c.stored : "none");
        EXPECT_EQ(interpreter.usualPrecedence, c.usual);
    }
}

TEST(PadChoices, AChoiceIsStoredAndComesBack) {
    KConfig config;
    KInterpreter pad;
    ChooseUsualPrecedence(pad, config, true);
    EXPECT_TRUE(pad.usualPrecedence);
    EXPECT_STREQ(config.GetString("Language/UsualPrecedence", "", -1).CStr(), "1");
    // Shares only config with pad, so the true it restores comes from the store.
    KInterpreter next;
    EXPECT_TRUE(RestoreLanguageChoice(next, config));
    ChooseUsualPrecedence(pad, config, false);
    EXPECT_FALSE(pad.usualPrecedence);
    // next still holds true from the restore above, so this one must overwrite it.
    EXPECT_FALSE(RestoreLanguageChoice(next, config));
}

}  // namespace
