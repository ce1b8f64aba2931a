// The pad window: keys, closing, the state that survives a restart, and the layout. Runs on
// the offscreen platform, with a settings store on files in a temporary folder, built afresh
// for every test as a new run of the program would build it.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTestEventList>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <memory>

#include "PadRun.h"
#include "config/KConfig.h"
#include "pad/qt/KQtTextBox.h"
#include "pad/qt/app/AppIcon.h"
#include "pad/qt/app/CLintrelDlg.h"
#include "pad/qt/app/KMessageBar.h"
#include "pad/qt/editor/KPadEditor.h"

namespace {

QPlainTextEdit& Editor(CLintrelDlg& dlg) {
    return *dlg.findChild<QPlainTextEdit*>();
}

// The pad's text as the pad logic sees it: UTF-8 with CR LF between lines.
QByteArray PadText(CLintrelDlg& dlg) {
    return Editor(dlg).toPlainText().toUtf8().replace("\n", "\r\n");
}

// The caret's byte position.
int Caret(CLintrelDlg& dlg) {
    KQtTextBox box(Editor(dlg));
    int start = 0, end = 0;
    box.GetSelection(start, end);
    return end;
}

// The result preview after the caret's line (empty: none).
QString Preview(CLintrelDlg& dlg) {
    return dlg.findChild<KPadEditor*>()->PreviewText();
}

KString Key(const char* path) {
    return KString(path);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the message box of a failed save, once it shows, with the button whose text
// starts with answer; its informative text goes to *said.
void AnswerFailedSave(const QString& answer, QString* said, std::function<void()> before = {}) {
    QTimer::singleShot(50, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            AnswerFailedSave(answer, said, before);  // not shown yet
            return;
        }
        *said = box->informativeText();
        if (before) before();
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove('&').startsWith(answer)) button->click();
    });
}

// Counts the changes of a widget's width after its first size.
class WidthChanges : public QObject {
public:
    explicit WidthChanges(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->oldSize().width() >= 0 &&
                resize->oldSize().width() != resize->size().width())
                ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

class CLintrelDlgTest : public QObject, private KPadRun {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(folders.isValid()); }

    void init() { StartAfresh(); }

    void cleanup() { Discard(); }

