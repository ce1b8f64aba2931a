// The results sum() and avg() read: those written in the block of lines above the line being
// evaluated, which runs up from the line above to the nearest blank line (or the top).
//
// KResultBlock is what the pad hands its interpreter (KInterpreter::host) while it evaluates a
// line: it gives the block's numbers added up once (KResultTotal), so that a pad with a sum()
// under every few lines costs time in proportion to its length, not its square. KBoxBlock reads
// the block from a text box when first asked after it was placed; KBlockTracker keeps it as
// lines go by, for a pad that does not keep its text (lintrel-eval) or is building a new one
// (Recalculate), and adds only the results that came since it was last asked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pad/KTextBox.h"
#include "vm/KPrecise.h"

// The numbers of result lines added up exactly: in double precision for single-precision
// numbers (rounded to single once, by the caller), in the precise arithmetic for precise ones.
// A result line counts when all of it is a number as Enter writes numbers (a sign, digits with
// an optional point and exponent; inf, nan); a string result does not.
class KResultTotal {
public:
    explicit KResultTotal(bool precise = false);
    // Adds the number text holds; false, and nothing added, when it holds none.
    bool Add(std::string_view text);

    bool precise;
    int count = 0;     // the numbers added
    double sum = 0;    // their sum, without precise numbers
    KDecimal decimal;  // their sum, with precise numbers
};

class KResultBlock {
public:
    virtual ~KResultBlock() = default;
    // The numbers of the block's result lines (error lines are not results) added up, in the
    // precise arithmetic when precise; valid until the block changes or is asked again.
    virtual const KResultTotal& Total(bool precise) = 0;
};

// The block above a line of a box.
class KBoxBlock : public KResultBlock {
public:
    explicit KBoxBlock(KTextBox& box) : box(box) {}
    // The block above line `line`, read from the box when first asked: it is read once however
    // often a line asks while the box does not change.
    void Above(int line);
    const KResultTotal& Total(bool precise) override;

private:
    KTextBox& box;
    int line = 0;
    bool read = false;  // total holds the block above line
    KResultTotal total;
};

// The block as the lines that end it go by: every line is told, in order.
class KBlockTracker : public KResultBlock {
public:
    const KResultTotal& Total(bool precise) override;
    // A line of the pad passed: a blank one ends the block, a result joins it.
    void Line(std::string_view text, KLineKind kind);

private:
    // The results one after another, and where each ends: lintrel-eval tells every line of
    // its input, and most are never summed.
    std::string texts;
    std::vector<size_t> ends;
    size_t added = 0;  // the results in total so far
    KResultTotal total;
};

// Whether a line holds nothing but blanks, as a line that ends a block does.
bool IsBlankLine(std::string_view text);
