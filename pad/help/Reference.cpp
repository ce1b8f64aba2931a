// The language reference: the rules, the operators and the function tables, as entries and as
// plain text.
#include "pad/help/Reference.h"

#include <cstring>
#include <iterator>

#include "core/KNameIndex.h"
#include "lang/Operators.h"
#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "vm/Builtins.h"
#include "vm/KInterpreter.h"

namespace {

// A text that reads differently under usual precedence; usual null: the same in both.
struct KDual {
    const char* own;
    const char* usual;
    // The fallback to own lets a row give one text for both modes. own itself must not be null,
    // since the result is turned into a std::string; a rule without an example uses "" there.
    const char* For(bool usualPrecedence) const { return usualPrecedence && usual ? usual : own; }
};

// The rules of the language that no table holds.
struct KRule {
    // Rows of one section must stand next to each other: ReferenceText writes a heading whenever
    // the section differs from that of the entry before.
    const char* section;
    const char* name;
    const char* title;
    KDual description;
    // Lines after the first must be separated by a line feed, and none may end the text:
    // ReferenceText puts the result beside the piece that has no line feed after it.
    const char* example;
    KDual result;
};

// The order here is the order of the entries. ReferenceEntries finds the row named "numbers" by
// that name to swap its description when precise numbers are on, so renaming it would silently
// stop the swap.
const KRule kRules[] = {
    {"LINES",
     "lines",
     "Lines and results",
     {"Type one expression on a line and press Enter: the line is evaluated and what it gives "
      "is written under it. A line that fails writes its message instead, ending in \"at Op "
      "i/n\": the instruction that failed, counted from 0, of n. Only the first expression of "
      "a line counts: in 1 2 the 2 is not evaluated.",
      nullptr},
     "1+2",
     {"3", nullptr}},
    {"LINES",
     "#",
     "# (the last result)",
     {"The variable # holds what the last line evaluated gave: its result, its message as a "
      "string, or 0 when it gave nothing. A blank line (blanks, tabs or 0xA0 bytes only) is "
      "not evaluated and leaves # as it was. # is a variable like any other.",
      nullptr},
     "6 * 7\n# + 1",
     {"43", nullptr}},
    {"LINES",
     "long lines",
     "Lines too long, and NUL bytes",
     {"A line of more than 1 MiB (1048576 bytes, not counting blanks at either end) is not "
      "evaluated: Enter writes the message Line too long. Nor is a line that holds a NUL byte, "
      "which the language cannot read past: it writes NUL byte in line. # holds the message, "
      "as after any line that fails.",
      nullptr},
     "",
     {"", nullptr}},
    {"NUMBERS",
     "numbers",
     "Numbers",
     {"Numbers are single precision floats (about seven digits) and are written as the C "
      "format %g writes them: 1000000 as 1e+06, 1/3 as 0.333333, 16777217 as 1.67772e+07.",
      nullptr},
     "0.1 + 0.2",
     {"0.3", nullptr}},
    {"NUMBERS",
     "exponent",
     "Exponents: 1e3, 1e-3",
     {"1e3 is 1000, but in 1e-3 the minus is an operator: it reads as 1e minus 3, which is -2. "
      "Write 0.001 or 1/1000.",
      "1e3 is 1000, and under usual precedence a signed exponent is part of the number: 1e-3 "
      "is 0.001."},
     "1e-3",
     {"-2", "0.001"}},
    {"STRINGS",
     "strings",
     "'text' and \"text\"",
     {"Strings are written in single or double quotes, and nothing in them is decoded: a "
      "backslash stays in the string. A quote right after one backslash is part of the "
      "string ('it\\'s' is it\\'s); after two backslashes it ends it ('a\\\\'b' is a\\\\); "
      "in double quotes any odd run of backslashes keeps it. A string still open at the end "
      "of the line is dropped with the rest of the line: 'C:\\dir\\' gives nothing. + joins "
      "strings, a string * a number repeats it; strings made this way are at most 1 MiB "
      "long.",
      nullptr},
     "'ab' * 3",
     {"ababab", nullptr}},
    {"STRINGS",
     "case",
     "Strings and case",
     {"Operators and two-argument functions lower-case their strings first: 'B' == 'b' is 1, "
      "'AB' + 'c' is abc, and a string stored by = is stored in lower case.",
      nullptr},
     "'AB' + 'c'",
     {"abc", nullptr}},
    {"VARIABLES",
     "variables",
     "name = value",
     {"Sets a variable; a line that only assigns writes nothing. Names begin with a letter, # "
      "or _. A name is looked up exactly, but = lower-cases it: X = 1 sets x, and a later X is "
      "unknown. a = b = 3 reads as (a = b) = 3 and sets a variable named assign to 3.",
      "Sets a variable; a line that only assigns writes nothing. Names begin with a letter, # "
      "or _. A name is looked up exactly, but = lower-cases it: X = 1 sets x, and a later X is "
      "unknown. Assignments group right to left, but give no value, so a = b = 3 fails with "
      "Too few arguments for assign."},
     "X = 1\nx",
     {"1", nullptr}},
    {"COMMENTS AND COMMAS",
     "comments",
     "// and /* */",
     {"// starts a comment that runs to the end of the line; /* starts one that ends at */.",
      nullptr},
     "2 * 3 // six",
     {"6", nullptr}},
    {"COMMENTS AND COMMAS",
     "commas",
     "Commas",
     {"Commas, semicolons, braces and brackets take no part in the language: f(1, 2) is f(1 2). "
      "So in max(1, -2) the minus subtracts: it is max(1 - 2), and the call fails with Too few "
      "arguments for max. Write max(1, (-2)).",
      "Commas, semicolons, braces and brackets separate nothing: f(1, 2) is f(1 2). Under "
      "usual precedence a minus right after a comma is a sign, so max(1, -2) is 1; a plus is "
      "not: max(1, +2) adds, and fails with Too few arguments for max."},
     "max(1, -2)",
     {"Too few arguments for max at Op 3/4", "1"}},
};

// The numbers entry while precise numbers are on; the examples then show what they give.
const char kPreciseNumbersText[] =
    "Precise numbers are on: numbers are IEEE 754 decimal128 values of 34 significant digits, "
    "so 0.1 is one tenth and 0.1 * 0.1 == 0.01 is 1. +, -, *, / and sqrt are rounded to 34 "
    "digits, half to even (exact when the result fits), % is always exact, ^ with a whole "
    "exponent is exact while the result fits in 34 digits, and the other functions are rounded "
    "to 34. Results are written as the C format %.20g writes them: up to 20 digits, 1/3 as "
    "0.33333333333333333333, 2^64 as 18446744073709551616. A result beyond "
    "9.999999999999999999999999999999999e+6144 is inf (or -inf); one nearer 0 than 1e-6176 is "
    "rounded to 0 or to 1e-6176.";

// What the reference says of each operator, by the operator as written.
struct KOperatorText {
    // Must be spelled as in the row of the operator table at the same index; the build fails
    // otherwise.
    const char* op;
    const char* description;
    const char* example;
    // Shown as it stands while precise numbers are off; with them on, ReferenceEntries puts what
    // the example really gives in its place.
    KDual result;
};

// Row i describes row i of kBinaryOperators, so the two tables are edited together. Two results
// are given where grouping matters: 8/2*2 is 8/(2*2) = 2 under the pad's own levels, where * is
// tighter than /, and (8/2)*2 = 8 under usual precedence.
constexpr KOperatorText kOperatorTexts[] = {
    {"^", "a raised to the power b.", "2^3^2", {"64", "512"}},
    {"*",
     "Multiplies numbers; a string * a number repeats the string.",
     "'ab' * 2",
     {"abab", nullptr}},
    {"/", "Divides; by zero it gives inf, -inf or nan, no error.", "8/2*2", {"2", "8"}},
    {"%", "The remainder of a divided by b, with the sign of a.", "-7 % 3", {"-1", nullptr}},
    {"+", "Adds numbers, joins strings.", "'ab' + 'cd'", {"abcd", nullptr}},
    {"-", "Subtracts.", "1-2+3", {"-4", "2"}},
    {"&",
     "Read as an operator, but the machine has no function binand: the line fails.",
     "3 & 1",
     {"Function binand not implemented at Op 2/3", nullptr}},
    {"|",
     "Read as an operator, but the machine has no function binor: the line fails.",
     "3 | 1",
     {"Function binor not implemented at Op 2/3", nullptr}},
    {"&&",
     "1 when both sides are non-zero, else 0; both sides are always evaluated.",
     "1 < 2 && 5 < 4",
     {"1", "0"}},
    {"||", "1 when either side is non-zero, else 0.", "0 || 2", {"1", nullptr}},
    {"==",
     "1 when both sides are equal, else 0; strings compare without regard to case.",
     "'B' == 'b'",
     {"1", nullptr}},
    {"!=", "1 when the sides differ, else 0.", "1 != 2", {"1", nullptr}},
    {"<",
     "1 when a is less than b; strings compare byte by byte, in lower case.",
     "'a' < 'B'",
     {"1", nullptr}},
    {">", "1 when a is greater than b.", "5 > 3", {"1", nullptr}},
    {"<=",
     "1 when a is at most b. The two characters may stand apart: a < = b is a <= b.",
     "3 <= 3",
     {"1", nullptr}},
    {">=", "1 when a is at least b.", "2 >= 3", {"0", nullptr}},
    {"=",
     "Sets the variable named on the left to the value on the right; no result.",
     "x = 5\nx",
     {"5", nullptr}},
    {"+=",
     "Adds to a number variable, appends to a string variable.",
     "x = 5\nx += 1\nx",
     {"6", nullptr}},
    {"-=", "Subtracts from a number variable.", "x = 5\nx -= 2\nx", {"3", nullptr}},
    {"*=",
     "Multiplies a number variable, repeats a string variable.",
     "x = 5\nx *= 2\nx",
     {"10", nullptr}},
    {"/=", "Divides a number variable.", "x = 5\nx /= 2\nx", {"2.5", nullptr}},
    {"^=",
     "Read as an operator, but the machine has no function assignpow: the line fails.",
     "x = 2\nx ^= 2",
     {"Function assignpow not implemented at Op 2/3", nullptr}},
    {"%=",
     "Read as an operator, but the machine has no function assignmod: the line fails.",
     "x = 2\nx %= 2",
     {"Function assignmod not implemented at Op 2/3", nullptr}},
};
// The row check below stops at kBinaryLevels, so a surplus text at the end would pass it unseen;
// this one catches it.
static_assert(std::size(kOperatorTexts) == kBinaryLevels, "a text for every binary operator");

// Row p describes row p of kPrefixOperators. The results leave the usual form null because a
// prefix operator binds tightest in both modes: -2^2 is (-2)^2 = 4 either way.
constexpr KOperatorText kPrefixTexts[] = {
    {"-",
     "The number with its sign inverted; binds only the one thing after it: -2^2 is 4.",
     "-2^2",
     {"4", nullptr}},
    {"!", "1 when the number is 0, else 0.", "!0", {"1", nullptr}},
    {"~",
     "Read as an operator, but the machine has no function inv: the line fails.",
     "~1",
     {"Function inv not implemented at Op 1/2", nullptr}},
};
static_assert(std::size(kPrefixTexts) == std::size(kPrefixOperators));

// Each text stands at its operator's row: the operator it names is the row's.
constexpr bool TextsFollowTheOperators() {
    // The spelling is compared, not the pointers, and with SameName because std::strcmp cannot be
    // used in a constant expression.
    for (int i = 0; i < kBinaryLevels; ++i)
        if (!SameName(kOperatorTexts[i].op, kBinaryOperators[i].op)) return false;
    for (size_t p = 0; p < std::size(kPrefixOperators); ++p)
        if (!SameName(kPrefixTexts[p].op, kPrefixOperators[p].op)) return false;
    return true;
}
// A row added, removed or moved in only one of the tables stops the build here, instead of pairing
// an operator with another one's text at run time.
static_assert(TextsFollowTheOperators());

// The operators of a set of table rows, in table order, separated by blanks.
std::string OperatorList(uint32_t rows) {
    // Bit i of rows stands for row i of kBinaryOperators: rows = 3 gives "^ *", the first two
    // rows. An empty set gives an empty string.
    std::string out;
    for (int i = 0; i < kBinaryLevels; ++i) {
        // The shift needs kBinaryLevels to stay below 32, the width of the mask; there are 23 rows
        // now.
        if (!(rows & (1u << i))) continue;
        if (!out.empty()) out += ' ';
        out += kBinaryOperators[i].op;
    }
    return out;
}

// The operators are listed from the tables in both modes, so their order follows a change there,
// but the worked examples in the prose are fixed text and have to be changed by hand.
std::string LevelsDescription(bool usualPrecedence) {
    if (!usualPrecedence) {
        // The mask (1u << 23) - 1 has the low 23 bits set, which selects every row. Table order is
        // also binding order here, because each row is its own level.
        return "Every binary operator is a level of its own, tightest first: " +
               OperatorList((1u << kBinaryLevels) - 1) +
               ". Each groups left to right within itself. So * binds tighter than /, + tighter "
               "than -, and && tighter than <: 8/2*2 is 8/(2*2), 1-2+3 is 1-(2+3), 2^3^2 is "
               "(2^3)^2, and 1 < 2 && 5 < 4 is 1 < (2 && 5) < 4. The prefix operators - ! ~ "
               "bind tighter still. Write parentheses when in doubt, or turn on usual "
               "precedence.";
    }
    std::string levels;
    // Operators that share a level are separated by blanks and the levels by "; ", so the reader
    // can tell which ones group together.
    for (const KOperatorLevel& level : kUsualLevels) {
        if (!levels.empty()) levels += "; ";
        levels += OperatorList(level.operators);
        if (level.rightToLeft) levels += " (right to left)";
    }
    return "Usual precedence is on: operators group as in C, tightest first: " + levels +
           ". The others group left to right. The prefix operators - ! ~ bind tighter than "
           "all of them.";
}

// ReferenceEntries asks this twice over the same built-ins, once to leave these functions out and
// once to list them alone, so each built-in lands in exactly one of the two sections.
bool IsOperatorFunction(const char* name) {
    for (const KBinaryOperator& b : kBinaryOperators)
        if (std::strcmp(b.function, name) == 0) return true;
    for (const KPrefixOperator& p : kPrefixOperators)
        if (std::strcmp(p.function, name) == 0) return true;
    return false;
}

// resultIsError keeps its default of false here; ReferenceEntries sets it after running the
// example. A function has a single result text, used under either precedence.
KReferenceEntry FunctionEntry(const char* section, const KFunctionEntry& f) {
    return {section, f.name, f.call, f.description, f.example, f.result};
}

// Appends text to out as lines of at most width columns, each starting with indent.
void Wrap(std::string& out, const std::string& text, const char* indent, size_t width) {
    // Words are taken greedily: each goes on the current line if it fits. The indent counts
    // towards width, so with 4 blanks and 78 columns a line has room for 74 characters of text.
    std::string line = indent;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // True while the line holds nothing but its indent. Without this test a first word too
        // long for the width would push out a line of blanks; as it is, such a word stands
        // unbroken on a line of its own, beyond the width.
        const bool fresh = line.size() == std::strlen(indent);
        // The 1 is the blank before the word: at width 78 a line of 70 takes a word of 7 (78) but
        // not one of 8 (79).
        if (!fresh && line.size() + 1 + word.size() > width) {
            out += line + '\n';
            line = indent;
        }
        if (line.size() > std::strlen(indent)) line += ' ';
        line += word;
        // Steps over the blank. After the last word this is text.size() + 1, which ends the loop.
        start = end + 1;
    }
    // Writes the last, partly filled line; an empty text writes nothing at all.
    if (line.size() > std::strlen(indent)) out += line + '\n';
}

