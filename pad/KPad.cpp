// Enter in the pad: break the line, evaluate it, write the outcome under it.
//
// Enter runs once per line of lintrel-eval's input, so this path makes no string of its own:
// the line is trimmed where it was read, and the outcome is written from a buffer.
#include "pad/KPad.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vm/KInterpreter.h"
#include "vm/KNumber.h"

namespace {
const KString kResultName("#");   // the variable that keeps the last line's result
constexpr int kShortLine = 4096;  // a line up to this long is read without an allocation
}  // namespace

void KPad::OnEnter() {
    int start = 0, end = 0;
    textBox.GetSelection(start, end);
    const int line = textBox.LineFromChar(end);
    if (line < 0) return;

    // The whole line is read before the break, also the part after the caret: into a buffer
    // on the stack, and into a larger one on the heap when the line fills it.
    char shortLine[kShortLine + 1];
    std::vector<char> longLine;
    char* buffer = shortLine;
    int max = kShortLine;
    int n = std::clamp(textBox.GetLine(line, buffer, max), 0, max);
    while (n == max && max < INT32_MAX / 4) {
        max *= 4;
        longLine.resize(static_cast<size_t>(max) + 1);
        buffer = longLine.data();
        n = std::clamp(textBox.GetLine(line, buffer, max), 0, max);
    }
    buffer[n] = 0;

    // What InsertText("\n") writes, without making and searching a string for it.
    textBox.ReplaceSelection("\r\n");

    // TrimRight, then TrimLeft, done in the buffer: the text is what a string made of the
    // buffer holds, the bytes before the first NUL.
    const auto* first = reinterpret_cast<const unsigned char*>(buffer);
    const unsigned char* last = first + std::strlen(buffer);
    while (last > first && KString::IsTrimSpace(last[-1]))
        --last;
    while (first < last && KString::IsTrimSpace(*first))
        ++first;
    if (first == last) return;
    buffer[last - reinterpret_cast<const unsigned char*>(buffer)] = 0;
    Evaluate(reinterpret_cast<const char*>(first));
}

void KPad::EvaluateLine(const KString& line) {
    if (line.Length() == 0) return;
    Evaluate(line.CStr());
}

void KPad::Evaluate(const char* line) {
    interpreter.ClearStack();
    if (!interpreter.CompileAndRun(line)) {
        const KString message = interpreter.errorText;
        interpreter.SetStringVar(kResultName, message);
        WriteOutcome(message.CStr(), message.Length(), KLineKind::Error);
        return;
    }
    // "#" is set to the empty string first and then to the outcome; the first setting is
    // left out, since the second replaces all of it and "#" exists after either.
    if (interpreter.StackDepth() <= 0) {
        interpreter.SetNumberVar(kResultName, 0);
        return;
    }
    // The top value is the result; values below it stay until the next evaluation.
    const KValue top = interpreter.PopValue();
    if (top.type == VT_Number) {
        char text[KInterpreter::kValueNumberTextMax];
        const int n = interpreter.WriteNumberText(top, text);
        if (interpreter.preciseNumbers)
            interpreter.SetPreciseVar(kResultName, KPreciseNumber{top.text, top.number});
        else
            interpreter.SetNumberVar(kResultName, top.number);
        WriteOutcome(text, n, KLineKind::Result);
        return;
    }
    interpreter.SetStringVar(kResultName, top.text);
    // Written as it is: a line feed inside a string result is not widened to CR LF.
    WriteOutcome(top.text.CStr(), top.text.Length(), KLineKind::Result);
}

void KPad::WriteOutcome(const char* out, int n, KLineKind kind) {
    int start = 0, end = 0;
    textBox.GetSelection(start, end);
    const int first = textBox.LineFromChar(start);

    // The outcome and its line break as one text; most fit on the stack.
    char small[256];
    std::vector<char> large;
    char* text = small;
    if (static_cast<size_t>(n) + 3 > sizeof small) {
        large.resize(static_cast<size_t>(n) + 3);
        text = large.data();
    }
    std::memcpy(text, out, static_cast<size_t>(n));
    std::memcpy(text + n, "\r\n", 3);
    textBox.ReplaceSelection(text);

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
    text = value.type == VT_Number ? interpreter.NumberTextOf(value) : value.text;
    return true;
}

void KPad::InsertText(const KString& text) {
    KString copy(text);
    copy.ReplaceAll("\n", "\r\n");
    textBox.ReplaceSelection(copy.CStr());
}
