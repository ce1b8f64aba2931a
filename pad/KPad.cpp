// Enter in the pad: break the line, evaluate it, write the outcome under it; notes; Recalculate.
//
// Enter runs once per line of lintrel-eval's input, so this path makes no string of its own:
// the line is trimmed where it was read, and the outcome is written from a buffer.
#include "pad/KPad.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "vm/KInterpreter.h"

namespace {
const KString kResultName("#");      // the variable that keeps the last line's result
constexpr int kShortLine = 4096;     // a line up to this long is read without an allocation
constexpr size_t kLongLine = 65536;  // a longer typed line is never rewritten by Recalculate

// The lines an outcome takes in the text: a line feed in a string result starts a new line.
std::vector<std::string> OutcomeLines(std::string_view out) {
    std::vector<std::string> lines;
    for (;;) {
        const size_t lf = out.find('\n');
        std::string_view piece = out.substr(0, lf);
        if (lf != std::string_view::npos && !piece.empty() && piece.back() == '\r')
            piece.remove_suffix(1);
        lines.emplace_back(piece);
        if (lf == std::string_view::npos) return lines;
        out.remove_prefix(lf + 1);
    }
}

}  // namespace

KResultBlock& KPad::BlockAbove(int line) {
    if (fixedBlock) return *fixedBlock;
    boxBlock.Above(line);
    return boxBlock;
}

void KPad::OnEnter() {
    int start = 0, end = 0;
    textBox.GetSelection(start, end);
    const int line = textBox.LineFromChar(end);
    if (line < 0) return;

    // The whole line is read before the break, also the part after the caret: into a buffer
    // on the stack, or one on the heap of the line's length when the box can tell it, else one
    // that grows until the line does not fill it.
    char shortLine[kShortLine + 1];
    std::unique_ptr<char[]> longLine;
    char* buffer = shortLine;
    int max = kShortLine;
    const int length = textBox.LineLength(line);
    if (length > max) {
        max = length;
        longLine.reset(new char[static_cast<size_t>(max) + 1]);
        buffer = longLine.get();
    }
    int n = std::clamp(textBox.GetLine(line, buffer, max), 0, max);
    while (n == max && max != length && max < INT32_MAX / 4) {
        max *= 4;
        longLine.reset(new char[static_cast<size_t>(max) + 1]);
        buffer = longLine.get();
        n = std::clamp(textBox.GetLine(line, buffer, max), 0, max);
    }
    buffer[n] = 0;

    // What InsertText("\n") writes, without making and searching a string for it.
    textBox.ReplaceSelection("\r\n");

    // Trimmed in the buffer, which ends after the trimmed text.
    const std::string_view typed =
        KString::Trimmed(std::string_view(buffer, static_cast<size_t>(n)));
    if (typed.empty()) return;
    buffer[typed.data() + typed.size() - buffer] = 0;
    KResultBlock& above = BlockAbove(line);
    const std::string hint = HintBefore(typed, above);
    std::string_view out;
    KLineKind kind = KLineKind::Result;
    if (!Evaluate(typed, above, out, kind)) return;
    const int written = WriteOutcome(out, kind);
    if (kind == KLineKind::Result && !hint.empty()) textBox.SetLineHint(written, hint);
}

std::string KPad::HintBefore(std::string_view line, KResultBlock& block) {
    return hints ? hints(line, block) : std::string();
}

void KPad::OnLineBreak() {
    textBox.ReplaceSelection("\r\n");
    int start = 0, end = 0;
    textBox.GetSelection(start, end);
    const int ended = textBox.LineFromChar(end) - 1;
    if (ended < 0 || textBox.GetLineKind(ended) != KLineKind::Input) return;
    if (!IsBlankLine(ReadWholeLine(textBox, ended))) textBox.SetLineKind(ended, KLineKind::Note);
}

void KPad::EvaluateLine(const KString& line) {
    if (line.Length() == 0) return;
    int start = 0, end = 0;
    textBox.GetSelection(start, end);
    std::string_view out;
    KLineKind kind = KLineKind::Result;
    const std::string_view text(line.CStr(), static_cast<size_t>(line.Length()));
    if (Evaluate(text, BlockAbove(textBox.LineFromChar(end)), out, kind)) WriteOutcome(out, kind);
}

void KPad::Fail(const KString& message, std::string_view& out, KLineKind& kind) {
    outcome = message;
    interpreter.SetStringVar(kResultName, outcome);
    out = std::string_view(outcome.CStr(), static_cast<size_t>(outcome.Length()));
    kind = KLineKind::Error;
}

