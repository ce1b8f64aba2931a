// The real pad window over a long pad, for the Qt benchmarks (qt_*_bench.cpp): a CLintrelDlg
// restored from a store holding a 100,000-line pad, shown on the offscreen platform at 400 x 300
// with its highlighter, line marks and autosave running, and typed into with key events as
// the keyboard would. The store's user layer is a settings file in a temporary folder, or
// (withFile false) lives in memory only, so that an autosave stores lines but writes nothing.
// RunBenchmarks is the main of every such benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <memory>
#include <string>

#include "config/KConfig.h"
#include "pad/qt/app/CLintrelDlg.h"
#include "pad/qt/editor/KPadEditor.h"

namespace bigpad {

constexpr int kPadLines = 100000;

// Lines as a pad holds them: an expression, then what Enter wrote under it.
inline std::string Line(int i) {
    if (i % 2 == 0) return "x / " + std::to_string(1 + i % 97) + " + " + std::to_string(i % 1000);
    return std::to_string(i % 1000) + "." + std::to_string(i % 7);
}

// Typed lines only, as a pad holds them before anything was evaluated: an assignment of x,
// then expressions that read it.
inline std::string TypedLine(int i) {
    if (i == 0) return "x = 3";
    return "x / " + std::to_string(1 + i % 97) + " + " + std::to_string(i % 1000);
}

using LineOf = std::string (*)(int);

// The store of a saved pad of `lines` lines, caret at the top.
inline std::unique_ptr<KConfig> BigStore(const QTemporaryDir& folder, bool withFile,
                                         int lines = kPadLines, LineOf lineOf = Line) {
    KString locations[KConfig::kLayerCount];
    if (withFile)
        locations[KConfig::kUserLayer] = folder.filePath("Settings.cfg").toUtf8().constData();
    auto config = std::make_unique<KConfig>(locations);
    config->SetInt("Text/Lines", lines, KConfig::kUserLayer);
    for (int i = 0; i < lines; ++i) {
        const std::string line = lineOf(i);
        config->SetString(KString::Format("Text/Line_%d", i),
                          KString(line.data(), static_cast<int>(line.size())), KConfig::kUserLayer);
    }
    if (withFile) config->SaveLayerNow(KConfig::kUserLayer);
    return config;
}

class KBigPadWindow {
public:
    explicit KBigPadWindow(bool withFile, int lines = kPadLines, LineOf lineOf = Line)
        : config(BigStore(folder, withFile, lines, lineOf)), dlg(*config) {
        dlg.OnInitDialog();
        dlg.resize(400, 300);
        dlg.show();
        editor = dlg.findChild<KPadEditor*>();
        editor->setFocus();
        QApplication::processEvents();
    }

    KConfig& Store() { return *config; }
    KPadEditor& Editor() { return *editor; }
    CLintrelDlg& Window() { return dlg; }

    // Puts the caret at the start of line `line` (kPadLines: the end of the text) and opens an
    // empty line there, as a user would with End, Enter without evaluating and Up.
    void OpenLineAt(int line) {
        QTextCursor cursor(editor->document());
        if (line >= editor->document()->blockCount()) {
            cursor.movePosition(QTextCursor::End);
        } else {
            cursor.setPosition(editor->document()->findBlockByNumber(line).position());
        }
        editor->setTextCursor(cursor);
        editor->RunCommand(KPadCommand::LineBreak);
        if (line < kPadLines) editor->moveCursor(QTextCursor::Up);
        QApplication::processEvents();
    }

    // Types text key by key, as the keyboard would.
    void Type(const char* text) {
        for (const char* c = text; *c; ++c) {
            const QString s(QChar::fromLatin1(*c));
            Key(s.toUpper().at(0).unicode(), s);
        }
    }
    void Enter() { Key(Qt::Key_Return, QStringLiteral("\r")); }
    void Backspace() { Key(Qt::Key_Backspace, QStringLiteral("\b")); }
    void Recalculate() { Key(Qt::Key_F5, QString()); }
    // Puts the caret at the end of line `line`.
    void CaretToEndOf(int line) {
        QTextCursor cursor(editor->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock);
        editor->setTextCursor(cursor);
    }
    // Selects the whole text (Ctrl+A) and deletes it (Delete).
    void DeleteEverything() {
        Key(Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
        Key(Qt::Key_Delete, QString());
    }

    // The text of the caret's line, and of the line `offset` lines from it.
    QString LineAtCaret(int offset = 0) const {
        const int at = editor->textCursor().blockNumber() + offset;
        return editor->document()->findBlockByNumber(at).text();
    }

private:
    void Key(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
    }

    QTemporaryDir folder;
    std::unique_ptr<KConfig> config;
    CLintrelDlg dlg;
    KPadEditor* editor = nullptr;
};

// The main of a Qt benchmark: the offscreen platform, an application of type App, then the
// benchmarks the command line asks for.
template <class App = QApplication>
int RunBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    App app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bigpad
