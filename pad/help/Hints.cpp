// The hints: both readings of a line on scratch interpreters, the parts its tree leaves out,
// the digits its number is written with, the strings its operators lower-cased.
#include "pad/help/Hints.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pad/help/KScratch.h"
#include "vm/KInterpreter.h"

namespace {

constexpr double kHalfACent = 0.005;
constexpr size_t kShownColumns = 60;  // a longer piece of text in a hint is cut

std::string_view View(const KString& s) {
    return {s.CStr(), static_cast<size_t>(s.Length())};
}

// text cut to about kShownColumns bytes, not inside a character, an ellipsis marking the cut.
std::string Shown(std::string_view text) {
    if (text.size() <= kShownColumns) return std::string(text);
    size_t n = kShownColumns;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return std::string(text.substr(0, n)) + "\xe2\x80\xa6";
}

// What one reading of the line leaves: its result, and the values of the names it holds.
struct KReading {
    bool ok = false;
    bool hasTop = false;
    KValue top;
    std::vector<KValue> named;  // by the names of the line, unset where there is none
    KString lowered;            // KInterpreter::lowered
};

KReading Evaluate(KScratch& scratch, const std::string& line, bool usual, KResultBlock* above,
                  const std::vector<KString>& names) {
    scratch.usualPrecedence = usual;
    scratch.host = above;
    KReading r;
    r.ok = scratch.CompileAndRun(line.c_str());
    if (!r.ok) return r;
    if (scratch.StackDepth() > 0) {
        r.hasTop = true;
        r.top = scratch.stack.Last();
    }
    for (const KString& name : names) {
        const int v = scratch.FindOwnVar(View(name));
        r.named.push_back(v >= 0 ? scratch.variables[v].value : KValue());
    }
    r.lowered = scratch.lowered;
    return r;
}

bool SameValue(const KInterpreter& pad, const KValue& a, const KValue& b) {
    if (a.type != b.type) return false;
    if (a.type == VT_String) return View(a.text) == View(b.text);
    if (a.type != VT_Number) return true;
    if (pad.preciseNumbers) {
        const int order = PreciseOrder(KInterpreter::PreciseOf(a), KInterpreter::PreciseOf(b));
        return order == 0 ||
               (order == kPreciseUnordered && PreciseIsNaN(KInterpreter::PreciseOf(a)) &&
                PreciseIsNaN(KInterpreter::PreciseOf(b)));
    }
    const float x = KInterpreter::SingleOf(a), y = KInterpreter::SingleOf(b);
    return x == y || (std::isnan(x) && std::isnan(y));
}

std::string Written(const KInterpreter& pad, const KValue& v) {
    if (v.type == VT_Number) return pad.NumberTextOf(v).CStr();
    return Shown(View(v.text));
}

// Grouping: the value the usual reading gives where it differs from the pad's own, or "".
std::string OtherValue(const KInterpreter& pad, const KReading& own, const KReading& usual) {
    if (!usual.ok) return "";
    if (own.hasTop != usual.hasTop) return usual.hasTop ? Written(pad, usual.top) : "";
    if (own.hasTop && !SameValue(pad, own.top, usual.top)) return Written(pad, usual.top);
    for (size_t i = 0; i < own.named.size(); ++i)
        if (!SameValue(pad, own.named[i], usual.named[i]) && usual.named[i].type != 0)
            return Written(pad, usual.named[i]);
    return "";
}

// The bytes [start, end) of the line that one left-out node (and what is below it) covers.
struct KSpan {
    int start, end;
};

int TextEnd(const ParseNode* n) {
    switch (n->kind) {
        case NK_String:
            return n->at + n->text.Length() + 2;  // with its quotes
        case NK_Group:
            return n->at + 1;  // its "("; the ")" is found in the line
        case NK_Call:
            // An operator's call is named after its function, not its operator: its operands
            // reach further than it does.
            return n->fromOperator ? n->at + 1 : n->at + n->text.Length();
        default:
            return n->at + n->text.Length();
    }
}

KSpan SpanOf(const ParseNode* node, std::string_view line) {
    KSpan span{static_cast<int>(line.size()), 0};
    std::vector<const ParseNode*> pending{node};
    while (!pending.empty()) {
        const ParseNode* n = pending.back();
        pending.pop_back();
        if (n->at >= 0) {
            span.start = std::min(span.start, n->at);
            span.end = std::max(span.end, TextEnd(n));
        }
        for (const ParseNode* m : n->members)
            if (m) pending.push_back(m);
    }
    // The closing parentheses of groups that end the part.
    int open = 0;
    for (int i = span.start; i < span.end && i < static_cast<int>(line.size()); ++i)
        open += line[i] == '(' ? 1 : line[i] == ')' ? -1 : 0;
    for (int i = span.end; open > 0 && i < static_cast<int>(line.size()); ++i) {
        if (line[i] == ')') {
            --open;
            span.end = i + 1;
        } else if (line[i] != ' ' && line[i] != '\t') {
            break;
        }
    }
    span.end = std::min(span.end, static_cast<int>(line.size()));
    return span;
}

// The nodes the program of the tree leaves out, as Emit walks it: a group's members after its
// first, and operators and parentheses, which emit nothing.
std::vector<const ParseNode*> LeftOutNodes(const ParseNode* root) {
    std::vector<const ParseNode*> out, pending{root};
    while (!pending.empty()) {
        const ParseNode* n = pending.back();
        pending.pop_back();
        switch (n->kind) {
            case NK_Group:
                for (int i = 0; i < n->members.count; ++i)
                    if (n->members[i]) (i == 0 ? pending : out).push_back(n->members[i]);
                break;
            case NK_Call:
                for (const ParseNode* m : n->members)
                    if (m) pending.push_back(m);
                break;
            case NK_Op:
            case NK_Open:
            case NK_Close:
                out.push_back(n);
                break;
            default:
                break;
        }
    }
    return out;
}

// LeftOut: the parts of line not evaluated, separated by ", ", or "".
std::string LeftOutText(KScratch& scratch, const std::string& line) {
    ParseNode* tree = scratch.Parse(line.c_str());
    if (!tree) return "";
    std::vector<KSpan> spans;
    for (const ParseNode* n : LeftOutNodes(tree)) {
        const KSpan s = SpanOf(n, line);
        if (s.start < s.end) spans.push_back(s);
    }
    // A string left open at the end is dropped with the rest of the line: after the last token.
    int tokensEnd = 0;
    for (const KToken& t : scratch.tokens)
        if (t.at >= 0) tokensEnd = std::max(tokensEnd, t.at + t.text.Length());
    scratch.DeleteTree(tree);
    size_t rest = static_cast<size_t>(tokensEnd);
    while (rest < line.size() && (line[rest] == ' ' || line[rest] == '\t'))
        ++rest;
    if (rest < line.size() && (line[rest] == '\'' || line[rest] == '"'))
        spans.push_back({static_cast<int>(rest), static_cast<int>(line.size())});
    if (spans.empty()) return "";
    std::sort(spans.begin(), spans.end(),
              [](const KSpan& a, const KSpan& b) { return a.start < b.start; });
    // Parts apart only by blanks are one part.
    std::vector<KSpan> parts{spans[0]};
    for (size_t i = 1; i < spans.size(); ++i) {
        KSpan& last = parts.back();
        bool blanksBetween = spans[i].start >= last.end;
        for (int k = last.end; blanksBetween && k < spans[i].start; ++k)
            blanksBetween = line[k] == ' ' || line[k] == '\t';
        if (spans[i].start <= last.end || blanksBetween)
            last.end = std::max(last.end, spans[i].end);
        else
            parts.push_back(spans[i]);
    }
    std::string text;
    for (const KSpan& p : parts)
        text +=
            (text.empty() ? "" : ", ") +
            Shown(line.substr(static_cast<size_t>(p.start), static_cast<size_t>(p.end - p.start)));
    return text;
}

// Digits: the number's shortest text when the written one is half a cent or more away, or "".
std::string FullDigits(const KInterpreter& pad, const KValue& number) {
    if (pad.preciseNumbers) {
        const KDecimal x = KInterpreter::PreciseOf(number);
        char written[kPreciseTextMax + 1], all[kPreciseAllDigitsMax + 1];
        written[WritePreciseText(x, written)] = 0;
        const int n = WritePreciseAllDigits(x, all);
        all[n] = 0;
        const KDecimal gap = PreciseAbs(
            PreciseArithmetic(KPreciseOp::Sub, PreciseOfText(all), PreciseOfText(written)));
        const int order = PreciseOrder(gap, PreciseOfText("0.005"));
        return order == 0 || order == 1 ? std::string(all, static_cast<size_t>(n)) : "";
    }
    const float x = KInterpreter::SingleOf(number);
    if (!std::isfinite(x)) return "";
    char shortest[32];
    const auto r = std::to_chars(shortest, shortest + sizeof shortest - 1, x);
    *r.ptr = 0;
    const std::string written = pad.NumberTextOf(number).CStr();
    const double gap =
        std::fabs(std::strtod(shortest, nullptr) - std::strtod(written.c_str(), nullptr));
    return gap >= kHalfACent ? std::string(shortest, r.ptr) : "";
}

// Letters: capitals an operator took where they show, in a string the line gives or assigns, or
// in the name an assignment sets ('AB' + 'c', X = 1); comparisons and searches, which are
// documented to read strings in lower case, give numbers and get no hint.
bool LettersLost(const KReading& read, const std::vector<KString>& names) {
    if (read.lowered.IsEmpty()) return false;
    if (read.hasTop && read.top.type == VT_String) return true;
    for (const KValue& v : read.named)
        if (v.type == VT_String) return true;
    for (const KString& name : names)
        if (View(name) == View(read.lowered)) return true;
    return false;
}

}  // namespace