bool KPad::Evaluate(std::string_view line, KResultBlock& block, std::string_view& out,
                    KLineKind& kind) {
    interpreter.ClearStack();
    // The language reads a line up to its first NUL byte: the rest would be dropped unseen.
    if (line.find('\0') != std::string_view::npos) {
        interpreter.SetError(kNulByteMessage);
        Fail(interpreter.errorText, out, kind);
        return true;
    }
    void* const outer = interpreter.host;
    interpreter.host = &block;
    const bool ran = interpreter.CompileAndRun(line.data());
    interpreter.host = outer;
    if (!ran) {
        Fail(interpreter.errorText, out, kind);
        return true;
    }
    // "#" is set to the empty string first and then to the outcome; the first setting is
    // left out, since the second replaces all of it and "#" exists after either.
    if (interpreter.StackDepth() <= 0) {
        interpreter.SetNumberVar(kResultName, 0);
        return false;
    }
    // The top value is the result; values below it stay until the next evaluation.
    const KValue top = interpreter.PopValue();
    kind = KLineKind::Result;
    if (top.type == VT_Number) {
        const int n = interpreter.WriteNumberText(top, numberText);
        if (interpreter.preciseNumbers && top.HasDecimal())
            interpreter.SetPreciseVar(kResultName, top.decimal);
        else
            interpreter.SetNumberVar(kResultName, top.number);
        out = std::string_view(numberText, static_cast<size_t>(n));
        return true;
    }
    outcome = top.text;
    interpreter.SetStringVar(kResultName, outcome);
    // Written as it is: a line feed inside a string result is not widened to CR LF.
    out = std::string_view(outcome.CStr(), static_cast<size_t>(outcome.Length()));
    return true;
}

int KPad::WriteOutcome(std::string_view out, KLineKind kind) {
    int start = 0, end = 0;
    textBox.GetSelection(start, end);
    const int first = textBox.LineFromChar(start);

    // The outcome and its line break as one text; most fit on the stack.
    const size_t n = out.size();
    char small[256];
    std::vector<char> large;
    char* text = small;
    if (n + 3 > sizeof small) {
        large.resize(n + 3);
        text = large.data();
    }
    std::memcpy(text, out.data(), n);
    std::memcpy(text + n, "\r\n", 3);
    textBox.ReplaceSelection(text);

    // Every line up to the caret's: a box that breaks lines at a lone LF shows a string
    // result with line feeds on several lines.
    textBox.GetSelection(start, end);
    const int caretLine = textBox.LineFromChar(end);
    for (int i = first; i >= 0 && i < caretLine; ++i)
        textBox.SetLineKind(i, kind);
    return first;
}

namespace {

// Old lines [first, end) that become lines, of kinds.
struct KRunEdit {
    int first = 0, end = 0;
    std::vector<std::string> lines;
    std::vector<KLineKind> kinds;
};

bool IsOutcome(KLineKind kind) {
    return kind == KLineKind::Result || kind == KLineKind::Error;
}

// Every line of box, whole, and its kind; gives their count.
int ReadLines(KTextBox& box, std::vector<std::string>& lines, std::vector<KLineKind>& kinds) {
    const int count = box.LineCount();
    lines.assign(static_cast<size_t>(count), std::string());
    for (int i = 0; i < count; ++i)
        lines[static_cast<size_t>(i)] = ReadWholeLine(box, i);
    kinds = box.LineKinds();
    kinds.resize(static_cast<size_t>(count), KLineKind::Input);
    return count;
}

}  // namespace

void KPad::Recalculate() {
    EvaluateAll(true);
}

void KPad::RestoreVariables() {
    EvaluateAll(false);
}

void KPad::MarkOutcomes() {
    std::vector<std::string> lines;
    std::vector<KLineKind> kinds;
    const int count = ReadLines(textBox, lines, kinds);
    interpreter.variables.Clear();
    interpreter.ClearStack();
    KBlockTracker block;
    for (int i = 0; i < count;) {
        std::string& line = lines[static_cast<size_t>(i)];
        const KLineKind marked = kinds[static_cast<size_t>(i)];
        const std::string_view typed = KString::Trimmed(line);
        ++i;
        if (marked != KLineKind::Input) {
            block.Line(line, marked);
            continue;
        }
        if (typed.empty()) {
            block.Line(line, KLineKind::Input);
            continue;
        }
        const size_t end = static_cast<size_t>(typed.data() - line.data()) + typed.size();
        const char after = line[end];
        line[end] = 0;
        std::string_view out;
        KLineKind kind = KLineKind::Result;
        const bool wrote = Evaluate(typed, block, out, kind);
        line[end] = after;
        block.Line(line, KLineKind::Input);
        if (!wrote) continue;
        const std::vector<std::string> fresh = OutcomeLines(out);
        if (static_cast<size_t>(count - i) < fresh.size()) continue;
        bool same = true;
        for (size_t k = 0; same && k < fresh.size(); ++k)
            same = kinds[static_cast<size_t>(i) + k] == KLineKind::Input &&
                   lines[static_cast<size_t>(i) + k] == fresh[k];
        if (!same) continue;
        for (size_t k = 0; k < fresh.size(); ++k) {
            textBox.SetLineKind(i, kind);
            block.Line(fresh[k], kind);
            ++i;
        }
    }
}

