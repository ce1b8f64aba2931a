// The language reference: every built-in and host function, the operators and their levels,
// and the rules for numbers, strings, variables, "#", comments and commas.
//
// One source: the function entries come from the tables that register the functions
// (vm/RegisterBuiltins.cpp, pad/PadFunctions.cpp), the levels from lang/Operators.h. The data
// form is for a window that shows and filters entries; ReferenceText is the plain-text form
// (lintrel-eval --reference): headings in capitals on lines of their own, each entry a title
// line followed by lines indented by four blanks, examples as "example  =>  result", a blank
// line between entries, no tabs, no line longer than 78 columns.
#pragma once

#include <string>
#include <vector>

struct KReferenceEntry {
    std::string section;      // the heading it stands under: "FUNCTIONS", "OPERATORS", ...
    std::string name;         // what a user looks for: "sqrt", "+", "strings"
    std::string title;        // the entry's first line: "sqrt(x)", "a + b", "Strings"
    std::string description;  // one paragraph, unwrapped
    std::string example;      // lines typed on a fresh pad, separated by line feeds; may be empty
    std::string result;       // what Enter writes under the example's last line
    bool resultIsError = false;  // the example's last line fails: result is its message
};

// What Enter writes under the last of the example's lines (separated by line feeds), typed on
// a fresh pad with Enter after each; "(nothing)" when it writes nothing. error: the line failed.
struct KExampleOutcome {
    std::string written;
    bool error = false;
};
KExampleOutcome RunExample(const std::string& example, bool usualPrecedence,
                           bool preciseNumbers = false);

// The entries in the order of the plain text. With usualPrecedence, the operator entries
// describe usual precedence and their results are those it gives. Whether a result is an error
// is learnt by running the example (RunExample). With preciseNumbers, the numbers entry
// describes precise numbers, and every result is what the example gives with them.
std::vector<KReferenceEntry> ReferenceEntries(bool usualPrecedence, bool preciseNumbers = false);

// The plain-text reference.
std::string ReferenceText(bool usualPrecedence, bool preciseNumbers = false);

// Whether the entry holds every blank-separated word of filter (in its name, title,
// description or example, or as its section), letters compared without regard to case. An
// empty filter matches every entry.
bool ReferenceMatches(const KReferenceEntry& entry, const std::string& filter);
