// The explanation of a line: its tree, its program and its outcome on a scratch interpreter.
#include "pad/help/Explain.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "lang/Dump.h"
#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/help/KScratch.h"
#include "vm/KInterpreter.h"

namespace {

std::string TreeOf(KInterpreter& in, const char* line) {
    ParseNode* tree = in.Parse(line);
    std::string text = DumpTree(tree);
    in.DeleteTree(tree);
    return text;
}

// Line breaks inside a value are shown as \n (and a NUL byte as \0), so that every key keeps
// one line.
std::string OneLine(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out;
}

// The first bytes of text, about n of them, not ending inside a character's UTF-8 sequence.
std::string_view Cut(std::string_view text, size_t n) {
    if (text.size() <= n) return text;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// What Enter writes for a line: the pad's own evaluation on scratch, on a box holding the line
// alone, with above (or nothing) as the results above it.
KExplanation::Outcome WhatEnterWrites(KInterpreter& scratch, std::string_view line,
                                      KResultBlock* above, std::string& text) {
    KMemoryTextBox box;
    KPad evaluator(box, scratch);
    KBlockTracker none;
    evaluator.UseBlock(above ? above : &none);
    box.SetBytes(line);
    const int end = static_cast<int>(box.text.size());
    box.SetSelection(end, end);
    evaluator.OnEnter();
    std::string written = box.text.substr(static_cast<size_t>(end) + 2);  // after the CR LF
    if (written.empty()) return KExplanation::Nothing;
    written.resize(written.size() - 2);  // the CR LF that ends what Enter wrote
    text = written;
    return scratch.errorText.IsEmpty() ? KExplanation::Result : KExplanation::Message;
}

}  // namespace

KExplanation ExplainLine(const KInterpreter& pad, std::string_view line, KResultBlock* above,
                         size_t longest) {
    KExplanation e;
    e.usualPrecedence = pad.usualPrecedence;
    e.preciseNumbers = pad.preciseNumbers;
    // Enter reads the whole line, then trims it.
    const std::string_view text = KString::Trimmed(line);
    if (text.size() > longest) return TooLongToExplain(pad, text, longest);
    e.line = text;

    KScratch scratch(pad);
    // The trees of a line that Enter does not read would show what it does not do.
    const bool read = text.find('\0') == std::string_view::npos &&
                      text.size() <= static_cast<size_t>(std::max(pad.lineLimit, 0));
    if (read) {
        e.tree = TreeOf(scratch, e.line.c_str());
        scratch.usualPrecedence = !pad.usualPrecedence;
        const std::string other = TreeOf(scratch, e.line.c_str());
        scratch.usualPrecedence = pad.usualPrecedence;
        if (other != e.tree) e.otherTree = other;
        scratch.Compile(e.line.c_str());
        e.program = DumpProgram(scratch.program);
        e.hint = HintFor(pad, text, above);
    }
    e.outcome = WhatEnterWrites(scratch, text, above, e.text);
    return e;
}

KExplanation TooLongToExplain(const KInterpreter& pad, std::string_view start, size_t longest) {
    KExplanation e;
    e.usualPrecedence = pad.usualPrecedence;
    e.preciseNumbers = pad.preciseNumbers;
    e.line = std::string(Cut(KString::Trimmed(start), longest)) + "\xe2\x80\xa6";  // an ellipsis
    e.outcome = KExplanation::TooLong;
    e.text = "the line has more than " + std::to_string(longest) + " bytes; Enter evaluates it";
    return e;
}

bool PreviewLine(const KInterpreter& pad, std::string_view line, KResultBlock* above,
                 std::string& result, KHint* hint) {
    // Enter trims the line itself.
    if (KString::Trimmed(line).size() > kWindowExplainLimit) return false;
    KScratch scratch(pad);
    std::string written;
    if (WhatEnterWrites(scratch, line, above, written) != KExplanation::Result) return false;
    result = std::move(written);
    if (hint) *hint = HintFor(pad, line, above);
    return true;
}

std::string ExplanationText(const KExplanation& e, bool withProgram) {
    std::string out;
    auto put = [&out](const char* key, const std::string& value) {
        out += key;
        out.append(12 - std::strlen(key), ' ');
        out += OneLine(value);
        out += '\n';
    };
    put("line:", e.line);
    if (e.usualPrecedence) put("precedence:", "usual");
    if (e.preciseNumbers) put("numbers:", "precise");
    if (e.outcome == KExplanation::TooLong) {
        put("too long:", e.text);
        return out;
    }
    put("tree:", e.tree);
    if (withProgram) put("program:", e.program);
    switch (e.outcome) {
        case KExplanation::Result:
            put("result:", e.text);
            break;
        case KExplanation::Message:
            put("error:", e.text);
            break;
        case KExplanation::Nothing:
            put("nothing:", "the line gives no result");
            break;
        case KExplanation::TooLong:
            break;
    }
    if (e.hint.kind != KHint::None) put("hint:", e.hint.text);
    if (!e.otherTree.empty()) put(e.usualPrecedence ? "lintrel:" : "usual:", e.otherTree);
    return out;
}