// Only A to Z change, whatever the locale; bytes of UTF-8 letters outside ASCII pass through, so
// those match only in the same case.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

// Each word of the filter may be found anywhere, even inside a longer word and in different
// fields: "sq func" finds sqrt under FUNCTIONS. One word that is missing rejects the entry.
bool ReferenceMatches(const KReferenceEntry& e, const std::string& filter) {
    // The line feeds keep the end of one field and the start of the next from reading as one word.
    // The result is searched too.
    const std::string text = Lower(e.section + "\n" + e.name + "\n" + e.title + "\n" +
                                   e.description + "\n" + e.example + "\n" + e.result);
    const std::string words = Lower(filter);
    size_t start = 0;
    while (start < words.size()) {
        size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        // An empty piece, from doubled, leading or trailing blanks, is skipped. Only blanks
        // separate words; a tab would be part of one.
        if (end > start && text.find(words.substr(start, end - start)) == std::string::npos)
            return false;
        start = end + 1;
    }
    return true;
}

// Interpreter, box and pad are made anew at each call, so a variable set by one example is unknown
// to the next.
KExampleOutcome RunExample(const std::string& example, bool usualPrecedence, bool preciseNumbers) {
    KInterpreter in;
    in.RegisterBuiltins();
    RegisterPadFunctions(in);
    // The switches are set before the first line is typed, so the whole example runs under one
    // mode.
    in.usualPrecedence = usualPrecedence;
    in.preciseNumbers = preciseNumbers;
    KMemoryTextBox box;
    // Declared after the box and the interpreter it works on, so it is destroyed before them.
    KPad pad(box, in);
    // Stands as the answer for an empty example, for which the loop never runs.
    KExampleOutcome outcome{"(nothing)", false};
    size_t start = 0;
    // The lines are typed one under another, as on a pad: sum() sees the results above.
    while (start < example.size()) {
        size_t end = example.find('\n', start);
        if (end == std::string::npos) end = example.size();
        // No line break is added before the text: Enter has left an empty line at the end, and the
        // next example line is typed there.
        box.text += example.substr(start, end - start);
        start = end + 1;
        const int typed = static_cast<int>(box.text.size());
        // The index, from 0, of the line just typed, taken before Enter adds lines below it.
        const int line = box.LineCount() - 1;
        // An empty selection at the end of the text puts the caret on the typed line, so that is
        // the line Enter evaluates.
        box.SetSelection(typed, typed);
        pad.OnEnter();
        // Cleared at every line, so only the last one counts: an example that ends in an
        // assignment gives "(nothing)" even if an earlier line wrote a result.
        outcome = {"(nothing)", false};
        if (box.LineCount() > line + 2) {  // the line, what Enter wrote, the line after it
            // As large as the whole text, so no single line can be cut short.
            std::vector<char> written(box.text.size());
            outcome.written.assign(
                written.data(), static_cast<size_t>(box.GetLine(line + 1, written.data(),
                                                                static_cast<int>(written.size()))));
            // Failure is read from the kind of the written line, not from its wording, so a result
            // that happens to read like a message is not judged by its text.
            outcome.error = box.GetLineKind(line + 1) == KLineKind::Error;
        }
    }
    return outcome;
}

