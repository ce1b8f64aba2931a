// Help with the language in the pad window: the explanation of the caret's line (F2,
// Shift+F2), the completion list (Ctrl+Space and by itself), the reference window (F1) and
// the choice of usual precedence in the context menu, kept across restarts. None of them may
// change the text except by accepting a completion, and Escape closes only what is open on
// top of the pad. Runs on the offscreen platform with a settings store in a temporary folder.
#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>

#include "PadRun.h"
#include "config/KConfig.h"
#include "pad/qt/app/CLintrelDlg.h"
#include "pad/qt/editor/KPadEditor.h"
#include "pad/qt/editor/KPadKeys.h"
#include "pad/qt/help/KCompletionPopup.h"
#include "pad/qt/help/KExplainPopup.h"
#include "pad/qt/help/KReferenceWindow.h"

namespace {

KPadEditor& Editor(CLintrelDlg& dlg) {
    return *dlg.findChild<KPadEditor*>();
}

QByteArray PadText(CLintrelDlg& dlg) {
    return Editor(dlg).toPlainText().toUtf8().replace("\n", "\r\n");
}

KExplainPopup* Explanation(CLintrelDlg& dlg) {
    return dlg.findChild<KExplainPopup*>();
}

bool ExplanationShown(CLintrelDlg& dlg) {
    return Explanation(dlg) && Explanation(dlg)->isVisible();
}

KCompletionPopup* Completion(CLintrelDlg& dlg) {
    return dlg.findChild<KCompletionPopup*>();
}

bool CompletionShown(CLintrelDlg& dlg) {
    return Completion(dlg) && Completion(dlg)->isVisible();
}

QStringList Offered(CLintrelDlg& dlg) {
    return CompletionShown(dlg) ? Completion(dlg)->Labels() : QStringList();
}

QAction& UsualPrecedence(CLintrelDlg& dlg) {
    return *dlg.findChild<QAction*>(QStringLiteral("usualPrecedenceAction"));
}

// Key clicks for the tables: text is typed, and these characters are keys: > Enter, ! F2,
// ? Shift+F2, _ Ctrl+Space, \t Tab, { Up, } Down, [ Left, ~ Escape, < Backspace.
void Type(QWidget& widget, const QString& keys) {
    for (const QChar c : keys) {
        switch (c.unicode()) {
            case '>':
                QTest::keyClick(&widget, Qt::Key_Return);
                break;
            case '!':
                QTest::keyClick(&widget, Qt::Key_F2);
                break;
            case '?':
                QTest::keyClick(&widget, Qt::Key_F2, Qt::ShiftModifier);
                break;
            case '_':
                QTest::keyClick(&widget, Qt::Key_Space, Qt::ControlModifier);
                break;
            case '\t':
                QTest::keyClick(&widget, Qt::Key_Tab);
                break;
            case '{':
                QTest::keyClick(&widget, Qt::Key_Up);
                break;
            case '}':
                QTest::keyClick(&widget, Qt::Key_Down);
                break;
            case '[':
                QTest::keyClick(&widget, Qt::Key_Left);
                break;
            case '~':
                QTest::keyClick(&widget, Qt::Key_Escape);
                break;
            case '<':
                QTest::keyClick(&widget, Qt::Key_Backspace);
                break;
            default:
                QTest::keyClicks(&widget, QString(c));
                break;
        }
    }
}

}  // namespace

class PadAssistTest : public QObject, private KPadRun {
    Q_OBJECT

    // Opened and active: the popups follow the focus.
    static bool Open(CLintrelDlg& dlg) {
        return KPadRun::Open(dlg) && QTest::qWaitForWindowActive(&dlg);
    }

private slots:
    void initTestCase() { QVERIFY(folders.isValid()); }

    void init() { StartAfresh(); }

    void cleanup() { Discard(); }

    // F2 shows how the caret's line is read; the text and the caret stay as they were.
    void ExplainShowsTheReading_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("usual");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");