    void EnterEvaluates_data() {
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("caret");

        QTestEventList product;
        product.addKeyClicks("2*3");
        product.addKeyClick(Qt::Key_Return);
        QTest::newRow("result under the line") << product << QByteArray("2*3\r\n6\r\n") << 8;

        QTestEventList blank;
        blank.addKeyClicks("  ");
        blank.addKeyClick(Qt::Key_Return);
        QTest::newRow("blank line: only the break") << blank << QByteArray("  \r\n") << 4;

        QTestEventList keypad;
        keypad.addKeyClicks("1+2");
        keypad.addKeyClick(Qt::Key_Enter, Qt::KeypadModifier);
        QTest::newRow("keypad Enter") << keypad << QByteArray("1+2\r\n3\r\n") << 8;

        QTestEventList shifted;
        shifted.addKeyClicks("1+2");
        shifted.addKeyClick(Qt::Key_Return, Qt::ShiftModifier);
        shifted.addKeyClick(Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
        QTest::newRow("Shift+Enter, both keys") << shifted << QByteArray("1+2\r\n3\r\n\r\n") << 10;

        QTestEventList control;
        control.addKeyClicks("1+2");
        control.addKeyClick(Qt::Key_Return, Qt::ControlModifier);
        control.addKeyClicks("x");
        control.addKeyClick(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("Ctrl+Enter, both keys: a line break only")
            << control << QByteArray("1+2\r\nx\r\n") << 8;

        QTestEventList others;
        others.addKeyClicks("1+2");
        others.addKeyClick(Qt::Key_Return, Qt::AltModifier);
        others.addKeyClick(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Alt+Enter, Ctrl+Shift+Enter do nothing") << others << QByteArray("1+2") << 3;

        QTestEventList middle;
        middle.addKeyClicks("12+34");
        middle.addKeyClick(Qt::Key_Left);
        middle.addKeyClick(Qt::Key_Left);
        middle.addKeyClick(Qt::Key_Return);
        QTest::newRow("caret inside the line") << middle << QByteArray("12+\r\n46\r\n34") << 9;

        QTestEventList selection;
        selection.addKeyClicks("1+2");
        selection.addKeyClick(Qt::Key_Left, Qt::ShiftModifier);
        selection.addKeyClick(Qt::Key_Left, Qt::ShiftModifier);
        selection.addKeyClick(Qt::Key_Return);
        QTest::newRow("selection replaced, whole line evaluated")
            << selection << QByteArray("1\r\n3\r\n") << 6;

        QTestEventList previous;
        previous.addKeyClicks("2*3");
        previous.addKeyClick(Qt::Key_Return);
        previous.addKeyClicks("#+1");
        previous.addKeyClick(Qt::Key_Return);
        QTest::newRow("next line builds on #")
            << previous << QByteArray("2*3\r\n6\r\n#+1\r\n7\r\n") << 16;
    }

    void EnterEvaluates() {
        QFETCH(QTestEventList, keys);
        QFETCH(QByteArray, text);
        QFETCH(int, caret);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        keys.simulate(&Editor(dlg));
        QCOMPARE(PadText(dlg), text);
        QCOMPARE(Caret(dlg), caret);
        QVERIFY(dlg.isVisible());  // Enter never closes the pad
    }

    void FirstRun() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QCOMPARE(dlg.frameGeometry(), QRect(0, 0, 400, 300));
        QCOMPARE(dlg.windowTitle(), QString("Lintrel II"));
        QCOMPARE(PadText(dlg), QByteArray(""));
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(QApplication::focusWidget(), &Editor(dlg));
        QCOMPARE(dlg.windowIcon().availableSizes().size(), 6);
        QCOMPARE(config->GetInt(Key("Window/W"), -1, -1), 400);
        QCOMPARE(config->GetInt(Key("Window/H"), -1, -1), 300);
    }

    // The icon's compiled-in pixels are those of the PNG sizes the desktop gets.
    void IconIsThePngSizes() {
        const QIcon icon = LintrelIcon();
        for (int size : {16, 48, 64}) {
            const QImage png(QStringLiteral(LINTREL_ICONS "/%1x%1/apps/lintrel.png").arg(size));
            QVERIFY(!png.isNull());
            QCOMPARE(
                icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                png.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }

    // Escape, the close box and the window menu's Close all save the pad; the next start
    // brings back text, selection and window rectangle, non-ASCII text included.
    void CloseSavesAndRestartRestores_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("close box") << false;
    }

    void CloseSavesAndRestartRestores() {
        QFETCH(bool, byEscape);
        const char* const text = "1+2\r\n3\r\n\xe2\x82\xac\xc3\xa9 x\r\n";
        QRect frame;
        {
            CLintrelDlg dlg(*config);
            QVERIFY(Open(dlg));
            KQtTextBox box(Editor(dlg));
            box.SetText(text);
            box.SetSelection(11, 15);  // "\xc3\xa9 x": from after the euro sign to the end
            dlg.setGeometry(30, 40, 520, 340);
            QTRY_COMPARE(dlg.geometry(), QRect(30, 40, 520, 340));
            frame = dlg.frameGeometry();
            if (byEscape) {
                QTest::keyClick(&Editor(dlg), Qt::Key_Escape);
            } else {
                dlg.close();
            }
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        }
        Restart();
        QFile file(SettingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QVERIFY(saved.contains("\t\tLines = '4'\r\n"));
        QVERIFY(saved.contains("\t\tLine_2 = '\xe2\x82\xac\xc3\xa9 x'\r\n"));
        QVERIFY(saved.contains("\t\tLine_3 = ''\r\n"));
        QVERIFY(saved.contains(QStringLiteral("\t\tW = '%1'\r\n").arg(frame.width()).toUtf8()));

        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QCOMPARE(PadText(dlg), QByteArray(text));
        KQtTextBox box(Editor(dlg));
        int start = 0, end = 0;
        box.GetSelection(start, end);
        QCOMPARE(start, 11);
        QCOMPARE(end, 15);
        QTRY_COMPARE(dlg.frameGeometry(), frame);
    }

    // A pad that was never opened has nothing to save: closing it must not replace the
    // text saved by the last run with an empty one.
    void ClosingUnopenedPadKeepsSavedText() {
        config->SetInt(Key("Text/Lines"), 1, -1);
        config->SetString(Key("Text/Line_0"), KString("kept"), -1);
        CLintrelDlg dlg(*config);
        dlg.SaveAndClose();
        QCOMPARE(config->GetString(Key("Text/Line_0"), "", -1).Compare("kept"), 0);
    }

    // A close whose file cannot be written keeps the window and asks; Retry succeeds once the
    // way is clear, Cancel keeps the pad open, Close without saving closes it.
    void FailedSaveAsks() {
        QVERIFY(QDir().mkpath(SettingsFile()));  // a folder where the file should be
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        KQtTextBox(Editor(dlg)).SetText("kept 1+2");

        QString said;
        AnswerFailedSave("Cancel", &said);
        QVERIFY(!dlg.SaveAndClose());
        QVERIFY(dlg.isVisible());
        QVERIFY2(said.contains(SettingsFile()) && said.contains("Is a directory"),
                 qPrintable(said));

        AnswerFailedSave("Retry", &said, [this] { QDir().rmdir(SettingsFile()); });
        QTest::keyClick(&Editor(dlg), Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QVERIFY(ReadAll(SettingsFile()).contains("Line_0 = 'kept 1+2'"));
    }

    void CloseWithoutSaving() {
        QVERIFY(QDir().mkpath(SettingsFile()));
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QString said;
        AnswerFailedSave("Close without saving", &said);
        QVERIFY(dlg.SaveAndClose());
        QVERIFY(!dlg.isVisible());
        config.reset();  // exit writes nothing more, and says nothing more
        QVERIFY(QDir().rmdir(SettingsFile()));
        Start();
    }

    // An autosave that fails is told at once in a bar above the text, naming the file and the
    // reason; Retry saves once the way is clear, and the bar goes. The text stays below the bar.
    void FailedAutosaveShowsTheBar() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QVERIFY(QDir().mkpath(SettingsFile()));  // the file's place taken by a folder
        QTest::keyClicks(&Editor(dlg), "6*7");
        QTest::keyClick(&Editor(dlg), Qt::Key_Return);
        QTRY_VERIFY(dlg.BarMessage().contains(SettingsFile()));
        QVERIFY2(dlg.BarMessage().contains("Is a directory"), qPrintable(dlg.BarMessage()));
        auto* bar = dlg.findChild<KMessageBar*>();
        QVERIFY(bar->isVisible());
        QCOMPARE(Editor(dlg).geometry().top(), bar->geometry().bottom() + 1);
        QCOMPARE(Editor(dlg).geometry().bottom(), dlg.rect().bottom());
        QPushButton* retry = nullptr;
        for (QPushButton* button : bar->findChildren<QPushButton*>())
            if (button->text().remove('&') == "Retry") retry = button;
        QVERIFY(retry && retry->isVisible());
        QVERIFY(Editor(dlg).hasFocus());

        retry->click();  // still a folder there
        QVERIFY(dlg.BarMessage().contains("Is a directory"));
        QVERIFY(QDir().rmdir(SettingsFile()));
        retry->click();
        QCOMPARE(dlg.BarMessage(), QString());
        QCOMPARE(Editor(dlg).geometry(), dlg.rect());
        QVERIFY(ReadAll(SettingsFile()).contains("\t\tLine_1 = '42'\r\n"));

        // Again, and then an autosave that succeeds takes the bar away by itself.
        QVERIFY(QFile::remove(SettingsFile()) && QDir().mkpath(SettingsFile()));
        QTest::keyClicks(&Editor(dlg), "1+1");
        QTest::keyClick(&Editor(dlg), Qt::Key_Return);
        QTRY_VERIFY(!dlg.BarMessage().isEmpty());
        QVERIFY(QDir().rmdir(SettingsFile()));
        QTest::keyClicks(&Editor(dlg), "2+2");
        QTest::keyClick(&Editor(dlg), Qt::Key_Return);
        QTRY_COMPARE(dlg.BarMessage(), QString());
        QVERIFY(ReadAll(SettingsFile()).contains("'2+2'"));
    }

    // A settings file that is not wholly the pad's own is kept as it was, and the window says
    // where; the pad shows what it could read, which soon stands at the file's place.
    void KeptFileIsTold_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("another program's") << QByteArray("[Window]\nwidth=3\n") << QByteArray();
        QTest::newRow("cut short")
            << QByteArray(
                   "Root {\r\n\tText {\r\n\t\tLines = '3'\r\n"
                   "\t\tLine_0 = '1+2'\r\n\t\tLine_1 = '3'\r\n\t\tLine_2 = 'x*")
            << QByteArray("1+2\r\n3");
    }
    void KeptFileIsTold() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, shown);
        const QString kept = SettingsFile() + ".damaged";
        QFile::remove(kept);
        QVERIFY(QDir().mkpath(QFileInfo(SettingsFile()).path()));
        QFile file(SettingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        Restart();
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QVERIFY2(dlg.BarMessage().contains(kept), qPrintable(dlg.BarMessage()));
        QCOMPARE(ReadAll(kept), bytes);
        QCOMPARE(PadText(dlg), shown);
        QTRY_VERIFY((config->WaitForBackgroundSaves(), QFile::exists(SettingsFile())));
        QVERIFY(ReadAll(SettingsFile()).startsWith("Root {\r\n"));
        QVERIFY(dlg.SaveAndClose());
    }

    // A settings file that is a link to a file not the pad's own: that file is neither moved nor
    // written over, and the bar and the closing question give that as the reason.
    void LinkToAForeignFileIsTold() {
        const QByteArray foreign = "[Window]\nwidth=3\n";
        const QString target = folders.filePath("notes.ini");
        QVERIFY(QDir().mkpath(QFileInfo(SettingsFile()).path()));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(foreign) == foreign.size());
        file.close();
        QFile::remove(SettingsFile());
        QVERIFY(QFile::link(target, SettingsFile()));
        Restart();
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        const QString reason = QString::fromStdString(SaveErrorText(kLinkNotMoved));
        QVERIFY2(dlg.BarMessage().contains(SettingsFile()) && dlg.BarMessage().contains(reason),
                 qPrintable(dlg.BarMessage()));
        QVERIFY(reason.contains("symbolic link"));
        QString said;
        AnswerFailedSave("Close without saving", &said);
        QVERIFY(dlg.SaveAndClose());
        QVERIFY2(said.contains(reason), qPrintable(said));
        QCOMPARE(ReadAll(target), foreign);
        QVERIFY(QFileInfo(SettingsFile()).isSymLink());
    }

    // Enter saves the pad at once, without closing it.
    void EnterSavesTheFile() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QTest::keyClicks(&Editor(dlg), "6*7");
        QTest::keyClick(&Editor(dlg), Qt::Key_Return);
        // Saved in steps on the event loop, then written in the background.
        QTRY_VERIFY((config->WaitForBackgroundSaves(),
                     ReadAll(SettingsFile()).contains("\t\tLine_1 = '42'\r\n")));
        QVERIFY(dlg.isVisible());
    }

