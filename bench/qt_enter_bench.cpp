// Enter in a big pad: the processor time of typing a short line and pressing Enter in a
// 100,000-line pad on the pad's Qt editor (shown, on the offscreen platform, so layout and
// painting count), at the end of the text and in its middle. Every iteration leaves the caret
// on an empty line again, two lines further on, so the text grows by two lines each time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "pad/qt/KQtTextBox.h"
#include "vm/KInterpreter.h"

namespace {

constexpr int kPadLines = 100000;
constexpr int kIterations = 200;

// Lines as a pad holds them: an expression, then what Enter wrote under it.
std::string PadText(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i > 0) text += "\r\n";
        if (i % 2 == 0)
            text += "x / " + std::to_string(1 + i % 97) + " + " + std::to_string(i % 1000);
        else
            text += std::to_string(i % 1000) + "." + std::to_string(i % 7);
    }
    return text;
}

// The pad's editor in a top-level window, with the pad logic over it.
class KBigPad {
public:
    KBigPad() : editor(new QPlainTextEdit(&window)), box(*editor), pad(box, interpreter) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(editor);
        editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        editor->setFrameShape(QFrame::NoFrame);
        interpreter.RegisterBuiltins();
        RegisterPadFunctions(interpreter);
        box.SetText(PadText(kPadLines).c_str());
        window.resize(400, 300);
        window.show();
        editor->setFocus();
        QApplication::processEvents();
    }

    // Puts the caret on a new empty line before line `line` (the end: kPadLines).
    void OpenLineBefore(int line) {
        const int at =
            line >= kPadLines
                ? box.ByteLength()
                : box.ByteFromPosition(editor->document()->findBlockByNumber(line).position());
        box.SetSelection(at, at);
        box.ReplaceSelection("\r\n");
        const int caret = line >= kPadLines ? at + 2 : at;
        box.SetSelection(caret, caret);
        box.ScrollCaret();
        QApplication::processEvents();
    }

    // Types text key by key, as the keyboard would.
    void Type(const char* text) {
        for (const char* c = text; *c; ++c) {
            const QString s(QChar::fromLatin1(*c));
            const int key = s.toUpper().at(0).unicode();  // Qt's key codes for Latin-1
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, s);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, s);
            QApplication::sendEvent(editor, &press);
            QApplication::sendEvent(editor, &release);
        }
    }

    // Enter, as the pad window hands it over, then the repaint that follows.
    void Enter() {
        pad.OnEnter();
        QApplication::processEvents();
    }

    // Whether the caret stands on an empty line under `typed` and what Enter wrote for it.
    bool WroteUnder(const char* typed, const char* written) {
        int start = 0, end = 0;
        box.GetSelection(start, end);
        const int line = box.LineFromChar(end);
        return line >= 2 && Line(line).empty() && Line(line - 1) == written &&
               Line(line - 2) == typed;
    }

private:
    std::string Line(int i) {
        char buffer[256];
        return std::string(buffer, static_cast<size_t>(box.GetLine(i, buffer, sizeof buffer)));
    }

    QWidget window;
    QPlainTextEdit* editor;  // owned by window
    KInterpreter interpreter;
    KQtTextBox box;
    KPad pad;
};

void TypeLineAndEnter(benchmark::State& state, int line) {
    KBigPad pad;
    pad.OpenLineBefore(line);
    for (auto _ : state) {
        pad.Type("12 * 7");
        pad.Enter();
    }
    if (!pad.WroteUnder("12 * 7", "84"))
        state.SkipWithError("Enter did not write 84 under the line");
}

BENCHMARK_CAPTURE(TypeLineAndEnter, at_the_end, kPadLines)
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TypeLineAndEnter, in_the_middle, kPadLines / 2)
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
