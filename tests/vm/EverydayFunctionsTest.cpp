// round, len and the constants pi and e: each line run with single-precision numbers and with
// precise ones -> what it leaves, numbers as Enter writes them.
#include <gtest/gtest.h>

#include <string>

#include "tests/vm/LineResult.h"
#include "vm/KInterpreter.h"

namespace {

struct Row {
    const char* line;
    const char* single;   // without precise numbers
    const char* precise;  // with them; null: as single
};

// Runs each row on a fresh interpreter in both modes (a row may set a variable for the next
// line of the same row: lines are separated by "; ").
void Check(std::initializer_list<Row> rows, bool usualPrecedence = false) {
    for (const Row& r : rows) {
        for (const bool precise : {false, true}) {
            KInterpreter in;
            in.RegisterBuiltins();
            in.preciseNumbers = precise;
            in.usualPrecedence = usualPrecedence;
            std::string lines = r.line, last;
            for (size_t start = 0; start <= lines.size();) {
                size_t end = lines.find("; ", start);
                if (end == std::string::npos) end = lines.size();
                last = WrittenLineResult(in, lines.substr(start, end - start).c_str());
                start = end + 2;
            }
            EXPECT_EQ(last, precise && r.precise ? r.precise : r.single)
                << r.line << (precise ? " (precise)" : "");
        }
    }
}

TEST(EverydayFunctions, RoundGoesHalfAwayFromZero) {
    Check({
        {"round(2.5)", "3", nullptr},
        {"round(-2.5)", "-3", nullptr},
        {"round(0.5)", "1", nullptr},
        {"round(-0.4)", "0", nullptr},  // never -0
        {"round(1.4999)", "1", nullptr},
        {"round(87.40 / 3, 2)", "29.13", nullptr},
        {"round(1234.5678, 2)", "1234.57", "1234.57"},
        {"round(1234.5678, 3)", "1234.57", "1234.568"},
        {"round(0.125, 2)", "0.13", nullptr},  // 0.125 is exact in both: a tie, away from zero
        // The float nearest 2.675 lies below it; the decimal 2.675 is the tie itself.
        {"round(2.675, 2)", "2.67", "2.68"},
        {"round(1.005, 2)", "1", "1.01"},
        {"round(5, 2)", "5", nullptr},
        {"round(1e30, 2)", "1e+30", "1e+30"},
        {"round(123456789012345678901234567890.5)", "1.23457e+29", "1.234567890123456789e+29"},
        {"round(2^100, 2)", "1.26765e+30", "1.2676506002282294015e+30"},
        {"round(0.004, 2)", "0", nullptr},
        {"round(-0.004, 2)", "0", nullptr},
        {"round(1 / 10^30, 2)", "0", nullptr},
        {"round(1 / 0)", "inf", nullptr},
        {"round(1 / 0, 2)", "inf", nullptr},
        {"round(0 / 0)", "-nan", nullptr},
        {"round(2.5, 0 / 0)", "-nan", nullptr},
        {"round(2.5, 1 / 0)", "2.5", nullptr},  // every digit stays
        {"round(2.5, 0 - 1 / 0)", "0", nullptr},
        {"round(2.25, 1.9)", "2.3", nullptr},  // decimals truncated toward zero
        {"round(1e6000 / 3, 2)", "inf", "3.3333333333333333333e+5999"},
    });
}

// A negative count rounds to tens, hundreds, ...: written (-2), or -2 after the comma under
// usual precedence; in the pad's own grouping , -2 subtracts (round(1234 - 2)).
TEST(EverydayFunctions, RoundToTensAndHundreds) {
    Check({
        {"round(1234, (-2))", "1200", nullptr},
        {"round(1250, (-2))", "1300", nullptr},
        {"round(-1250, (-2))", "-1300", nullptr},
        {"round(49, (-2))", "0", nullptr},
        {"round(1234, (-10))", "0", nullptr},
        {"round(1234, -2)", "1232", nullptr},
    });
    Check({{"round(1234, -2)", "1200", nullptr}, {"round(-1250, -2)", "-1300", nullptr}}, true);
}

TEST(EverydayFunctions, RoundTakesNumbersOnly) {
    Check({
        {"round('2.5')", "error: Invalid argument type at Op 1/2", nullptr},
        {"round(2.5, 'a')", "error: Invalid argument type at Op 2/3", nullptr},
        {"round()", "error: Too few arguments for round at Op 0/1", nullptr},
        // One argument inside another call: the value under it is not its count of decimals.
        {"max(0.5, round(2.5))", "3", nullptr},
        {"x = 2.5; round(x) + round(x, 1)", "5.5", nullptr},
    });
}

TEST(EverydayFunctions, LenCountsCharacters) {
    Check({
        {"len('Ada Lovelace')", "12", nullptr},
        {"len('')", "0", nullptr},
        {"len('\xc3\xa4\xc3\xb6\xe2\x82\xac\xf0\x9f\x98\x80')", "4", nullptr},  // äö€😀
        {"len('a\xff"
         "b')",
         "3", nullptr},  // a byte that starts no character counts
        {"len('\xe2\x82"
         "')",
         "2", nullptr},  // so do the bytes of a cut one
        {"len(12.5)", "4", nullptr},
        {"len(1 / 3)", "8", "22"},  // 0.333333 and 0.33333333333333333333
        {"len(2^64)", "11", "20"},  // 1.84467e+19 and 18446744073709551616
        {"len('ab' * 1000)", "2000", nullptr},
    });
}

TEST(EverydayFunctions, PiAndEUntilAVariableTakesTheName) {
    Check({
        {"pi", "3.14159", "3.1415926535897932385"},
        {"e", "2.71828", "2.7182818284590452354"},
        {"sin(30 * pi / 180)", "0.5", "0.5"},
        {"log(e)", "1", nullptr},
        {"pi == 3.141592653589793238462643383279503", "1", "1"},
        {"pi = 3; pi * 2", "6", nullptr},
        {"e = 'x'; e", "'x'", nullptr},
        {"x = pi + 1; x", "4.14159", "4.1415926535897932385"},
        // Not variables: a message's list of them leaves them out.
        {"pi * nope", "error: Unknown variable nope.0 vars: at Op 0/3", nullptr},
        {"PI", "error: Unknown variable PI.0 vars: at Op 0/1", nullptr},
    });
}

}  // namespace