    // A pasted line of any length is evaluated whole, also one the window shows wrapped
    // (longer than 65,536 characters).
    void LongLinesAreEvaluatedWhole_data() {
        QTest::addColumn<int>("ones");
        QTest::newRow("2,500 ones: 4,999 characters") << 2500;
        QTest::newRow("40,000 ones: shown wrapped") << 40000;
    }

    void LongLinesAreEvaluatedWhole() {
        QFETCH(int, ones);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QByteArray line = "1";
        for (int i = 1; i < ones; ++i)
            line += "+1";
        Editor(dlg).insertPlainText(QString::fromLatin1(line));
        QTest::keyClick(&Editor(dlg), Qt::Key_Return);
        QCOMPARE(PadText(dlg), line + "\r\n" + QByteArray::number(ones) + "\r\n");
    }

    // The preview evaluates a line only where the window can at once: a line of more than 4,096
    // bytes shows none, and is not read for it; Enter evaluates it all the same.
    void PreviewOfLongLines_data() {
        QTest::addColumn<int>("ones");
        QTest::addColumn<QString>("preview");
        QTest::newRow("2,000 ones: 3,999 characters") << 2000 << "= 2000";
        QTest::newRow("2,500 ones: 4,999 characters") << 2500 << "";
        QTest::newRow("40,000 ones: shown wrapped") << 40000 << "";
    }

    void PreviewOfLongLines() {
        QFETCH(int, ones);
        QFETCH(QString, preview);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QByteArray line = "1";
        for (int i = 1; i < ones; ++i)
            line += "+1";
        Editor(dlg).insertPlainText(QString::fromLatin1(line));
        QCOMPARE(Preview(dlg), preview);
        QTest::keyClick(&Editor(dlg), Qt::Key_Return);
        QCOMPARE(PadText(dlg), line + "\r\n" + QByteArray::number(ones) + "\r\n");
    }