// The entries are first gathered in display order, section by section, then a second pass runs
// their examples. That pass makes an interpreter and a pad for each example, so a caller that
// needs the list repeatedly does better to keep it.
std::vector<KReferenceEntry> ReferenceEntries(bool usual, bool precise) {
    std::vector<KReferenceEntry> entries;
    for (const KRule& r : kRules) {
        // Compared by content, since equal literals need not share an address. Only this rule has
        // a second description for precise numbers; the others keep theirs.
        const bool numbers = precise && std::strcmp(r.name, "numbers") == 0;
        entries.push_back({r.section, r.name, r.title,
                           numbers ? kPreciseNumbersText : r.description.For(usual), r.example,
                           r.result.For(usual)});
    }

    // The result is picked by hand because this entry has no row in the tables: 8/(2*2) = 2, or
    // (8/2)*2 = 8 under usual precedence.
    entries.push_back({"OPERATORS", "precedence", "Operator levels", LevelsDescription(usual),
                       "8/2*2", usual ? "8" : "2"});
    for (size_t p = 0; p < std::size(kPrefixOperators); ++p) {
        // One index serves both tables, which the static_asserts above have shown to be equal in
        // length and order.
        const KOperatorText& t = kPrefixTexts[p];
        entries.push_back(
            {"OPERATORS", kPrefixOperators[p].op, std::string(kPrefixOperators[p].op) + "x",
             std::string(t.description) + " Calls " + kPrefixOperators[p].function + ".", t.example,
             t.result.For(usual)});
    }
    for (int i = 0; i < kBinaryLevels; ++i) {
        const KBinaryOperator& op = kBinaryOperators[i];
        const KOperatorText& t = kOperatorTexts[i];
        // The std::string comes first so that + joins text; two plain character pointers cannot be
        // added. The function's name is appended because messages name the function, not the
        // operator.
        entries.push_back({"OPERATORS", op.op, std::string("a ") + op.op + " b",
                           std::string(t.description) + " Calls " + op.function + ".", t.example,
                           t.result.For(usual)});
    }

    // Functions that operators call are held back for the last section, where someone who met
    // their name in a message can look them up.
    for (const KFunctionEntry& f : BuiltinFunctions())
        if (!IsOperatorFunction(f.name)) entries.push_back(FunctionEntry("FUNCTIONS", f));
    // A constant is written without arguments, so its name serves as the title as well.
    for (const KConstantEntry& c : BuiltinConstants())
        entries.push_back({"CONSTANTS", c.name, c.name, c.description, c.example, c.result});
    for (const KFunctionEntry& f : PadFunctionTable())
        entries.push_back(FunctionEntry("PAD FUNCTIONS", f));
    // The names the operators call appear in messages ("Too few arguments for sub"), and
    // each may also be called by name.
    for (const KFunctionEntry& f : BuiltinFunctions())
        if (IsOperatorFunction(f.name)) entries.push_back(FunctionEntry("OPERATOR FUNCTIONS", f));
    for (KReferenceEntry& e : entries) {
        // An entry without an example, such as "long lines", keeps its empty result and is not
        // marked as an error.
        if (e.example.empty()) continue;
        const KExampleOutcome outcome = RunExample(e.example, usual, precise);
        // Learnt from the run in both modes, so the tables need not say which results are
        // messages. While precise numbers are off this is all the run changes.
        e.resultIsError = outcome.error;
        // The texts give the results of single-precision numbers: precise ones show their own.
        if (precise) e.result = outcome.written;
    }
    return entries;
}

