// The results sum() and avg() read: those written in the block of lines above the line being
// evaluated, which runs up from the line above to the nearest blank line (or the top).
//
// KResultBlock is what the pad hands its interpreter (KInterpreter::host) while it evaluates a
// line. KBoxBlock reads the block from a text box, at the time of the call; KBlockTracker keeps
// it as lines go by, for a pad that does not keep its text (lintrel-eval) or is building a new
// one (Recalculate).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pad/KTextBox.h"

class KResultBlock {
public:
    virtual ~KResultBlock() = default;
    // The texts of the result lines of the block, top first (error lines are not results).
    virtual std::vector<std::string> Results() = 0;
};

// The block above line `line` of a box.
class KBoxBlock : public KResultBlock {
public:
    explicit KBoxBlock(KTextBox& box) : box(box) {}
    std::vector<std::string> Results() override;
    int line = 0;

private:
    KTextBox& box;
};

// The block as the lines that end it go by: every line is told, in order.
class KBlockTracker : public KResultBlock {
public:
    std::vector<std::string> Results() override;
    // A line of the pad passed: a blank one ends the block, a result joins it.
    void Line(std::string_view text, KLineKind kind);

private:
    // The results one after another, and where each ends: lintrel-eval tells every line of
    // its input, and most are never summed.
    std::string texts;
    std::vector<size_t> ends;
};

// Whether a line holds nothing but blanks, as a line that ends a block does.
bool IsBlankLine(std::string_view text);
