// Saving a pad file from its window: the processor time of Ctrl+S after a one-character edit in a
// 100,000-line pad file (bench/big_pad_window.h's lines), which reads every line out of the
// window and replaces the file whole, and of the autosave step that finds the text saved
// already. The user interface waits for both.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>

#include "bench/big_pad_window.h"
#include "config/KConfig.h"
#include "pad/qt/app/CLintrelDlg.h"

namespace {

struct KFileWindow {
    QTemporaryDir folder;
    KConfig config;  // in memory
    std::unique_ptr<CLintrelDlg> dlg;

    KFileWindow() {
        QFile file(folder.filePath("big.lintrel"));
        if (file.open(QIODevice::WriteOnly))
            for (int i = 0; i < bigpad::kPadLines; ++i)
                file.write((bigpad::Line(i) + "\n").c_str());
        file.close();
        dlg = std::make_unique<CLintrelDlg>(config, file.fileName());
        dlg->OnInitDialog();
        dlg->show();
        QCoreApplication::processEvents();
        // A key, as a user's first: the marks and variables are worked out before it, so
        // that the saves measured are saves only.
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QCoreApplication::sendEvent(&Editor(), &shift);
    }
    ~KFileWindow() { dlg->SaveAndClose(false); }
    QPlainTextEdit& Editor() { return *dlg->findChild<QPlainTextEdit*>(); }
};

void SaveAfterAnEdit(benchmark::State& state) {
    KFileWindow pad;
    for (auto _ : state) {
        pad.Editor().textCursor().insertText(QStringLiteral("1"));
        if (!pad.dlg->SavePad()) state.SkipWithError("the pad file was not saved");
    }
}

void SaveUnchanged(benchmark::State& state) {
    KFileWindow pad;
    for (auto _ : state)
        if (!pad.dlg->SavePad()) state.SkipWithError("the pad file was not saved");
}

BENCHMARK(SaveAfterAnEdit)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveUnchanged)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bigpad::RunBenchmarks(argc, argv);
}
