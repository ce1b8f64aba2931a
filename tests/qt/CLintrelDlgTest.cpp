// The pad window: keys, closing, the state that survives a restart, and the layout. Runs on
// the offscreen platform, with a settings store on files in a temporary folder, built afresh
// for every test as a new run of the program would build it.
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTestEventList>
#include <memory>

#include "config/KConfig.h"
#include "pad/qt/CLintrelDlg.h"
#include "pad/qt/KQtTextBox.h"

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

KString Key(const char* path) {
    return KString(path);
}

}  // namespace

class CLintrelDlgTest : public QObject {
    Q_OBJECT

    QTemporaryDir folders;
    std::unique_ptr<KConfig> config;

    QString SettingsFile() const {
        return folders.filePath("home/Quorvelmark/lintrel/Settings.cfg");
    }

    // Opens the pad as the program does before its modal run, and waits until it is shown.
    static bool Open(CLintrelDlg& dlg) {
        dlg.OnInitDialog();
        dlg.show();
        return QTest::qWaitForWindowExposed(&dlg);
    }

    // The store of a run of the program: the machine's and the user's layers in the folder.
    void Start() {
        auto at = [this](const char* path) { return KString(folders.filePath(path).toUtf8()); };
        const KString locations[KConfig::kLayerCount] = {
            at("common/Quorvelmark/KConfig_GlobalSettings.cfg"),
            at("home/Quorvelmark/KConfig_GlobalSettings.cfg"),
            at("common/Quorvelmark/lintrel/Settings.cfg"),
            at("home/Quorvelmark/lintrel/Settings.cfg")};
        config = std::make_unique<KConfig>(locations);
    }

    // What the next start of the program sees: the store written out and built again.
    void Restart() {
        config.reset();
        Start();
    }

private slots:
    void initTestCase() { QVERIFY(folders.isValid()); }

    void init() {
        QFile::remove(SettingsFile());
        Start();
    }

    void cleanup() {
        config->DiscardChanges();
        config.reset();
    }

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
        QCOMPARE(dlg.windowIcon().availableSizes().size(), 8);
        QCOMPARE(config->GetInt(Key("Window/W"), -1, -1), 400);
        QCOMPARE(config->GetInt(Key("Window/H"), -1, -1), 300);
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
        const QRect frame = dlg.frameGeometry();
        QCOMPARE(config->GetInt(Key("Window/X"), -1, -1), frame.x());
        QCOMPARE(config->GetInt(Key("Window/Y"), -1, -1), frame.y());
        QCOMPARE(config->GetInt(Key("Window/W"), -1, -1), frame.width());
        QCOMPARE(config->GetInt(Key("Window/H"), -1, -1), frame.height());
    }
};

QTEST_MAIN(CLintrelDlgTest)
#include "CLintrelDlgTest.moc"
