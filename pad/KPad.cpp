// Enter in the pad: break the line, evaluate it, write the outcome under it.
#include "pad/KPad.h"

#include "vm/KInterpreter.h"
#include "vm/KNumber.h"

namespace {
const KString kResultName("#");  // the variable that keeps the last line's result
}

void KPad::OnEnter() {
    int start = 0, end = 0;
    textBox.GetSelection(start, end);
    const int line = textBox.LineFromChar(end);
    if (line < 0) return;

    // The whole line is read before the break, also the part after the caret.
    char buffer[kLineMax + 1];
    int n = textBox.GetLine(line, buffer, kLineMax);
    if (n < 0) n = 0;
    if (n > kLineMax) n = kLineMax;
    buffer[n] = 0;

    InsertText("\n");

    KString text(buffer);
    text.TrimRight();
    text.TrimLeft();
    if (text.Length() > 0) EvaluateLine(text);
}

void KPad::EvaluateLine(const KString& line) {
    if (line.Length() == 0) return;
    interpreter.ClearStack();
    if (!interpreter.CompileAndRun(line.CStr())) {
        KString message = interpreter.errorText;
        interpreter.SetStringVar(kResultName, message);
        WriteOutcome(message, KLineKind::Error);
        return;
    }
    interpreter.SetStringVar(kResultName, KString());
    if (interpreter.StackDepth() <= 0) {
        interpreter.SetNumberVar(kResultName, 0);
        return;
    }
    // The top value is the result; values below it stay until the next evaluation.
    KValue top = interpreter.PopValue();
    KString out;
    if (top.type == VT_Number) {
        out = NumberText(top.number);
        interpreter.SetNumberVar(kResultName, top.number);
    } else {
        out = top.text;
        interpreter.SetStringVar(kResultName, out);
    }
    // Written as it is: a line feed inside a string result is not widened to CR LF.
    WriteOutcome(out, KLineKind::Result);
}

void KPad::WriteOutcome(const KString& out, KLineKind kind) {
    int start = 0, end = 0;
    textBox.GetSelection(start, end);
    const int first = textBox.LineFromChar(start);
    textBox.ReplaceSelection(KString::Concat(out, "\r\n").CStr());
    // Every line up to the caret's: a box that breaks lines at a lone LF shows a string
    // result with line feeds on several lines.
    textBox.GetSelection(start, end);
    const int caretLine = textBox.LineFromChar(end);
    for (int i = first; i >= 0 && i < caretLine; ++i)
        textBox.SetLineKind(i, kind);
}

bool KPad::LastResultText(KString& text) {
    const int v = interpreter.FindVar(kResultName);
    if (v < 0) return false;
    const KValue& value = interpreter.variables[v].value;
    text = value.type == VT_Number ? NumberText(value.number) : value.text;
    return true;
}

void KPad::InsertText(const KString& text) {
    KString copy(text);
    copy.ReplaceAll("\n", "\r\n");
    textBox.ReplaceSelection(copy.CStr());
}