std::string ReferenceText(bool usual, bool precise) {
    // Applies to descriptions only: titles and example lines are not wrapped, so the tables have
    // to keep those short enough themselves.
    constexpr size_t kWidth = 78;
    std::string out = "LINTREL LANGUAGE REFERENCE";
    if (usual && precise)
        out += " (USUAL PRECEDENCE, PRECISE NUMBERS)";
    else if (usual)
        out += " (USUAL PRECEDENCE)";
    else if (precise)
        out += " (PRECISE NUMBERS)";
    out += "\n\n";
    // Starts empty, which no section is, so the first entry gets its heading too.
    std::string section;
    for (const KReferenceEntry& e : ReferenceEntries(usual, precise)) {
        if (e.section != section) {
            section = e.section;
            out += section + "\n\n";
        }
        out += e.title + '\n';
        Wrap(out, e.description, "    ", kWidth);
        // Example lines: every line as typed, the last one with the result Enter writes.
        size_t start = 0;
        // Splits the example as RunExample does, so the lines shown are the lines that were typed.
        // An entry with an empty example gets neither example lines nor a result.
        while (start < e.example.size()) {
            size_t end = e.example.find('\n', start);
            // Must be taken before end is replaced below, which would hide that no line feed was
            // found. For "x = 5\nx" the first piece is written alone and the second becomes "x  =>
            // 5".
            const bool last = end == std::string::npos;
            if (last) end = e.example.size();
            out += "    " + e.example.substr(start, end - start);
            if (last) out += "  =>  " + e.result;
            out += '\n';
            start = end + 1;
        }
        // The blank line that parts this entry from the next one or from the next heading; the
        // text therefore also ends with one.
        out += '\n';
    }
    return out;
}
