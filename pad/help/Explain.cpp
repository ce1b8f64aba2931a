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
#include "vm/KInterpreter.h"

namespace {

// An interpreter that behaves as pad does now: the same switches, functions and variables. The
// pad's variables are not copied up front but when the line first names one, since the preview
// runs at every key and a pad may hold a million of them (copying them took 345 ms a key,
// eval_bench PreviewWithVariables/1000000). Only the message of an unknown variable lists them
// all: its table is made whole first, as a copy of the pad's would stand.
class KScratch : public KInterpreter {
public:
    explicit KScratch(const KInterpreter& pad) : pad(pad) {
        caseSensitive = pad.caseSensitive;
        usualPrecedence = pad.usualPrecedence;
        preciseNumbers = pad.preciseNumbers;
        lineLimit = pad.lineLimit;
        for (const KFunction& f : pad.functions)
            RegisterFunction(f.name.CStr(), f.argumentCount, f.callback);
    }

    int FindVar(const KString& name) override {
        const int mine = KInterpreter::FindVar(name);
        if (mine >= 0 || whole) return mine;
        const int theirs =
            pad.FindOwnVar(std::string_view(name.CStr(), static_cast<size_t>(name.Length())));
        if (theirs < 0) return -1;
        const int v = variables.Add();
        variables[v] = pad.variables[theirs];
        return v;
    }

    bool OnReadVar(const KInstruction& instruction) override {
        if (!whole && FindVar(instruction.operand) < 0) MakeWhole();
        return KInterpreter::OnReadVar(instruction);
    }

private:
    // The table a copy of the pad's would be now: the pad's variables in their order, with the
    // values this line gave those it touched, then the variables the line made.
    void MakeWhole() {
        KArray<KVariable> table;
        for (const KVariable& theirs : pad.variables) {
            const int mine = KInterpreter::FindVar(theirs.name);
            table[table.Add()] = mine >= 0 ? variables[mine] : theirs;
        }
        for (const KVariable& mine : variables)
            if (pad.FindOwnVar(std::string_view(mine.name.CStr(),
                                                static_cast<size_t>(mine.name.Length()))) < 0)
                table[table.Add()] = mine;
        variables.Clear();
        KInterpreter::FindVar(KString());  // the index follows the emptied table
        variables.Swap(table);
        whole = true;
    }

    const KInterpreter& pad;
    bool whole = false;  // the table holds every variable: the pad's are read no more
};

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
                 std::string& result) {
    // Enter trims the line itself.
    if (KString::Trimmed(line).size() > kWindowExplainLimit) return false;
    KScratch scratch(pad);
    std::string written;
    if (WhatEnterWrites(scratch, line, above, written) != KExplanation::Result) return false;
    result = std::move(written);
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
    if (!e.otherTree.empty()) put(e.usualPrecedence ? "lintrel:" : "usual:", e.otherTree);
    return out;
}
