// Completion of names: the word at the caret by the tokenizer, the names offered for it.
#include "pad/help/Completion.h"

#include <algorithm>
#include <cstring>

#include "lang/KTokenizer.h"
#include "pad/PadFunctions.h"
#include "pad/help/Reference.h"
#include "vm/KInterpreter.h"

namespace {

// Runs the language's tokenizer over one line to find the word at the caret, then gathers the
// reference entries and pad variables whose names start with a prefix, and decides when the list
// opens and what text is inserted. The reference entries are sorted into functions and constants
// on first use and shared by later calls, while functions and variables are looked up in the given
// interpreter on every call. Word positions are byte offsets, so they hold only for the line they
// were found in.
constexpr size_t kValueColumns = 40;  // a longer value is cut and ends in an ellipsis

// Finds the identifier that holds the caret or ends at it.
class KWordScan : public KTokenizer {
public:
    explicit KWordScan(int caret) : caret(caret) {}
    KCompletionWord word;

    int OnToken(int32_t kind, const char* text, int line, int column) override {
        KTokenizer::OnToken(kind, text, line, column);
        if (line != 0 || column > caret) return 1;  // past the caret: done
        const int end = column + static_cast<int>(std::strlen(text));
        // Both ends count: in "find(x" the word 0 to 4 is found for carets 0 through 4. With the
        // caret at 4 the "(" is still visited, but it is no identifier and leaves the word as it
        // is.
        if (kind == TK_Ident && caret <= end) word = {column, end};
        return 0;
    }

private:
    int caret;
};

char LowerAscii(char c) {
    // Bytes of multi-byte UTF-8 characters pass through unchanged, whatever the locale.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    // Keeps text[i] below in range; an empty prefix passes and matches every name.
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
    return true;
}

bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return LowerAscii(x) < LowerAscii(y);
    });
}

// text cut to at most columns characters (UTF-8), an ellipsis marking the cut, and line
// breaks shown as \n so that the value stays on one line.
std::string OneShortLine(const std::string& text, size_t columns) {
    std::string out;
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool startsCharacter = (c & 0xc0) != 0x80;
        // Tested before counting, so a text of exactly columns characters comes back whole and
        // only the next character brings the ellipsis. Continuation bytes never trigger it, so no
        // character is split.
        if (startsCharacter && shown == columns) return out + "\xe2\x80\xa6";
        if (startsCharacter) ++shown;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string ValueLabel(const KInterpreter& pad, const KVariable& v) {
    std::string label = std::string(v.name.CStr()) + " = ";
    if (v.value.type == VT_Number) return label + pad.NumberTextOf(v.value).CStr();
    if (v.value.type == VT_String)
        return label + "'" + OneShortLine(v.value.text.CStr(), kValueColumns) + "'";
    // A value that is neither number nor string has nothing to show, so the name stands alone.
    return v.name.CStr();
}

// The reference's entries of the names completion offers, made once: the functions a user calls
// by name, and the constants.
struct KOfferedEntries {
    std::vector<KReferenceEntry> callable, constants;
};

const KOfferedEntries& OfferedEntries() {
    // Built on the first call and kept until the program ends; entries of other sections are
    // dropped.
    static const KOfferedEntries entries = [] {
        KOfferedEntries offered;
        for (KReferenceEntry& e : ReferenceEntries(false)) {
            if (e.section == "FUNCTIONS" || e.section == "PAD FUNCTIONS")
                offered.callable.push_back(std::move(e));
            else if (e.section == "CONSTANTS")
                offered.constants.push_back(std::move(e));
        }
        return offered;
    }();
    return entries;
}

}  // namespace

KCompletionWord CompletionWordAt(const std::string& line, int caret, bool inComment,
                                 bool usualPrecedence) {
    // A caret equal to the line's size is valid: it stands after the last byte.
    if (caret < 0 || caret > static_cast<int>(line.size())) return {};
    const int offset = inComment ? kOpenCommentPrefixBytes : 0;
    KWordScan scan(caret + offset);
    scan.usualPrecedence = usualPrecedence;
    // The prefix puts the tokenizer inside a comment before it reads the line. It moves every
    // column, so the caret is shifted by its length on the way in and the word back on the way
    // out.
    const std::string text = (inComment ? kOpenCommentPrefix : "") + line;
    scan.Tokenize(text.c_str());
    KCompletionWord word = scan.word;
    if (word.Found()) word = {word.start - offset, word.end - offset};
    return word;
}

std::vector<KCompletion> CompletionsFor(const KInterpreter& pad, const std::string& prefix) {
    std::vector<KCompletion> offered;
    for (const KReferenceEntry& e : OfferedEntries().callable) {
        const int f = pad.FindFunction(e.name.c_str());
        // A reference entry whose function this interpreter lacks is not offered, and f is a valid
        // index from here on.
        if (f < 0 || !StartsWithNoCase(e.name, prefix)) continue;
        const KFunction& function = pad.functions[f];
        KCompletion c;
        c.kind =
            function.callback == PadFunctions ? KCompletion::HostFunction : KCompletion::Builtin;
        c.name = e.name;
        c.label = e.title;
        c.description = e.description;
        c.isFunction = true;
        c.takesArguments = function.argumentCount > 0;
        offered.push_back(std::move(c));
    }
    // A constant while no variable takes its name (the variable is offered then).
    for (const KReferenceEntry& e : OfferedEntries().constants) {
        if (!StartsWithNoCase(e.name, prefix) || pad.FindOwnVar(e.name) >= 0) continue;
        KCompletion c;
        c.kind = KCompletion::Builtin;
        c.name = e.name;
        c.label = e.title;
        c.description = e.description;
        offered.push_back(std::move(c));
    }
    for (const KVariable& v : pad.variables) {
        const std::string name = v.name.CStr();
        if (name.empty() || !StartsWithNoCase(name, prefix)) continue;
        KCompletion c;
        c.kind = KCompletion::Variable;
        c.name = name;
        c.label = ValueLabel(pad, v);
        c.description = name == "#" ? "The last line's result." : "A variable of this pad.";
        offered.push_back(std::move(c));
    }
    std::stable_sort(offered.begin(), offered.end(),
                     [](const KCompletion& a, const KCompletion& b) {
                         // Names that differ only in case tie here. A function then goes first,
                         // and other ties keep the order they were added in, constants before
                         // variables.
                         if (LessNoCase(a.name, b.name)) return true;
                         if (LessNoCase(b.name, a.name)) return false;
                         return a.isFunction && !b.isFunction;
                     });
    return offered;
}

bool CompletesByItself(const KCompletionWord& word, int caret, const std::string& line,
                       const std::vector<KCompletion>& offered) {
    // The length is in bytes, and a caret inside the word does not open the list.
    if (!word.Found() || caret != word.end || word.end - word.start < 2) return false;
    const std::string typed =
        line.substr(static_cast<size_t>(word.start), static_cast<size_t>(word.end - word.start));
    // This comparison heeds case, unlike the matching: typed "FIND" opens the list for "find", but
    // typed "find" with only "find" offered does not.
    for (const KCompletion& c : offered)
        if (c.name != typed) return true;
    return false;
}

std::string CompletionInsert(const KCompletion& completion, char next) {
    // With "(" already there, adding another would double it: "fi" before "(x)" becomes "find",
    // not "find(".
    if (!completion.isFunction || next == '(') return completion.name;
    return completion.name + (completion.takesArguments ? "(" : "()");
}