void KPad::EvaluateAll(bool rewrite) {
    std::vector<std::string> lines;
    std::vector<KLineKind> kinds;
    const int count = ReadLines(textBox, lines, kinds);
    // Where each old line starts, in bytes, and where the text ends.
    std::vector<int64_t> starts(static_cast<size_t>(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        starts[static_cast<size_t>(i) + 1] =
            starts[static_cast<size_t>(i)] +
            static_cast<int64_t>(lines[static_cast<size_t>(i)].size()) + 2;
    const int64_t textEnd = starts[static_cast<size_t>(count)] - 2;

    int selStart = 0, selEnd = 0;
    textBox.GetSelection(selStart, selEnd);
    const int caretLine = std::clamp(textBox.LineFromChar(selEnd), 0, count - 1);

    interpreter.variables.Clear();
    interpreter.ClearStack();
    KBlockTracker block;
    std::vector<KRunEdit> edits;
    // The first result line under each typed line in the new text, with the typed line's hint.
    std::vector<std::pair<int, std::string>> hinted;
    int newLine = 0;        // the index of the line being passed in the new text
    int64_t newOffset = 0;  // where the line being passed starts in the new text
    int64_t caretAt = -1;   // the caret's byte in the new text
    // Without rewriting, the hints go on the results that stand as they would be written.
    std::vector<std::pair<int, std::string>> standing;
    std::string pendingHint;  // of the typed line whose run is settled next
    // The run of outcome lines starting at first, from the old text; and the run the new text
    // has there, compared and kept as an edit when they differ (and the text is rewritten).
    auto settleRun = [&](int first, std::vector<std::string> fresh, KLineKind kind) {
        int end = first;
        while (end < count && IsOutcome(kinds[static_cast<size_t>(end)]))
            ++end;
        bool same = end - first == static_cast<int>(fresh.size());
        for (int k = 0; same && k < end - first; ++k)
            same = kinds[static_cast<size_t>(first + k)] == kind &&
                   lines[static_cast<size_t>(first + k)] == fresh[static_cast<size_t>(k)];
        // A caret on a run that stays stays where it is; on one rewritten, it goes to the end
        // of the typed line above.
        if (caretLine >= first && caretLine < end && caretAt < 0) {
            const int64_t runBytes =
                starts[static_cast<size_t>(end)] - 2 - starts[static_cast<size_t>(first)];
            caretAt =
                same ? newOffset + std::clamp<int64_t>(selEnd - starts[static_cast<size_t>(first)],
                                                       0, runBytes)
                     : newOffset - 2;
        }
        for (const std::string& line : fresh) {
            block.Line(line, kind);
            newOffset += static_cast<int64_t>(line.size()) + 2;
            ++newLine;
        }
        if (same && kind == KLineKind::Result && !fresh.empty())
            standing.emplace_back(first, std::move(pendingHint));
        pendingHint.clear();
        if (!same && rewrite) {
            const size_t n = fresh.size();
            edits.push_back({first, end, std::move(fresh), std::vector<KLineKind>(n, kind)});
        }
        return end;
    };

    int i = settleRun(0, {}, KLineKind::Result);  // lines Enter wrote above every typed line
    if (caretAt < 0 && caretLine < i) caretAt = 0;
    while (i < count) {
        std::string& line = lines[static_cast<size_t>(i)];
        const KLineKind kind = kinds[static_cast<size_t>(i)];
        if (i == caretLine)
            caretAt = newOffset + std::min<int64_t>(selEnd - starts[static_cast<size_t>(i)],
                                                    static_cast<int64_t>(line.size()));
        newOffset += static_cast<int64_t>(line.size()) + 2;
        ++newLine;
        std::vector<std::string> fresh;
        KLineKind freshKind = KLineKind::Result;
        // As Enter reads it: trimmed, where it stands (a long line is not copied), with a NUL
        // after it while it is evaluated.
        const std::string_view typed =
            kind == KLineKind::Input ? KString::Trimmed(line) : std::string_view();
        std::string_view out;
        std::string hint;
        if (!typed.empty()) {
            const size_t end = static_cast<size_t>(typed.data() - line.data()) + typed.size();
            const char after = line[end];
            line[end] = 0;
            hint = HintBefore(typed, block);
            if (Evaluate(typed, block, out, freshKind)) fresh = OutcomeLines(out);
            line[end] = after;
        }
        if (hints && freshKind == KLineKind::Result && !fresh.empty()) {
            if (rewrite) hinted.emplace_back(newLine, hint);
            pendingHint = std::move(hint);
        }
        block.Line(line, kind);
        i = settleRun(i + 1, std::move(fresh), freshKind);
    }
    // Every result under a typed line gets its hint, or loses the one it had.
    auto placeHints = [&] {
        for (const auto& [line, hint] : hinted)
            textBox.SetLineHint(line, hint);
    };
    if (!rewrite) {
        if (hints)
            for (const auto& [line, hint] : standing)
                textBox.SetLineHint(line, hint);
        return;
    }
    if (edits.empty()) {
        placeHints();
        return;
    }

    // Runs with only typed lines between them are rewritten together, those lines with them
    // as they are, so that a change to every result is one replacement rather than thousands.
    // A line holding a NUL byte is not rewritten (a box takes text up to its first NUL), nor a
    // very long one (a box may show it in pieces, which text typed in one piece is not).
    std::vector<KRunEdit> merged;
    for (KRunEdit& e : edits) {
        if (!merged.empty()) {
            KRunEdit& last = merged.back();
            bool plain = true;
            for (int k = last.end; plain && k < e.first; ++k)
                plain = lines[static_cast<size_t>(k)].size() <= kLongLine &&
                        lines[static_cast<size_t>(k)].find('\0') == std::string::npos;
            if (plain) {
                for (int k = last.end; k < e.first; ++k) {
                    last.lines.push_back(std::move(lines[static_cast<size_t>(k)]));
                    last.kinds.push_back(kinds[static_cast<size_t>(k)]);
                }
                last.lines.insert(last.lines.end(), std::make_move_iterator(e.lines.begin()),
                                  std::make_move_iterator(e.lines.end()));
                last.kinds.insert(last.kinds.end(), e.kinds.begin(), e.kinds.end());
                last.end = e.end;
                continue;
            }
        }
        merged.push_back(std::move(e));
    }

    // From the bottom up, so that the lines and bytes above an edit stay where they were.
    for (auto e = merged.rbegin(); e != merged.rend(); ++e) {
        std::string text;
        int64_t from = starts[static_cast<size_t>(e->first)];
        int64_t to = starts[static_cast<size_t>(e->end)];
        if (e->end < count) {
            for (const std::string& line : e->lines)
                text += line + "\r\n";
        } else if (e->first == count) {  // after the last line, which is typed: as Enter makes it
            from = to = textEnd;
            for (const std::string& line : e->lines)
                text += "\r\n" + line;
            text += "\r\n";
        } else {  // the edit ends the text; new lines end with a line break, as Enter writes it
            to = textEnd;
            for (const std::string& line : e->lines)
                text += line + "\r\n";
            if (e->lines.empty() && e->first > 0) from -= 2;  // the break before it goes too
        }
        // The marks of the lines that go are taken off first, so that a box that can undo
        // the step brings them back with the lines.
        for (int k = e->first; k < e->end; ++k)
            if (kinds[static_cast<size_t>(k)] != KLineKind::Input)
                textBox.SetLineKind(k, KLineKind::Input);
        textBox.SetSelection(static_cast<int>(from), static_cast<int>(to));
        textBox.ReplaceSelection(text.c_str());
        // The new lines get their kinds; the lines at the edges keep theirs.
        const int first = e->first;
        const int newEnd = first + static_cast<int>(e->lines.size());
        for (int k = first; k < newEnd; ++k)
            if (e->kinds[static_cast<size_t>(k - first)] != KLineKind::Input)
                textBox.SetLineKind(k, e->kinds[static_cast<size_t>(k - first)]);
        for (int k : {first - 1, first, newEnd}) {
            if (k < 0 || k >= textBox.LineCount()) continue;
            KLineKind want = KLineKind::Input;
            if (k < first) {
                want = kinds[static_cast<size_t>(k)];
            } else if (k < newEnd) {
                want = e->kinds[static_cast<size_t>(k - first)];
            } else if (e->end < count) {
                want = kinds[static_cast<size_t>(e->end)];
            }
            if (textBox.GetLineKind(k) != want) textBox.SetLineKind(k, want);
        }
    }
    placeHints();
    const int caret = static_cast<int>(std::max<int64_t>(caretAt, 0));
    textBox.SetSelection(caret, caret);
    textBox.ScrollCaret();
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
