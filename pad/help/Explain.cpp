// The explanation of a line: its tree, its program and its outcome on a scratch interpreter.
#include "pad/help/Explain.h"

#include <cstring>

#include "lang/Dump.h"
#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "vm/KInterpreter.h"

namespace {

// An interpreter that behaves as pad does now: the same switches, functions and variables.
void CopyInterpreter(const KInterpreter& pad, KInterpreter& copy) {
    copy.caseSensitive = pad.caseSensitive;
    copy.usualPrecedence = pad.usualPrecedence;
    copy.preciseNumbers = pad.preciseNumbers;
    for (const KFunction& f : pad.functions)
        copy.RegisterFunction(f.name.CStr(), f.argumentCount, f.callback);
    for (const KVariable& v : pad.variables) {
        KVariable& mine = copy.variables[copy.variables.Add()];
        mine.name = v.name;
        mine.value = v.value;
    }
}

std::string TreeOf(KInterpreter& in, const char* line) {
    ParseNode* tree = in.Parse(line);
    std::string text = DumpTree(tree);
    in.DeleteTree(tree);
    return text;
}

// Line breaks inside a value are shown as \n, so that every key keeps one line.
std::string OneLine(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// What Enter writes for a line: the pad's own evaluation on scratch, on a box holding the line
// alone, with above (or nothing) as the results above it.
KExplanation::Outcome WhatEnterWrites(KInterpreter& scratch, const char* line, KResultBlock* above,
                                      std::string& text) {
    KMemoryTextBox box;
    KPad evaluator(box, scratch);
    KBlockTracker none;
    evaluator.UseBlock(above ? above : &none);
    box.SetText(line);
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

KExplanation ExplainLine(const KInterpreter& pad, const char* line, KResultBlock* above) {
    KExplanation e;
    KInterpreter scratch;
    CopyInterpreter(pad, scratch);
    e.usualPrecedence = pad.usualPrecedence;
    e.preciseNumbers = pad.preciseNumbers;

    // Enter reads the whole line, then trims it.
    KString text(line ? line : "");
    text.TrimRight();
    text.TrimLeft();
    e.line = text.CStr();

    e.tree = TreeOf(scratch, text.CStr());
    scratch.usualPrecedence = !pad.usualPrecedence;
    const std::string other = TreeOf(scratch, text.CStr());
    scratch.usualPrecedence = pad.usualPrecedence;
    if (other != e.tree) e.otherTree = other;
    scratch.Compile(text.CStr());
    e.program = DumpProgram(scratch.program);

    e.outcome = WhatEnterWrites(scratch, text.CStr(), above, e.text);
    return e;
}

bool PreviewLine(const KInterpreter& pad, const char* line, KResultBlock* above,
                 std::string& result) {
    KInterpreter scratch;
    CopyInterpreter(pad, scratch);
    // Enter trims the line itself.
    return WhatEnterWrites(scratch, line ? line : "", above, result) == KExplanation::Result;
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
    }
    if (!e.otherTree.empty()) put(e.usualPrecedence ? "lintrel:" : "usual:", e.otherTree);
    return out;
}