const char* HintKindName(KHint::Kind kind) {
    switch (kind) {
        case KHint::Grouping:
            return "grouping";
        case KHint::LeftOut:
            return "left out";
        case KHint::Digits:
            return "digits";
        case KHint::Letters:
            return "letters";
        case KHint::None:
            break;
    }
    return "";
}

namespace {

// The hint of line, on the scratches own (for the pad's reading) and usual (the other one).
KHint HintOn(const KInterpreter& pad, KScratch& own, KScratch& usual, std::string_view whole,
             KResultBlock* above) {
    const std::string_view trimmed = KString::Trimmed(whole);
    if (trimmed.empty() || trimmed.find('\0') != std::string_view::npos ||
        trimmed.size() > static_cast<size_t>(std::max(pad.lineLimit, 0)))
        return {};
    const std::string line(trimmed);

    // The names the line holds, whose values the two readings may set apart.
    own.Tokenize(line.c_str());
    std::vector<KString> names;
    for (const KToken& t : own.tokens)
        if (t.kind == TK_Ident && std::none_of(names.begin(), names.end(), [&t](const KString& n) {
                return View(n) == View(t.text);
            }))
            names.push_back(t.text);

    const KReading read = Evaluate(own, line, pad.usualPrecedence, above, names);
    if (!read.ok) return {};
    if (!pad.usualPrecedence) {
        const std::string other = OtherValue(pad, read, Evaluate(usual, line, true, above, names));
        if (!other.empty()) return {KHint::Grouping, "usual grouping gives " + other};
    }
    // The tree does not depend on the variables: the scratch of the pad's reading reads it.
    own.usualPrecedence = pad.usualPrecedence;
    if (const std::string left = LeftOutText(own, line); !left.empty())
        return {KHint::LeftOut, "not evaluated: " + left};
    if (read.hasTop && read.top.type == VT_Number) {
        if (const std::string all = FullDigits(pad, read.top); !all.empty())
            return {KHint::Digits,
                    pad.preciseNumbers
                        ? "the number is " + all + " (20 digits are written)"
                        : "the number is " + all + " (Precise Numbers write every digit)"};
    }
    if (LettersLost(read, names))
        return {KHint::Letters, "an operator lower-cased '" + Shown(View(read.lowered)) +
                                    "' (operators read strings in lower case)"};
    return {};
}

}  // namespace

KHint HintFor(const KInterpreter& pad, std::string_view line, KResultBlock* above) {
    KScratch own(pad), usual(pad);
    return HintOn(pad, own, usual, line, above);
}

struct KHintMaker::KScratches {
    explicit KScratches(const KInterpreter& pad) : own(pad), usual(pad) {}
    KScratch own, usual;
};

KHintMaker::KHintMaker(const KInterpreter& pad) : pad(pad) {}

KHintMaker::~KHintMaker() = default;

KHint KHintMaker::For(std::string_view line, KResultBlock* above) {
    if (!scratches) {
        scratches = std::make_unique<KScratches>(pad);
    } else {
        scratches->own.Reset();
        scratches->usual.Reset();
    }
    return HintOn(pad, scratches->own, scratches->usual, line, above);
}
