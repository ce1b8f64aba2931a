// How the pad reads a line and what Enter would write for it, without changing anything: the
// explanation (F2) and the result preview.
//
// ExplainLine works on a scratch copy of the pad's interpreter (its functions, variables and
// switches), so assignments and "#" change nothing for real. The line is read as Enter reads
// it: the whole line, trimmed. ExplanationText lays an explanation out as plain text,
// one "key: value" line each, the same for lintrel-eval --explain and the pad's popup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pad/help/Hints.h"

class KInterpreter;
class KResultBlock;

// The longest line, in bytes once trimmed, that the window explains (F2) or previews on its own
// thread: a line of short tokens takes about half a microsecond a byte to evaluate, and an
// explanation reads it four times, so a longer one would hold the window for more than a few
// milliseconds. Enter evaluates it all the same.
constexpr size_t kWindowExplainLimit = 4096;

struct KExplanation {
    // TooLong: the line is longer than the explanation was asked to take (nothing was read).
    enum Outcome { Result, Message, Nothing, TooLong };

    std::string line;     // the line as it is evaluated (trimmed)
    std::string tree;     // the parse tree: calls as name(args), groups as group(...)
    std::string program;  // the op codes: "num 2; num 2; call mul; ..."
    Outcome outcome = Nothing;
    std::string text;  // the result or the message, as Enter writes it
    bool usualPrecedence = false;
    bool preciseNumbers = false;
    std::string otherTree;  // the tree under the other precedence; empty when the same
    KHint hint;             // what the line means when it is not what it looks (pad/help/Hints.h)
};

// The explanation of line for the pad whose interpreter is pad; above (when given) holds the
// results above the line, for sum() and avg(), which see none without it. A trimmed line longer
// than longest is not read: its explanation is TooLong, with the line cut to about longest bytes.
// A line that Enter does not read (longer than the interpreter's line limit, or holding a NUL
// byte) has no trees, only the message Enter writes.
KExplanation ExplainLine(const KInterpreter& pad, std::string_view line,
                         KResultBlock* above = nullptr, size_t longest = SIZE_MAX);

// The explanation of a line longer than longest bytes, which is not read: the line cut from
// start (the line's beginning, at least longest bytes of it), and TooLong.
KExplanation TooLongToExplain(const KInterpreter& pad, std::string_view start, size_t longest);

// The result Enter would write for line, found as ExplainLine finds it (on a scratch copy,
// changing nothing), without the trees; false, and result left alone, when Enter would write a
// message or nothing, or when the trimmed line is longer than kWindowExplainLimit. hint, when
// given, is set to the line's hint (None without a result).
bool PreviewLine(const KInterpreter& pad, std::string_view line, KResultBlock* above,
                 std::string& result, KHint* hint = nullptr);

// The lines, in this order (program only when asked for, "usual:"/"lintrel:" only when the
// other precedence reads the line differently, "precedence:" only under usual precedence,
// "numbers:" only with precise numbers):
//   line:       8/2*2
//   precedence: usual
//   numbers:    precise
//   tree:       div(8, mul(2, 2))
//   program:    num 2; num 2; call mul; num 8; call div
//   result:     2              (or  error: the message,  or  nothing: no result,
//                               or  too long: how long the line is)
//   hint:       usual grouping gives 8   (only when the line has a hint)
//   usual:      mul(div(8, 2), 2)
// Every line ends with a line feed; a value's own line breaks are written as \n.
std::string ExplanationText(const KExplanation& explanation, bool withProgram);