    // Typing alone, a zoom alone or a choice in the menu is saved a short while after the
    // last change, so a pad that dies then (as if killed: no close, no exit write) comes back
    // with it.
    void ChangesAreSavedWhenLeftAlone_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("typing") << "type" << QByteArray("typed, no Enter");
        QTest::newRow("zoom") << "zoom" << QByteArray("FontSize = ");
        QTest::newRow("precedence") << "precedence" << QByteArray("UsualPrecedence = '1'");
        QTest::newRow("preview") << "preview" << QByteArray("ResultPreview = '0'");
        QTest::newRow("numbers") << "numbers" << QByteArray("PreciseNumbers = '1'");
    }

    void ChangesAreSavedWhenLeftAlone() {
        QFETCH(QString, change);
        QFETCH(QByteArray, saved);
        {
            CLintrelDlg dlg(*config);
            QVERIFY(Open(dlg));
            QVERIFY((config->WaitForBackgroundSaves(), !ReadAll(SettingsFile()).contains(saved)));
            if (change == "type") {
                QTest::keyClicks(&Editor(dlg), "typed, no Enter");
            } else if (change == "zoom") {
                QTest::keyClick(&Editor(dlg), Qt::Key_Plus, Qt::ControlModifier);
            } else if (change == "numbers") {
                dlg.findChild<QAction*>(QStringLiteral("preciseNumbersAction"))->toggle();
            } else if (change == "precedence") {
                dlg.findChild<QAction*>(QStringLiteral("usualPrecedenceAction"))->toggle();
            } else {
                dlg.findChild<QAction*>(QStringLiteral("resultPreviewAction"))->toggle();
            }
            QTRY_VERIFY_WITH_TIMEOUT(
                (config->WaitForBackgroundSaves(), ReadAll(SettingsFile()).contains(saved)),
                4 * KQtAutosave::kQuietMs);
            config->DiscardChanges();
        }
        config.reset();
        Start();
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        if (change == "type") QCOMPARE(PadText(dlg), QByteArray("typed, no Enter"));
        if (change == "preview") {
            QVERIFY(!dlg.findChild<QAction*>(QStringLiteral("resultPreviewAction"))->isChecked());
            QTest::keyClicks(&Editor(dlg), "1+2");
            QCOMPARE(Preview(dlg), QString());
        }
        if (change == "numbers") {
            // The choice is back, and Enter computes with it.
            QVERIFY(dlg.findChild<QAction*>(QStringLiteral("preciseNumbersAction"))->isChecked());
            QTest::keyClicks(&Editor(dlg), "123456.78 + 0.01");
            QTest::keyClick(&Editor(dlg), Qt::Key_Return);
            QTest::keyClicks(&Editor(dlg), "2^64");
            QTest::keyClick(&Editor(dlg), Qt::Key_Return);
            QCOMPARE(PadText(dlg), QByteArray("123456.78 + 0.01\r\n123456.79\r\n"
                                              "2^64\r\n18446744073709551616\r\n"));
        }
    }

    // F5 rewrites the results after an edit above them, as one step of the undo history that
    // brings back the text and its marks; a note (Ctrl+Enter) is left alone and kept.
    void RecalculateIsOneUndoStep() {
        {
            CLintrelDlg dlg(*config);
            QVERIFY(Open(dlg));
            QPlainTextEdit& editor = Editor(dlg);
            QTest::keyClicks(&editor, "rent");
            QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier);
            for (const char* line : {"a = 2", "a * 3"}) {
                QTest::keyClicks(&editor, line);
                QTest::keyClick(&editor, Qt::Key_Return);
            }
            const QByteArray entered = "rent\r\na = 2\r\na * 3\r\n6\r\n";
            QCOMPARE(PadText(dlg), entered);
            // The 2 becomes a 5, the caret stays behind it.
            QTest::keyClick(&editor, Qt::Key_Up);
            QTest::keyClick(&editor, Qt::Key_Up);
            QTest::keyClick(&editor, Qt::Key_Up);
            QTest::keyClick(&editor, Qt::Key_End);
            QTest::keyClick(&editor, Qt::Key_Backspace);
            QTest::keyClicks(&editor, "5");
            const QByteArray edited = "rent\r\na = 5\r\na * 3\r\n6\r\n";
            QCOMPARE(PadText(dlg), edited);
            QTest::keyClick(&editor, Qt::Key_F5);
            const QByteArray recalculated = "rent\r\na = 5\r\na * 3\r\n15\r\n";
            QCOMPARE(PadText(dlg), recalculated);
            QCOMPARE(Caret(dlg), 11);
            QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(PadText(dlg), edited);
            // The 6 is a result again: a second F5 finds it stale and replaces it.
            QTest::keyClick(&editor, Qt::Key_F5);
            QCOMPARE(PadText(dlg), recalculated);
            QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier, 0);
            QCOMPARE(PadText(dlg), QByteArray("rent\r\na = \r\na * 3\r\n6\r\n"));
            QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(PadText(dlg), recalculated);
            QVERIFY(dlg.SaveAndClose(false));
        }
        Restart();
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QTest::keyClick(&Editor(dlg), Qt::Key_F5);  // the note is kept as a note
        QCOMPARE(PadText(dlg), QByteArray("rent\r\na = 5\r\na * 3\r\n15\r\n"));
    }

    // F5 leaves the caret where it was, though results above it change: on the empty last
    // line, at its column of a typed line or of a result that stays; what is typed next goes
    // there.
    void RecalculateLeavesTheCaretOnItsLine_data() {
        QTest::addColumn<QTestEventList>("keys");  // from the end of the text
        QTest::addColumn<int>("caret");
        QTestEventList last;
        QTest::newRow("the empty last line") << last << 21;
        QTestEventList typed;
        typed.addKeyClick(Qt::Key_Up);
        typed.addKeyClick(Qt::Key_Up);
        typed.addKeyClick(Qt::Key_Right);
        QTest::newRow("a typed line") << typed << 11;
        QTestEventList result;
        result.addKeyClick(Qt::Key_Up);
        result.addKeyClick(Qt::Key_Right);
        QTest::newRow("a result that stays") << result << 18;
    }

    void RecalculateLeavesTheCaretOnItsLine() {
        QFETCH(QTestEventList, keys);
        QFETCH(int, caret);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QPlainTextEdit& editor = Editor(dlg);
        for (const char* line : {"x * 2", "7 * 6"}) {
            QTest::keyClicks(&editor, line);
            QTest::keyClick(&editor, Qt::Key_Return);
        }
        QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&editor, Qt::Key_Delete);
        QTest::keyClicks(&editor, "2");
        QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
        keys.simulate(&editor);
        QTest::keyClick(&editor, Qt::Key_F5);
        const QByteArray text = "2 * 2\r\n4\r\n7 * 6\r\n42\r\n";
        QCOMPARE(PadText(dlg), text);
        QCOMPARE(Caret(dlg), caret);
        QTest::keyClicks(&editor, "abc");
        QCOMPARE(PadText(dlg), QByteArray(text).insert(caret, "abc"));
    }

    // In a long pad whose results F5 writes anew above the caret's line (and removes, in the
    // next F5), the caret's line stays where it shows in the window.
    void RecalculateKeepsTheCaretLineInPlace() {
        constexpr int kTyped = 10000;
        config->SetInt(Key("Text/Lines"), 2 * kTyped, -1);
        std::string results;
        for (int i = 0; i < kTyped; ++i) {
            // The first half without results, the second with stale ones.
            const bool stale = i >= kTyped / 2;
            const int line = i < kTyped / 2 ? i : kTyped / 2 + 2 * (i - kTyped / 2);
            config->SetString(KString::Format("Text/Line_%d", line), KString::Format("%d+1", i),
                              -1);
            if (stale) {
                config->SetString(KString::Format("Text/Line_%d", line + 1), KString("0"), -1);
                results += std::to_string(line + 1) + " ";
            }
        }
        config->SetString(Key("Text/ResultLines"), KString(results.c_str()), -1);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QPlainTextEdit& editor = Editor(dlg);
        // The caret on a typed line of the second half, a few lines down the view.
        const int typed = kTyped / 2 + 2 * 3000;
        editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(typed)));
        editor.verticalScrollBar()->setValue(typed - 5);
        const int top = editor.cursorRect().top();
        QVERIFY(top > 0);
        QTest::keyClick(&editor, Qt::Key_F5);
        QCOMPARE(editor.textCursor().blockNumber(), typed + kTyped / 2);
        QCOMPARE(editor.textCursor().block().text(), QString("8000+1"));
        QCOMPARE(editor.cursorRect().top(), top);
        // A result F5 removes above it: its line is emptied, and the result under it goes.
        QTextCursor first(editor.document()->findBlockByNumber(0));
        first.insertText(QStringLiteral("7\n"));
        QTest::keyClick(&editor, Qt::Key_F5);
        const int line = editor.textCursor().blockNumber();
        editor.verticalScrollBar()->setValue(line - 9);
        const int shown = editor.cursorRect().top();
        first = QTextCursor(editor.document()->findBlockByNumber(0));
        first.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        first.removeSelectedText();
        QTest::keyClick(&editor, Qt::Key_F5);
        QCOMPARE(editor.textCursor().blockNumber(), line - 1);
        QCOMPARE(editor.textCursor().block().text(), QString("8000+1"));
        QCOMPARE(editor.cursorRect().top(), shown);
    }

    // A very long line between results F5 rewrites keeps being shown in pieces.
    void RecalculateLeavesALongLineWrapped() {
        const std::string comment = "// " + std::string(200000, 'c');
        const char* lines[] = {"x = 1", "x", "5", comment.c_str(), "x + 1", "7", ""};
        config->SetInt(Key("Text/Lines"), 7, -1);
        for (int i = 0; i < 7; ++i)
            config->SetString(KString::Format("Text/Line_%d", i), KString(lines[i]), -1);
        config->SetString(Key("Text/ResultLines"), KString("2 5"), -1);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        const int blocks = Editor(dlg).document()->blockCount();
        QVERIFY(blocks > 7);
        QTest::keyClick(&Editor(dlg), Qt::Key_F5);
        const QByteArray text = PadText(dlg);
        QVERIFY(text.startsWith("x = 1\r\nx\r\n1\r\n//"));
        QVERIFY(text.endsWith("\r\nx + 1\r\n2\r\n"));
        QCOMPARE(Editor(dlg).document()->blockCount(), blocks);
    }

    // A line break put into a piece of a long line through the window ends the line there,
    // and one Ctrl+Z brings back the one line: what the pad saves is the text before.
    void BreakInALongLineIsUndone_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("put");  // what the action puts in at the caret
        QTest::newRow("Enter") << "Enter" << QByteArray("\r\n35000\r\n");
        QTest::newRow("Ctrl+Enter") << "Ctrl+Enter" << QByteArray("\r\n");
        QTest::newRow("paste") << "paste" << QByteArray("+1\r\n+1");
    }

    void BreakInALongLineIsUndone() {
        QFETCH(QString, action);
        QFETCH(QByteArray, put);
        QByteArray line = "1";
        for (int i = 1; i < 35000; ++i)
            line += "+1";
        const QByteArray text = "x = 2\r\n" + line + "\r\nlast";
        config->SetInt(Key("Text/Lines"), 3, -1);
        config->SetString(Key("Text/Line_0"), KString("x = 2"), -1);
        config->SetString(Key("Text/Line_1"), KString(line.constData()), -1);
        config->SetString(Key("Text/Line_2"), KString("last"), -1);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QPlainTextEdit& editor = Editor(dlg);
        QCOMPARE(editor.document()->blockCount(), 11);  // the long line in 9 pieces
        // What a save stores now, joined as the next opening joins it.
        auto saved = [&] {
            dlg.StoreBeforeExit();
            QByteArray stored;
            const int lines = config->GetInt(Key("Text/Lines"), 0, -1);
            for (int i = 0; i < lines; ++i)
                stored += (i ? "\r\n" : "") +
                          QByteArray(
                              config->GetString(KString::Format("Text/Line_%d", i), "", -1).CStr());
            return stored;
        };
        QTextCursor caret(editor.document()->findBlockByNumber(3));
        caret.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 101);
        editor.setTextCursor(caret);
        const int at = 7 + 2 * 8192 + 101;  // the caret's byte: piece 3 of the long line
        if (action == "Enter") {
            QTest::keyClick(&editor, Qt::Key_Return);
        } else if (action == "Ctrl+Enter") {
            QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier);
        } else {
            QGuiApplication::clipboard()->setText(QStringLiteral("+1\n+1"));
            QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
        }
        const QByteArray edited = QByteArray(text).insert(at, put);
        QCOMPARE(saved(), edited);
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(saved(), text);
        QCOMPARE(editor.document()->blockCount(), 11);
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(saved(), edited);
    }

    // At the edge of a piece of a long line, the keys that move over or delete one character
    // do so as though the pieces were one: Backspace at a piece's start deletes the character
    // before it, Delete at a piece's end the one after it, Left and Right move one character.
    void KeysAtAPieceEdge_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("atStart");  // the caret at the start of piece 2, or the end of 1
        QTest::addColumn<int>("removed");   // the byte of the line that goes, -1: none
        QTest::addColumn<int>("typedAt");   // where a typed X then stands in the line
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << true << 8191 << 8191;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << false << 8192 << 8192;
        QTest::newRow("Left") << int(Qt::Key_Left) << true << -1 << 8191;
        QTest::newRow("Right") << int(Qt::Key_Right) << false << -1 << 8193;
    }

    void KeysAtAPieceEdge() {
        QFETCH(int, key);
        QFETCH(bool, atStart);
        QFETCH(int, removed);
        QFETCH(int, typedAt);
        QByteArray line;
        for (int i = 0; i < 70000; ++i)
            line += char('a' + i % 26);
        config->SetInt(Key("Text/Lines"), 1, -1);
        config->SetString(Key("Text/Line_0"), KString(line.constData()), -1);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QPlainTextEdit& editor = Editor(dlg);
        QCOMPARE(editor.document()->blockCount(), 9);  // 8 pieces of 8192 and one of 4464
        QTextCursor caret(editor.document()->findBlockByNumber(atStart ? 1 : 0));
        if (!atStart) caret.movePosition(QTextCursor::EndOfBlock);
        editor.setTextCursor(caret);
        // The line as a save stores it (the pieces joined).
        auto saved = [&] {
            dlg.StoreBeforeExit();
            return QByteArray(config->GetString(Key("Text/Line_0"), "", -1).CStr());
        };
        QTest::keyClick(&editor, Qt::Key(key));
        QByteArray edited = line;
        if (removed >= 0) edited.remove(removed, 1);
        QCOMPARE(saved(), edited);
        QTest::keyClicks(&editor, "X");
        QCOMPARE(saved(), QByteArray(edited).insert(removed >= 0 ? removed : typedAt, 'X'));
        QCOMPARE(config->GetInt(Key("Text/Lines"), 0, -1), 1);
        while (editor.document()->isUndoAvailable())
            QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(saved(), line);
    }

    // The preview shows what Enter would write, changes nothing, and goes on Enter.
    void PreviewChangesNothing() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QPlainTextEdit& editor = Editor(dlg);
        QTest::keyClicks(&editor, "12345679*9");
        // With the hint Enter would put beside the result.
        QCOMPARE(Preview(dlg), "= 1.11111e+08  " + KPadEditor::HintSign(editor.font()) +
                                   " the number is 111111112 (Precise Numbers write every digit)");
        dlg.findChild<QAction*>(QStringLiteral("hintsAction"))->toggle();
        QCOMPARE(Preview(dlg), QString("= 1.11111e+08"));
        dlg.findChild<QAction*>(QStringLiteral("hintsAction"))->toggle();
        dlg.findChild<QAction*>(QStringLiteral("preciseNumbersAction"))->toggle();
        QCOMPARE(Preview(dlg), QString("= 111111111  (precise)"));
        dlg.findChild<QAction*>(QStringLiteral("preciseNumbersAction"))->toggle();
        QCOMPARE(PadText(dlg), QByteArray("12345679*9"));
        QCOMPARE(editor.document()->toPlainText(), QString("12345679*9"));
        editor.selectAll();
        QTest::keyClicks(&editor, "x = 5");
        QCOMPARE(Preview(dlg), QString());  // an assignment gives nothing
        const int steps = editor.document()->availableUndoSteps();
        QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(&editor, "x");
        QCOMPARE(Preview(dlg), QString());  // x was never assigned: a message, not shown
        QVERIFY(editor.document()->availableUndoSteps() > steps);
        QTest::keyClick(&editor, Qt::Key_Return);
        QVERIFY(PadText(dlg).startsWith("x = 5\r\nx\r\nUnknown variable x."));
        QCOMPARE(Preview(dlg), QString());  // the caret's line is empty
        QTest::keyClicks(&editor, "10");
        QTest::keyClick(&editor, Qt::Key_Return);
        QTest::keyClicks(&editor, "sum()");
        QCOMPARE(Preview(dlg), QString("= 10"));
        QTest::keyClicks(&editor, " * 2");
        QCOMPARE(Preview(dlg), QString("= 20"));
        // An edit above the line, the caret staying where it is and no line moving: the result
        // "10" is edited into "12", a line of input, and the block above holds no number.
        QTextCursor above(
            editor.document()->findBlockByNumber(editor.textCursor().blockNumber() - 1));
        above.movePosition(QTextCursor::NextCharacter);
        above.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        above.insertText(QStringLiteral("2"));
        QCOMPARE(Preview(dlg), QString("= 0"));
    }

    // A result whose line means something else than it looks gets a sign after it, drawn and
    // never part of the text (not saved, not undone); hovering the line shows the hint. F5 puts
    // the hints back; the Hints choice hides them and is kept.
    void HintsBesideResults() {
        {
            CLintrelDlg dlg(*config);
            QVERIFY(Open(dlg));
            QPlainTextEdit& editor = Editor(dlg);
            for (const char* line : {"1200-450+300-75", "1+2", "5*"}) {
                QTest::keyClicks(&editor, line);
                QTest::keyClick(&editor, Qt::Key_Return);
            }
            QCOMPARE(PadText(dlg), QByteArray("1200-450+300-75\r\n375\r\n1+2\r\n3\r\n5*\r\n5\r\n"));
            auto* pad = static_cast<KPadEditor*>(&editor);
            pad->viewport()->repaint();
            const auto& signs = pad->HintSigns();
            QCOMPARE(signs.size(), size_t{2});
            QCOMPARE(signs[0].hint, QString("usual grouping gives 975"));
            QCOMPARE(signs[1].hint, QString("not evaluated: *"));
            // Hovering the result line shows its hint.
            QHelpEvent hover(QEvent::ToolTip, signs[0].line.center().toPoint(),
                             pad->viewport()->mapToGlobal(signs[0].line.center().toPoint()));
            QApplication::sendEvent(pad->viewport(), &hover);
            QTRY_COMPARE(QToolTip::text(), QString("usual grouping gives 975"));
            QToolTip::hideText();
            // An undone Enter takes its result away, and its sign with it.
            QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
            pad->viewport()->repaint();
            QCOMPARE(pad->HintSigns().size(), size_t{1});
            // F5 brings every hint up to date.
            QTest::keyClick(&editor, Qt::Key_F5);
            pad->viewport()->repaint();
            QCOMPARE(pad->HintSigns().size(), size_t{2});
            dlg.findChild<QAction*>(QStringLiteral("hintsAction"))->toggle();
            pad->viewport()->repaint();
            QVERIFY(pad->HintSigns().empty());
            QVERIFY(dlg.SaveAndClose(false));
        }
        const QByteArray saved = ReadAll(SettingsFile());
        QVERIFY2(!saved.contains("usual grouping"), saved.constData());
        QVERIFY2(saved.contains("\t\tHints = '0'\r\n"), saved.constData());
        CLintrelDlg again(*config);
        QVERIFY(Open(again));
        QVERIFY(!again.findChild<QAction*>(QStringLiteral("hintsAction"))->isChecked());
    }

    // A reopened pad knows the variables its typed lines set (as F5 computes them), and its
    // results that stand get their hints again; the text is as it was.
    void ReopenedPadKnowsItsVariables() {
        {
            CLintrelDlg dlg(*config);
            QVERIFY(Open(dlg));
            for (const char* line : {"a = 5", "rent = 1300.25", "1200-450+300-75"}) {
                QTest::keyClicks(&Editor(dlg), line);
                QTest::keyClick(&Editor(dlg), Qt::Key_Return);
            }
            QVERIFY(dlg.SaveAndClose(false));
        }
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        auto& editor = static_cast<KPadEditor&>(Editor(dlg));
        // After the window painted, without a key.
        QTRY_COMPARE(editor.HintSigns().size(), size_t{1});
        QCOMPARE(editor.HintSigns()[0].hint, QString("usual grouping gives 975"));
        QCOMPARE(PadText(dlg), QByteArray("a = 5\r\nrent = 1300.25\r\n1200-450+300-75\r\n375\r\n"));
        QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&editor, "a * 2 + rent");
        QTest::keyClick(&editor, Qt::Key_Return);
        QVERIFY2(PadText(dlg).endsWith("a * 2 + rent\r\n1310.25\r\n"), PadText(dlg).constData());
    }

    // A stored rectangle the pad could not be seen in opens the default size on a screen;
    // a maximised pad reopens maximised.
    void StoredRectangles_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QSize>("opened");
        QTest::newRow("W and H 0") << QRect(10, 10, 0, 0) << false << QSize(400, 300);
        QTest::newRow("negative") << QRect(10, 10, -50, -50) << false << QSize(400, 300);
        QTest::newRow("W of 10") << QRect(10, 10, 10, 300) << false << QSize(400, 300);
        QTest::newRow("off screen") << QRect(5000, 5000, 500, 320) << false << QSize(400, 300);
        QTest::newRow("usable") << QRect(20, 30, 500, 320) << false << QSize(500, 320);
        QTest::newRow("maximised") << QRect(20, 30, 500, 320) << true << QSize(500, 320);
    }

    void StoredRectangles() {
        QFETCH(QRect, stored);
        QFETCH(bool, maximised);
        QFETCH(QSize, opened);
        config->SetInt(Key("Window/X"), stored.x(), -1);
        config->SetInt(Key("Window/Y"), stored.y(), -1);
        config->SetInt(Key("Window/W"), stored.width(), -1);
        config->SetInt(Key("Window/H"), stored.height(), -1);
        config->SetInt(Key("Window/Maximized"), maximised ? 1 : 0, -1);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QCOMPARE(dlg.isMaximized(), maximised);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.intersects(dlg.frameGeometry()));
        if (!maximised) QTRY_COMPARE(dlg.frameGeometry().size(), opened);
        QVERIFY(dlg.SaveAndClose());
        QCOMPARE(config->GetInt(Key("Window/W"), -1, -1), opened.width());
        QCOMPARE(config->GetInt(Key("Window/H"), -1, -1), opened.height());
        QCOMPARE(config->GetInt(Key("Window/Maximized"), 0, -1), maximised ? 1 : 0);
    }

    // The window is placed counting on the frame seen the time before. The first opening
    // guesses none and mends the guess once the frame shows, so the editor changes width (and
    // lays out every line again); the next one guesses right and the editor keeps its width.
    // Either way the frame gets the stored rectangle.
    void RememberedFrameSparesASecondPlacement() {
        const QRect stored(20, 30, 500, 320);
        config->SetInt(Key("Window/X"), stored.x(), -1);
        config->SetInt(Key("Window/Y"), stored.y(), -1);
        config->SetInt(Key("Window/W"), stored.width(), -1);
        config->SetInt(Key("Window/H"), stored.height(), -1);
        for (int run = 0; run < 2; ++run) {
            {
                CLintrelDlg dlg(*config);
                WidthChanges changes(Editor(dlg));
                QVERIFY(Open(dlg));
                QTRY_COMPARE(dlg.frameGeometry().size(), stored.size());
                // The mending, if any, has come, and so have the resizes it made.
                QTRY_VERIFY(dlg.PlacementSettled());
                QGuiApplication::sync();
                const QSize extra = dlg.frameGeometry().size() - dlg.size();
                if (extra.width() == 0) QSKIP("the platform draws no frame at the sides");
                QCOMPARE(changes.count, run == 0 ? 1 : 0);
                QVERIFY(dlg.SaveAndClose());
                QCOMPARE(config->GetInt(Key("Window/W"), -1, -1), stored.width());
                QCOMPARE(config->GetInt(Key("Window/FrameW"), -1, -1), extra.width());
                QCOMPARE(config->GetInt(Key("Window/FrameH"), -1, -1), extra.height());
            }
            Restart();
        }
    }

    // Bytes that are not UTF-8 come back byte for byte after several runs of the pad.
    void UndecodableBytesSurviveRuns_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("Latin-1") << QByteArray("caf\xe9 = 1");
        QTest::newRow("mixed") << QByteArray("\xc3\xa9\xff\xfe \xf0\x9f\x98\x80\xed\xa0\x80");
    }

    void UndecodableBytesSurviveRuns() {
        QFETCH(QByteArray, line);
        config->SetInt(Key("Text/Lines"), 1, -1);
        config->SetString(Key("Text/Line_0"), KString(line.constData()), -1);
        Restart();
        const QByteArray first = ReadAll(SettingsFile());
        QVERIFY(first.contains("Line_0 = '" + line + "'"));
        for (int run = 0; run < 3; ++run) {
            {
                CLintrelDlg dlg(*config);
                QVERIFY(Open(dlg));
                QTest::keyClick(&Editor(dlg), Qt::Key_End);
                QTest::keyClick(&Editor(dlg), Qt::Key_Return);  // a result is written under it
                QTest::keyClick(&Editor(dlg), Qt::Key_Backspace);
                QVERIFY(dlg.SaveAndClose());
            }
            Restart();
        }
        QVERIFY(ReadAll(SettingsFile()).contains("\t\tLine_0 = '" + line + "'\r\n"));
    }

    // The caret's line stays in view, scroll bars included: after a restart, after a zoom,
    // and after an Enter whose result brings the horizontal scroll bar.
    void CaretLineStaysInView_data() {
        QTest::addColumn<QString>("after");
        QTest::newRow("restart") << "restart";
        QTest::newRow("zoom") << "zoom";
        QTest::newRow("Enter") << "Enter";
    }

    void CaretLineStaysInView() {
        QFETCH(QString, after);
        auto inView = [](QPlainTextEdit& editor) {
            const QRect caret = editor.cursorRect();
            return caret.top() >= 0 && caret.bottom() < editor.viewport()->height();
        };
        // Sixty lines; one (unless Enter brings it) too long for the window.
        QByteArray text;
        for (int i = 0; i < 60; ++i)
            text += i == 30 && after != "Enter" ? "x = " + QByteArray(300, '1') + "\r\n"
                                                : QByteArray::number(i) + "+1\r\n";
        {
            CLintrelDlg dlg(*config);
            QVERIFY(Open(dlg));
            dlg.resize(400, 300);
            QTRY_COMPARE(dlg.size(), QSize(400, 300));
            KQtTextBox box(Editor(dlg));
            box.SetText(text.constData());
            box.SetSelection(static_cast<int>(text.size()), static_cast<int>(text.size()));
            box.ScrollCaret();
            if (after == "zoom") {
                for (int i = 0; i < 5; ++i)
                    QTest::keyClick(&Editor(dlg), Qt::Key_Plus, Qt::ControlModifier);
            } else if (after == "Enter") {
                QTest::keyClicks(&Editor(dlg), "s = \"" + QString(20, u's') + "\"");
                QTest::keyClick(&Editor(dlg), Qt::Key_Return);
                QVERIFY(!Editor(dlg).horizontalScrollBar()->isVisible());
                QTest::keyClicks(&Editor(dlg), "s+s+s+s+s+s+s+s+s+s+s+s+s+s+s+s+s+s+s+s+s+s+s");
                QTest::keyClick(&Editor(dlg), Qt::Key_Return);
                QTRY_VERIFY2(Editor(dlg).horizontalScrollBar()->isVisible(),
                             qPrintable(Editor(dlg).toPlainText().right(600)));
            }
            if (after != "restart") {
                QTRY_VERIFY(inView(Editor(dlg)));
                return;
            }
            QTest::keyClick(&Editor(dlg), Qt::Key_Escape);
        }
        Restart();
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QTRY_VERIFY(Editor(dlg).horizontalScrollBar()->isVisible());
        QTRY_VERIFY(inView(Editor(dlg)));
    }

    void ResizeFitsEditorAndStoresRectangle_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("larger") << QSize(900, 700);
        QTest::newRow("smaller") << QSize(123, 45);
        QTest::newRow("tiny") << QSize(8, 6);
    }

    void ResizeFitsEditorAndStoresRectangle() {
        QFETCH(QSize, size);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        dlg.resize(size);
        QTRY_COMPARE(dlg.size(), size);  // nothing limits the size
        QCOMPARE(Editor(dlg).geometry(), dlg.rect());
        // A window made larger than its screen is remembered at the screen's size.
        const QRect frame = dlg.frameGeometry();
        const QRect screen = dlg.screen()->availableGeometry();
        QCOMPARE(config->GetInt(Key("Window/X"), -1, -1), frame.x());
        QCOMPARE(config->GetInt(Key("Window/Y"), -1, -1), frame.y());
        QCOMPARE(config->GetInt(Key("Window/W"), -1, -1), std::min(frame.width(), screen.width()));
        QCOMPARE(config->GetInt(Key("Window/H"), -1, -1),
                 std::min(frame.height(), screen.height()));
    }
};

QTEST_MAIN(CLintrelDlgTest)
#include "CLintrelDlgTest.moc"