        QTest::newRow("levels of their own")
            << "8/2*2!" << false
            << QStringList{"line:       8/2*2", "tree:       div(8, mul(2, 2))", "result:     2",
                           "usual:      mul(div(8, 2), 2)", "Shift+F2: op codes"}
            << QStringList{"program:", "precedence:"};
        QTest::newRow("usual precedence says so")
            << "8/2*2!" << true
            << QStringList{"precedence: usual", "tree:       mul(div(8, 2), 2)", "result:     8",
                           "lintrel:    div(8, mul(2, 2))"}
            << QStringList{"program:"};
        QTest::newRow("op codes on Shift+F2")
            << "1+2?" << false << QStringList{"program:    num 2; num 1; call add", "result:     3"}
            << QStringList{"Shift+F2: op codes"};
        QTest::newRow("F2 then Shift+F2 adds the op codes")
            << "1+2!?" << false << QStringList{"program:    num 2; num 1; call add"}
            << QStringList{};
        QTest::newRow("a message") << "max(1, -2)!" << false
                                   << QStringList{"tree:       max(sub(1, 2))",
                                                  "error:      Too few arguments for max at Op 3/4"}
                                   << QStringList{};
        QTest::newRow("the whole line, caret inside it")
            << "12+34[[!" << false << QStringList{"line:       12+34", "result:     46"}
            << QStringList{};
        QTest::newRow("an empty line")
            << "!" << false << QStringList{"nothing:    the line gives no result"} << QStringList{};
    }

    void ExplainShowsTheReading() {
        QFETCH(QString, keys);
        QFETCH(bool, usual);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        UsualPrecedence(dlg).setChecked(usual);
        const QString typed = QString(keys).remove(QRegularExpression("[!?\\[]"));
        Type(Editor(dlg), keys);
        QVERIFY(ExplanationShown(dlg));
        const QString text = Explanation(dlg)->Text() + "\n" + Explanation(dlg)->Hint();
        for (const QString& s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + " in\n" + text));
        for (const QString& s : absent)
            QVERIFY2(!text.contains(s), qPrintable(s + " in\n" + text));
        QCOMPARE(Editor(dlg).toPlainText(), typed);
        QCOMPARE(QApplication::focusWidget(), &Editor(dlg));  // the popup never takes the focus
        // Below the caret's line, within reach of it.
        const QRect line = Editor(dlg).cursorRect();
        const QPoint lineBottom = Editor(dlg).viewport()->mapToGlobal(line.bottomLeft());
        QVERIFY(qAbs(Explanation(dlg)->geometry().top() - lineBottom.y()) < 10);
    }

    // The context menu offers every command that has a key, with the key beside it, and its
    // entries do what the keys do.
    void MenuOffersEveryCommandOfTheKeys() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        const std::unique_ptr<QMenu> menu(Editor(dlg).MakeContextMenu(QPoint(0, 0)));
        // The commands of the keys shown beside the entries.
        QSet<int> offered;
        QList<QAction*> actions = menu->actions();
        for (qsizetype i = 0; i < actions.size(); ++i)  // the File submenu's entries too
            if (actions[i]->menu()) actions += actions[i]->menu()->actions();
        for (const QAction* action : actions) {
            QKeySequence key = action->shortcut();
            // The editor's own entries write their key into the text.
            if (action->text().contains(u'\t'))
                key = QKeySequence(action->text().section(u'\t', 1));
            if (key.isEmpty()) continue;
            const QKeyCombination combination = key[0];
            const QKeyEvent press(QEvent::KeyPress, combination.key(),
                                  combination.keyboardModifiers());
            if (const std::optional<KPadCommand> command = PadCommandFor(press))
                offered << static_cast<int>(*command);
        }
        for (int i = 0; i <= static_cast<int>(KPadCommand::SavePadAs); ++i) {
            if (static_cast<KPadCommand>(i) == KPadCommand::Swallow) continue;  // no command
            QVERIFY2(offered.contains(i),
                     qPrintable(PadShortcutFor(static_cast<KPadCommand>(i)).toString()));
        }
        Type(Editor(dlg), "1+2");
        for (QAction* action : menu->actions())
            if (action->shortcut() == QKeySequence(Qt::SHIFT | Qt::Key_F2)) action->trigger();
        QVERIFY(ExplanationShown(dlg));
        QVERIFY(Explanation(dlg)->Text().contains("program:    num 2; num 1; call add"));
    }

    // Every entry of the context menu has a letter of its own, so that Alt and the letter
    // (or the letter alone, in the open menu) picks one entry, whatever text is selected.
    void MenuLettersAreUnique() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        Type(Editor(dlg), "1+2");
        Editor(dlg).selectAll();  // every entry enabled
        const std::unique_ptr<QMenu> top(Editor(dlg).MakeContextMenu(QPoint(0, 0)));
        // In the menu and in each of its submenus.
        QList<QMenu*> menus{top.get()};
        for (qsizetype m = 0; m < menus.size(); ++m) {
            QMap<QChar, QString> taken;
            for (const QAction* action : menus[m]->actions()) {
                if (action->isSeparator()) continue;
                if (action->menu()) menus << action->menu();
                const QString text = action->text().section(u'\t', 0, 0);
                const QKeySequence mnemonic = QKeySequence::mnemonic(text);
                QVERIFY2(!mnemonic.isEmpty(), qPrintable(text + ": no letter"));
                const QChar letter = QChar(mnemonic[0].key());
                QVERIFY2(!taken.contains(letter),
                         qPrintable(text + " and " + taken.value(letter) + ": both " + letter));
                taken.insert(letter, text);
            }
        }
        QVERIFY(menus.size() >= 3);  // File, and Open Recent in it
    }

    // Where popups are windows of their own (X11; here offscreen), another window taking the
    // keyboard closes them: they would float over it. (Under Wayland they stay:
    // WaylandPopupTest.)
    void AnotherWindowClosesThePopups() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        Type(Editor(dlg), "1+2!");
        QVERIFY(ExplanationShown(dlg));
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!ExplanationShown(dlg));
    }

    // Escape, F2 again, typing and a caret move close the explanation; Escape then does not
    // close the pad, and a typed key still reaches the text.
    void ExplainCloses_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Escape") << "1+2!~"
                                << "1+2" << false;
        QTest::newRow("F2 again") << "1+2!!"
                                  << "1+2" << false;
        QTest::newRow("Shift+F2 twice") << "1+2??"
                                        << "1+2" << false;
        QTest::newRow("F2 after Shift+F2") << "1+2?!"
                                           << "1+2" << false;
        QTest::newRow("typing: the key goes on") << "1+2!4"
                                                 << "1+24" << false;
        QTest::newRow("a caret move") << "1+2!["
                                      << "1+2" << false;
        QTest::newRow("Backspace") << "1+2!<"
                                   << "1+" << false;
        QTest::newRow("Enter evaluates as usual") << "1+2!>"
                                                  << "1+2\n3\n"
                                                  << false;
        QTest::newRow("open again") << "1+2!!!"
                                    << "1+2" << true;
    }

    void ExplainCloses() {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        Type(Editor(dlg), keys);
        QCOMPARE(ExplanationShown(dlg), shown);
        QCOMPARE(Editor(dlg).toPlainText(), text);
        QVERIFY(dlg.isVisible());
        if (shown) Type(Editor(dlg), "~");
        QVERIFY(dlg.isVisible());
        Type(Editor(dlg), "~");  // the next Escape closes the pad, as always
        QVERIFY(!dlg.isVisible());
    }

    // F2 explains the whole of the caret's line, also one shown wrapped, as long as it can at
    // once; a longer line is said to be too long, its start shown, and is not read.
    void ExplainOfALongLine_data() {
        QTest::addColumn<int>("ones");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2,000 ones: 3,999 characters") << 2000 << "result:     2000";
        QTest::newRow("2,500 ones: 4,999 characters")
            << 2500 << "too long:   the line has more than 4096 bytes;";
        QTest::newRow("40,000 ones: shown wrapped, the caret in its last piece")
            << 40000 << "too long:   the line has more than 4096 bytes;";
    }

    void ExplainOfALongLine() {
        QFETCH(int, ones);
        QFETCH(QString, shown);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QString line = QStringLiteral("1");
        for (int i = 1; i < ones; ++i)
            line += QStringLiteral("+1");
        Editor(dlg).insertPlainText(line);
        Type(Editor(dlg), "!");
        QVERIFY(ExplanationShown(dlg));
        const QString text = Explanation(dlg)->Text();
        QVERIFY2(text.startsWith("line:       1+1+1+1"), qPrintable(text));
        QVERIFY2(text.contains(shown), qPrintable(text));
        QCOMPARE(Editor(dlg).toPlainText(), line);
    }

    // The explanation runs the line on a copy: assignments and "#" change nothing for real.
    void ExplainChangesNoVariable() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        Type(Editor(dlg), "x = 5>x = 7!");
        QVERIFY(Explanation(dlg)->Text().contains("nothing:    the line gives no result"));
        Type(Editor(dlg), "~<<<<<x>#>");
        QCOMPARE(PadText(dlg), QByteArray("x = 5\r\nx\r\n5\r\n#\r\n5\r\n"));
    }

    void CompletionOffersAndTabInserts_data() {
        QTest::addColumn<QString>("keys");  // typed up to the list
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("accept");  // keys then: Tab, moves, ...
        QTest::addColumn<QString>("text");    // "|" marks the caret

        QTest::newRow("a built-in after two letters") << "sq" << QStringList{"sqrt(x)"} << "\t"
                                                      << "sqrt(|";
        QTest::newRow("a variable after its first letters")
            << "value = 5>va" << QStringList{"value = 5"} << "\t"
            << "value = 5\nvalue|";
        QTest::newRow("Down picks the next")
            << "he" << QStringList{"help()", "hex2int(text)"} << "}\t"
            << "hex2int(|";
        QTest::newRow("Up stops at the first")
            << "he" << QStringList{"help()", "hex2int(text)"} << "{\t"
            << "help()|";
        QTest::newRow("typing narrows") << "int" << QStringList{"int2hex(x)"} << "\t"
                                        << "int2hex(|";
        QTest::newRow("Ctrl+Space after one letter")
            << "f_" << QStringList{"fabs(x)", "find(text, part)", "floor(x)"} << "}\t"
            << "find(|";
        QTest::newRow("inside a call") << "1 + ma" << QStringList{"max(a, b)"} << "\t"
                                       << "1 + max(|";
        QTest::newRow("before an open parenthesis") << "(2)[[[sq_" << QStringList{"sqrt(x)"} << "\t"
                                                    << "sqrt|(2)";
        QTest::newRow("the whole word is replaced") << "sqxx[[_" << QStringList{"sqrt(x)"} << "\t"
                                                    << "sqrt(|";
    }

    void CompletionOffersAndTabInserts() {
        QFETCH(QString, keys);
        QFETCH(QStringList, offered);
        QFETCH(QString, accept);
        QFETCH(QString, text);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        Type(Editor(dlg), keys);
        QCOMPARE(Offered(dlg), offered);
        QCOMPARE(QApplication::focusWidget(), &Editor(dlg));
        Type(Editor(dlg), accept);
        QVERIFY(!CompletionShown(dlg));
        QCOMPARE(Editor(dlg).toPlainText(), QString(text).remove(u'|'));
        QCOMPARE(Editor(dlg).textCursor().position(), text.indexOf(u'|'));
    }

    // The list's own keys stop there; Enter evaluates the line as typed.
    void CompletionKeys_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("padOpen");
        QTest::newRow("Escape closes only the list") << "sq~"
                                                     << "sq" << false << true;
        QTest::newRow("the next Escape closes the pad") << "sq~~"
                                                        << "sq" << false << false;
        QTest::newRow("Enter evaluates as typed") << "sq>"
                                                  << "sq\nUnknown variable sq.0 vars: at Op 0/1\n"
                                                  << false << true;
        QTest::newRow("a character no name holds closes") << "sq("
                                                          << "sq(" << false << true;
        QTest::newRow("no match closes") << "sqx"
                                         << "sqx" << false << true;
        QTest::newRow("Backspace widens") << "sqr<"
                                          << "sq" << true << true;
        QTest::newRow("leaving the word closes") << "sq[["
                                                 << "sq" << false << true;
        QTest::newRow("one letter does not open") << "s"
                                                  << "s" << false << true;
        QTest::newRow("a number does not open") << "1e"
                                                << "1e" << false << true;
        QTest::newRow("a string does not open") << "'sq"
                                                << "'sq" << false << true;
        QTest::newRow("a comment does not open") << "// sq"
                                                 << "// sq" << false << true;
        QTest::newRow("a whole name does not open") << "x = 1>xy = 2>xy"
                                                    << "x = 1\nxy = 2\nxy" << false << true;
        QTest::newRow("Tab without a list is a tab") << "1\t"
                                                     << "1\t" << false << true;
    }

    void CompletionKeys() {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QFETCH(bool, padOpen);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        Type(Editor(dlg), keys);
        QCOMPARE(Editor(dlg).toPlainText(), text);
        QCOMPARE(CompletionShown(dlg), shown);
        QCOMPARE(dlg.isVisible(), padOpen);
    }

    // Ctrl+Space with no word offers everything, the pad's variables with their values.
    void CompletionOfEverything() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        Type(Editor(dlg), "rate = 1.27>6*7>_");
        const QStringList offered = Offered(dlg);
        QVERIFY(offered.contains("# = 42"));
        QVERIFY(offered.contains("rate = 1.27"));
        QVERIFY(offered.contains("sqrt(x)"));
        QVERIFY(offered.contains("int2hex(x)"));
        QVERIFY(!offered.contains("add(a, b)"));
    }

    void CompletionByClick() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        Type(Editor(dlg), "he");
        QVERIFY(CompletionShown(dlg));
        QListWidget* list = Completion(dlg)->findChild<QListWidget*>();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        QCOMPARE(Editor(dlg).toPlainText(), QString("hex2int("));
        QVERIFY(!CompletionShown(dlg));
        QCOMPARE(QApplication::focusWidget(), &Editor(dlg));
    }

    // F1 opens the reference; F1 again brings the same window; its filter finds by any word;
    // Escape closes it and leaves the pad open.
    void Reference() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        Type(Editor(dlg), "1+2");
        QTest::keyClick(&Editor(dlg), Qt::Key_F1);
        auto* reference = dlg.findChild<KReferenceWindow*>();
        QVERIFY(reference);
        QVERIFY(QTest::qWaitForWindowExposed(reference));
        QCOMPARE(reference->windowTitle(), QString("Lintrel reference"));
        QVERIFY(reference->ShownText().contains("sqrt(x)"));
        QVERIFY(reference->ShownText().contains("8/2*2  \u21d2  2"));
        QVERIFY(!reference->ShownText().contains("Usual precedence is on"));

        auto* filter = reference->findChild<QLineEdit*>(QStringLiteral("referenceFilter"));
        QTest::keyClicks(filter, "hex2int");
        QVERIFY(reference->ShownText().contains("hex2int(text)"));
        QVERIFY(!reference->ShownText().contains("sqrt(x)"));
        filter->setText("STRING case");  // every word, in any case
        QVERIFY(reference->ShownText().contains("Strings and case"));
        QVERIFY(!reference->ShownText().contains("Numbers"));
        filter->setText("nosuchword");
        QVERIFY(reference->ShownText().contains("No entry holds every word of \"nosuchword\""));

        QTest::keyClick(&Editor(dlg), Qt::Key_F1);
        QCOMPARE(dlg.findChildren<KReferenceWindow*>().size(), 1);
        QVERIFY(reference->isVisible());
        QCOMPARE(filter->selectedText(), QString("nosuchword"));  // ready for new words

        QTest::keyClick(filter, Qt::Key_Escape);
        QVERIFY(!reference->isVisible());
        QVERIFY(dlg.isVisible());
        QCOMPARE(Editor(dlg).toPlainText(), QString("1+2"));
    }

    // The reference follows the precedence chosen, also while it is open.
    void ReferenceUnderUsualPrecedence() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QTest::keyClick(&Editor(dlg), Qt::Key_F1);
        auto* reference = dlg.findChild<KReferenceWindow*>();
        QVERIFY(reference->ShownText().contains("1-2+3  \u21d2  -4"));
        UsualPrecedence(dlg).trigger();
        QVERIFY(reference->ShownText().contains("1-2+3  \u21d2  2"));
        QVERIFY(reference->ShownText().contains("Usual precedence is on"));
    }

    // The choice is off by default, changes what Enter writes, and survives a restart.
    void UsualPrecedenceIsKept() {
        {
            CLintrelDlg dlg(*config);
            QVERIFY(Open(dlg));
            QVERIFY(UsualPrecedence(dlg).isCheckable());
            QVERIFY(!UsualPrecedence(dlg).isChecked());
            Type(Editor(dlg), "1-2+3>");
            UsualPrecedence(dlg).trigger();
            Type(Editor(dlg), "1-2+3>1e-3>");
            QCOMPARE(PadText(dlg), QByteArray("1-2+3\r\n-4\r\n1-2+3\r\n2\r\n1e-3\r\n0.001\r\n"));
            Type(Editor(dlg), "~");
        }
        Restart();
        QCOMPARE(config->GetString(KString("Language/UsualPrecedence"), "", -1).Compare("1"), 0);
        {
            CLintrelDlg dlg(*config);
            QVERIFY(Open(dlg));
            QVERIFY(UsualPrecedence(dlg).isChecked());
            Editor(dlg).moveCursor(QTextCursor::End);
            Type(Editor(dlg), "2^3^2>");
            QVERIFY(PadText(dlg).endsWith("2^3^2\r\n512\r\n"));
            // Under usual precedence 1e-3 is one number for the highlighter too.
            const QTextBlock block = Editor(dlg).document()->findBlockByNumber(4);
            QCOMPARE(block.text(), QString("1e-3"));
            const QTextCharFormat number = Editor(dlg).Highlighter().Format(KPadStyle::Number);
            const auto minusIsNumber = [&] {
                bool isNumber = false;
                for (const QTextLayout::FormatRange& r : block.layout()->formats())
                    if (r.start <= 2 && 2 < r.start + r.length) isNumber = r.format == number;
                return isNumber;
            };
            QVERIFY(minusIsNumber());
            // Turned off, the line shown is styled again: the sign is an operator once more.
            UsualPrecedence(dlg).trigger();
            QVERIFY(!minusIsNumber());
            Type(Editor(dlg), "~");
        }
        Restart();
        QCOMPARE(config->GetString(KString("Language/UsualPrecedence"), "", -1).Compare("0"), 0);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QVERIFY(!UsualPrecedence(dlg).isChecked());
    }
};

QTEST_MAIN(PadAssistTest)
#include "PadAssistTest.moc"
