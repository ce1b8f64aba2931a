// Hints: a word on a line that means something else than it looks, after it is evaluated.
//
// The checks, in this order; a line gets the first that applies, and a line that fails (its
// message is what Enter writes) gets none:
//   Grouping  under the usual precedence the line gives another value, or assigns another
//             ("usual grouping gives 975"); only while the pad uses its own precedence;
//   LeftOut   part of the line is not evaluated: members of a group after its first, an
//             operator with nothing to bind, a string left open with the rest of the line
//             ("not evaluated: %");
//   Digits    the number written (six digits; 20 with precise numbers) is half a cent (0.005)
//             or more away from the number itself, whose shortest text the hint gives;
//   Letters   an operator lower-cased a string that had capital letters.
// Everything is worked out on scratch interpreters (pad/help/KScratch.h): the pad is not
// changed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class KInterpreter;
class KResultBlock;

struct KHint {
    enum Kind { None, Grouping, LeftOut, Digits, Letters };
    Kind kind = None;
    std::string text;  // what the hint says, one line; empty for None
};

// "grouping", "left out", "digits", "letters" ("" for None).
const char* HintKindName(KHint::Kind kind);

// The hint for line on the pad whose interpreter is pad, as it is before the line is evaluated;
// above (when given) holds the results above the line, for sum() and avg(). A line that Enter
// does not read (too long for the pad's limit, or holding a NUL byte) gets none.
KHint HintFor(const KInterpreter& pad, std::string_view line, KResultBlock* above = nullptr);

// HintFor for one pad line after line (Enter, Recalculate): its scratch interpreters are made
// once, which is most of what a short line's hint costs. The pad must outlive it, and its
// function table must not change meanwhile.
class KHintMaker {
public:
    explicit KHintMaker(const KInterpreter& pad);
    ~KHintMaker();
    KHint For(std::string_view line, KResultBlock* above);

private:
    struct KScratches;
    const KInterpreter& pad;
    std::unique_ptr<KScratches> scratches;  // made at the first line
};
