// Pad files in the window: what a file holds comes back as it was, a pad the window saved keeps
// what its lines are, a file another program changed is never saved over, what is no pad is
// refused, and every way a file window closes keeps its text. Offscreen, with the settings in a
// temporary folder.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <memory>

#include "PadRun.h"
#include "pad/qt/KQtLineMark.h"
#include "pad/qt/KQtTextBox.h"
#include "pad/qt/app/CLintrelDlg.h"
#include "pad/qt/editor/KPadEditor.h"
#include "pad/qt/process/KPadProcess.h"
#include "support/ReplaceFile.h"
#include "tests/support/Scoped.h"

namespace {

QPlainTextEdit& Editor(CLintrelDlg& dlg) {
    return *dlg.findChild<QPlainTextEdit*>();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The marks of the window's lines, a letter each: I input, R result, E error, N note (a long
// line shown in pieces counts once).
QByteArray Marks(CLintrelDlg& dlg) {
    KQtTextBox box(Editor(dlg));
    QByteArray marks;
    for (QTextBlock block = Editor(dlg).document()->begin(); block.isValid(); block = block.next())
        if (block.blockNumber() == 0 || !ContinuesLine(block))
            marks += "IREN"[static_cast<int>(box.GetLineKind(static_cast<int>(marks.size())))];
    return marks;
}

void TypeLine(CLintrelDlg& dlg, const QString& text, bool note = false) {
    QTest::keyClicks(&Editor(dlg), text);
    QTest::keyClick(&Editor(dlg), Qt::Key_Return, note ? Qt::ControlModifier : Qt::NoModifier);
}

// Answers the next message box, once it shows, with the button whose text starts with answer.
void Answer(const QString& answer) {
    QTimer::singleShot(20, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            Answer(answer);
            return;
        }
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove('&').startsWith(answer)) button->click();
    });
}

}  // namespace

class FilePadWindowTest : public QObject, private KPadRun {
    Q_OBJECT

    QString File(const QString& name) const { return folders.filePath("pads/" + name); }
    // Where pads closed without a user keep their text (never the user's own folder).
    QString Unsaved() const { return folders.filePath("data/lintrel/unsaved"); }

private slots:
    void initTestCase() {
        QVERIFY(folders.isValid());
        QVERIFY(QDir(folders.path()).mkpath("pads"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(folders.filePath("data")));
    }
    void init() { StartAfresh(); }
    void cleanup() { Discard(); }

    // Saved through the window under another name, a file's bytes are what they were.
    void WhatAFileHoldsComesBack_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("marks");
        QTest::newRow("results") << QByteArray("2*3\n6\n7+1\n8\n") << QByteArray("IRIRI");
        QTest::newRow("CR LF") << QByteArray("2*3\r\n6\r\n") << QByteArray("IRI");
        QTest::newRow("no final line break") << QByteArray("1+1\n2") << QByteArray("IR");
        QTest::newRow("a NUL byte") << QByteArray("a\0b\n", 4) << QByteArray("II");
        QTest::newRow("a long line") << QByteArray(100000, '1') + "\n" << QByteArray("II");
        QTest::newRow("UTF-8 and a mark")
            << QByteArray("\xEF\xBB\xBF\xE2\x82\xAC = 5\n") << QByteArray("II");
        QTest::newRow("empty") << QByteArray() << QByteArray("I");
    }
    void WhatAFileHoldsComesBack() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, marks);
        WriteAll(File("in.lintrel"), bytes);
        CLintrelDlg dlg(*config, File("in.lintrel"));
        QVERIFY(Open(dlg));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("in.lintrel[*]"));
        QTRY_COMPARE(Marks(dlg), marks);  // worked out once the window has painted
        QVERIFY(!dlg.isWindowModified());
        QVERIFY(dlg.SavePadAs(File("out.lintrel")));
        QCOMPARE(ReadAll(File("out.lintrel")), bytes);
        QCOMPARE(dlg.FilePath(), QFileInfo(File("out.lintrel")).canonicalFilePath());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("out.lintrel[*]"));
        QVERIFY(dlg.SaveAndClose());
        QCOMPARE(ReadAll(File("in.lintrel")), bytes);
    }

    // Edits anywhere in the window reach the file whole (a save reads only the lines edited).
    void EditsAnywhereAreSaved() {
        const QString path = File("edits.lintrel");
        WriteAll(path, "1+1\n2\n2+2\n4\n3+3\n6\n");
        CLintrelDlg dlg(*config, path);
        QVERIFY(Open(dlg));
        QTextCursor cursor = Editor(dlg).textCursor();
        cursor.setPosition(Editor(dlg).document()->findBlockByNumber(2).position() + 1);
        Editor(dlg).setTextCursor(cursor);
        QTest::keyClick(&Editor(dlg), Qt::Key_Delete);
        QTest::keyClicks(&Editor(dlg), "*");
        QTest::keyClick(&Editor(dlg), Qt::Key_F5);
        QVERIFY(dlg.SavePad());
        QCOMPARE(ReadAll(path), QByteArray("1+1\n2\n2*2\n4\n3+3\n6\n"));
        Editor(dlg).selectAll();
        QTest::keyClicks(&Editor(dlg), "5");
        QTest::keyClick(&Editor(dlg), Qt::Key_Return);
        QVERIFY(dlg.SavePad());
        QCOMPARE(ReadAll(path), QByteArray("5\n5\n"));
        QVERIFY(dlg.SaveAndClose());
    }

    // Undo and redo across saves: the file holds what the window shows each time.
    void UndoAndRedoReachTheFile() {
        const QString path = File("undo.lintrel");
        WriteAll(path, "1+1\n2\n");
        CLintrelDlg dlg(*config, path);
        QVERIFY(Open(dlg));
        auto shown = [&] { return Editor(dlg).toPlainText().toUtf8(); };
        TypeLine(dlg, "2*3");
        QVERIFY(dlg.SavePad());
        QCOMPARE(ReadAll(path), shown());
        for (const auto key : {Qt::Key_Z, Qt::Key_Y, Qt::Key_Z}) {
            QTest::keyClick(&Editor(dlg), key, Qt::ControlModifier);
            QVERIFY(dlg.SavePad());
            QCOMPARE(ReadAll(path), shown());
        }
        QCOMPARE(shown(), QByteArray("1+1\n2\n2*3"));  // the Enter undone, the typing not
        QVERIFY(dlg.SaveAndClose());
    }

    // A pad the window saved opens again with its results, errors and notes, even where the
    // text alone would read otherwise (a typed 4 under 2+2's result, a note that evaluates).
    void ThePadsOwnMarksComeBack() {
        const QString path = File("own.lintrel");
        QByteArray marks;
        {
            CLintrelDlg dlg(*config, path);
            QVERIFY(Open(dlg));
            TypeLine(dlg, "2024", true);
            TypeLine(dlg, "2+2");
            TypeLine(dlg, "4");
            TypeLine(dlg, "nothing");
            QVERIFY(dlg.isWindowModified() || QFile::exists(path));
            QVERIFY(dlg.SavePad());
            QVERIFY(!dlg.isWindowModified());
            marks = Marks(dlg);
            QCOMPARE(marks, QByteArray("NIRIRIEI"));
            QVERIFY(dlg.SaveAndClose());
        }
        QVERIFY(ReadAll(path).startsWith("2024\n2+2\n4\n4\n4\nnothing\nUnknown variable nothing"));
        Restart();
        CLintrelDlg again(*config, path);
        QVERIFY(Open(again));
        QCOMPARE(Marks(again), marks);
        QVERIFY(again.SaveAndClose());
    }

    // A file another program changed is not saved over: the bar offers Reload and a copy.
    void AFileChangedOnDiskIsNotSavedOver() {
        const QString path = File("shared.lintrel");
        WriteAll(path, "1+1\n2\n");
        CLintrelDlg dlg(*config, path);
        QVERIFY(Open(dlg));
        TypeLine(dlg, "3*3");
        WriteAll(path, "1+1\n2\nfrom the editor\n");
        QVERIFY(QTest::qWaitFor([&] { return dlg.BarMessage().contains("another program"); }));
        QVERIFY(!dlg.SavePad());
        QCOMPARE(ReadAll(path), QByteArray("1+1\n2\nfrom the editor\n"));

        dlg.KeepMineAsCopy();
        const QString copy = File("shared (copy).lintrel");
        QCOMPARE(ReadAll(copy), QByteArray("1+1\n2\n3*3\n9\n"));
        QCOMPARE(dlg.FilePath(), QFileInfo(copy).canonicalFilePath());
        QCOMPARE(ReadAll(path), QByteArray("1+1\n2\nfrom the editor\n"));
        QVERIFY(dlg.BarMessage().contains("stays as the other program wrote it"));

        // Changed again: Reload shows the other program's text.
        WriteAll(copy, "5*5\n25\n");
        dlg.CheckFileOnDisk();
        QVERIFY(dlg.BarMessage().contains("another program"));
        dlg.ReloadFile();
        QCOMPARE(Editor(dlg).toPlainText(), QStringLiteral("5*5\n25\n"));
        QCOMPARE(Marks(dlg), QByteArray("IRI"));
        QVERIFY(dlg.BarMessage().isEmpty());
        QVERIFY(dlg.SaveAndClose());
        QCOMPARE(ReadAll(copy), QByteArray("5*5\n25\n"));
    }

    // A file removed under its window is not reloaded empty: the bar offers to save it again.
    void AFileRemovedIsSavedAgain() {
        const QString path = File("removed.lintrel");
        WriteAll(path, "1+1\n2\n");
        CLintrelDlg dlg(*config, path);
        QVERIFY(Open(dlg));
        QVERIFY(QFile::remove(path));
        QVERIFY(QTest::qWaitFor([&] { return dlg.BarMessage().contains("removed or renamed"); }));
        auto* again = dlg.findChild<QPushButton*>();
        for (QPushButton* button : dlg.findChildren<QPushButton*>())
            if (button->text() == "&Save It Again") again = button;
        QCOMPARE(again->text(), QStringLiteral("&Save It Again"));
        again->click();
        QCOMPARE(ReadAll(path), QByteArray("1+1\n2\n"));
        QVERIFY(dlg.BarMessage().isEmpty());
        QVERIFY(dlg.SaveAndClose());
    }

    // Closing with unsaved text while another program changed the file keeps both.
    void ClosingOverAChangedFileKeepsBoth() {
        const QString path = File("both.lintrel");
        WriteAll(path, "1\n1\n");
        CLintrelDlg dlg(*config, path);
        QVERIFY(Open(dlg));
        QTest::keyClicks(&Editor(dlg), "2+2");  // no Enter: nothing saved yet
        WriteAll(path, "theirs\n");
        QVERIFY(dlg.SaveAndClose());
        QCOMPARE(ReadAll(path), QByteArray("theirs\n"));
        QCOMPARE(ReadAll(File("both (copy).lintrel")), QByteArray("1\n1\n2+2"));
    }

    // What is no pad opens no window and is left as it was.
    void WhatIsNoPadIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                << QStringLiteral("not UTF-8 text");
        QTest::newRow("Latin-1") << QByteArray("caf\xE9\n") << QStringLiteral("not UTF-8 text");
    }
    void WhatIsNoPadIsRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        const QString path = File("picture.lintrel");
        WriteAll(path, bytes);
        CLintrelDlg dlg(*config, path);
        QVERIFY(!dlg.OnInitDialog());
        QVERIFY(dlg.OpenProblem().contains(said));
        KPadProcess process(*config);
        QCOMPARE(process.OpenFiles({path}), 0);
        QCOMPARE(process.WindowCount(), 0);
        QCOMPARE(ReadAll(path), bytes);
        // A folder is no pad either.
        QCOMPARE(process.OpenFiles({File("")}), 0);
    }

    // A save the disk refuses shows the failed-save bar and leaves the file; Retry saves.
    void AFailedSaveShowsTheBar() {
        const QString path = File("readonly.lintrel");
        WriteAll(path, "1\n1\n");
        CLintrelDlg dlg(*config, path);
        QVERIFY(Open(dlg));
        KFileWriteOps ops = SystemFileWriteOps();
        ops.create = [](const char*, mode_t) {
            errno = EACCES;
            return -1;
        };
        {
            ScopedWriteOps refusing(ops);
            TypeLine(dlg, "2+3");
            QVERIFY(!dlg.SavePad());
            QVERIFY(dlg.BarMessage().contains("could not be saved"));
            QVERIFY(dlg.BarMessage().contains(QString::fromLocal8Bit(strerror(EACCES))));
            QCOMPARE(ReadAll(path), QByteArray("1\n1\n"));
            QVERIFY(dlg.isWindowModified());
        }
        QVERIFY(dlg.SavePad());
        QVERIFY(dlg.BarMessage().isEmpty());
        QCOMPARE(ReadAll(path), QByteArray("1\n1\n2+3\n5\n"));
        QVERIFY(dlg.SaveAndClose());
    }

    // One window per file, however it is named; several files at once.
    void OneWindowPerFile() {
        WriteAll(File("a.lintrel"), "1\n1\n");
        WriteAll(File("b.lintrel"), "2\n2\n");
        QVERIFY(QFile::link(File("a.lintrel"), File("link.lintrel")));
        KPadProcess process(*config);
        QCOMPARE(process.OpenFiles({File("a.lintrel"), File("b.lintrel"), File("new.lintrel")}), 3);
        QCOMPARE(process.WindowCount(), 3);
        QCOMPARE(process.OpenFiles({File("link.lintrel"), File("../pads/a.lintrel")}), 2);
        QCOMPARE(process.WindowCount(), 3);
        QVERIFY(process.WindowOf(QFileInfo(File("a.lintrel")).canonicalFilePath()));
        // Saved under the name of a file open in another window, a pad is refused.
        CLintrelDlg* fresh = process.NewPad();
        QVERIFY(!fresh->SavePadAs(File("link.lintrel")));
        QVERIFY(fresh->BarMessage().contains("open in another pad window"));
        QCOMPARE(ReadAll(File("a.lintrel")), QByteArray("1\n1\n"));
        QSignalSpy last(&process, &KPadProcess::LastWindowClosed);
        process.CloseAll();
        QCOMPARE(last.count(), 1);
        QCOMPARE(process.WindowCount(), 0);
        QVERIFY(!QFile::exists(File("new.lintrel")));  // an untouched new pad makes no file
    }

    // The File submenu lists the pads opened lately, the latest first; choosing one opens it.
    void RecentPadsOpenAgain() {
        WriteAll(File("first.lintrel"), "1\n1\n");
        WriteAll(File("second & more.lintrel"), "2\n2\n");
        KPadProcess process(*config);
        QCOMPARE(process.OpenFiles({File("first.lintrel"), File("second & more.lintrel")}), 2);
        CLintrelDlg* fresh = process.NewPad();
        const std::unique_ptr<QMenu> menu(
            fresh->findChild<KPadEditor*>()->MakeContextMenu(QPoint(0, 0)));
        QMenu* recent = nullptr;
        for (QAction* action : menu->actions())
            if (action->menu())
                for (QAction* inner : action->menu()->actions())
                    if (inner->menu() && inner->text() == "Open &Recent") recent = inner->menu();
        QVERIFY(recent);
        const QList<QAction*> entries = recent->actions();
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries[0]->text().startsWith("&1 second && more.lintrel ("));
        QVERIFY(entries[1]->text().startsWith("&2 first.lintrel ("));
        CLintrelDlg* second =
            process.WindowOf(QFileInfo(File("second & more.lintrel")).canonicalFilePath());
        QVERIFY(second && second->SaveAndClose());
        QTRY_COMPARE(process.WindowCount(), 2);
        entries[0]->trigger();
        QCOMPARE(process.WindowCount(), 3);
        process.CloseAll();
        QTRY_COMPARE(process.WindowCount(), 0);
    }

    // A choice made in one window holds in every window of the process.
    void AChoiceHoldsInEveryWindow() {
        KPadProcess process(*config);
        CLintrelDlg* first = process.NewPad();
        CLintrelDlg* second = process.NewPad();
        auto precise = [](CLintrelDlg* dlg) {
            return dlg->findChild<QAction*>(QStringLiteral("preciseNumbersAction"));
        };
        QVERIFY(!precise(second)->isChecked());
        precise(first)->trigger();
        QVERIFY(precise(second)->isChecked());
        TypeLine(*second, "0.1 + 0.2 == 0.3");
        QVERIFY(Editor(*second).toPlainText().startsWith("0.1 + 0.2 == 0.3\n1\n"));
        precise(second)->trigger();
        QVERIFY(!precise(first)->isChecked());
        process.CloseAll();
        QTRY_COMPARE(process.WindowCount(), 0);
    }

    // An untitled pad with text asks before it closes; without a user it keeps its text.
    void AnUntitledPadKeepsItsText() {
        QDir(Unsaved()).removeRecursively();
        KPadProcess process(*config);
        CLintrelDlg* pad = process.NewPad();
        QCOMPARE(pad->windowTitle(), QStringLiteral("Untitled[*]"));
        TypeLine(*pad, "6*7");
        Answer("Cancel");
        QVERIFY(!pad->SaveAndClose());
        QCOMPARE(process.WindowCount(), 1);
        Answer("Discard");
        QVERIFY(pad->SaveAndClose());
        QTRY_COMPARE(process.WindowCount(), 0);

        // An empty one closes at once.
        QVERIFY(process.NewPad()->SaveAndClose());
        QTRY_COMPARE(process.WindowCount(), 0);

        pad = process.NewPad();
        TypeLine(*pad, "6*7");
        process.CloseAll();  // a signal
        const QStringList kept = QDir(Unsaved()).entryList(QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().startsWith("Untitled-"));
        QCOMPARE(ReadAll(Unsaved() + "/" + kept.first()), QByteArray("6*7\n42\n"));
    }
};

QTEST_MAIN(FilePadWindowTest)
#include "FilePadWindowTest.moc"
