// Styling on demand in a long pad: the editor styles the lines it shows (and those edited),
// not the whole text; a block comment left open still carries on into lines shown much later,
// and an edit above them that closes or opens one reaches them (also the first opener in a
// text without any); styling is never taken for an edit of the text. Runs on the offscreen platform
// with the pad's editor, highlighter and text box.
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <climits>
#include <string>

#include "pad/PadFunctions.h"
#include "pad/qt/KQtTextBox.h"
#include "pad/qt/editor/KPadEditor.h"
#include "vm/KInterpreter.h"

namespace {

constexpr int kLines = 20000;

// A pad of kLines lines; line i reads "x + i", except those given in `special`.
std::string PadText(const std::vector<std::pair<int, const char*>>& special = {}) {
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        if (i > 0) text += "\r\n";
        const char* own = nullptr;
        for (const auto& [line, content] : special)
            if (line == i) own = content;
        text += own ? own : "x + " + std::to_string(i);
    }
    return text;
}

int StyledLines(const KPadEditor& editor) {
    int styled = 0;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
        styled += KPadHighlighter::IsStyled(block) ? 1 : 0;
    return styled;
}

// The format shown at column of line; an empty format where there is none.
QTextCharFormat ShownFormat(KPadEditor& editor, int line, int column) {
    const QTextBlock block = editor.document()->findBlockByNumber(line);
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (column >= range.start && column < range.start + range.length) return range.format;
    return {};
}

}  // namespace

class PadStylingTest : public QObject {
    Q_OBJECT

    KInterpreter interpreter;

    // The pad's editor at 400 x 300 showing text, opened as the window opens a pad.
    struct KShownPad {
        KPadEditor editor;
        KQtTextBox box{editor};
        KShownPad(const KInterpreter& interpreter, const std::string& text)
            : editor(nullptr, interpreter) {
            editor.setLineWrapMode(QPlainTextEdit::NoWrap);
            editor.resize(400, 300);
            editor.StyleAfter([&] { box.SetText(text.c_str()); });
            box.TakeEditedLines();
            editor.show();
        }
        // Brings line into view at the top and paints.
        void ShowLine(int line) {
            editor.verticalScrollBar()->setValue(line);
            editor.viewport()->repaint();
        }
        // Whether line is on screen, and styled.
        bool Shows(int line) {
            const QTextBlock block = editor.document()->findBlockByNumber(line);
            const QRect shown = editor.viewport()->rect();
            return shown.contains(editor.cursorRect(QTextCursor(block)).topLeft()) &&
                   KPadHighlighter::IsStyled(block);
        }
    };

    static bool IsComment(KShownPad& pad, int line, const KPadHighlighter& styles) {
        return ShownFormat(pad.editor, line, 0) == styles.Format(KPadStyle::Comment);
    }

private slots:
    void initTestCase() {
        interpreter.RegisterBuiltins();
        RegisterPadFunctions(interpreter);
    }

    void OpeningAndScrollingStyleOnlyWhatIsShown() {
        KShownPad pad(interpreter, PadText());
        QVERIFY(QTest::qWaitForWindowExposed(&pad.editor));
        pad.editor.viewport()->repaint();
        const int screen = StyledLines(pad.editor);
        QVERIFY2(screen > 0 && screen < 100, qPrintable(QString::number(screen)));
        QVERIFY(pad.Shows(0));

        pad.ShowLine(12000);
        QVERIFY(pad.Shows(12000));
        QVERIFY(!KPadHighlighter::IsStyled(pad.editor.document()->findBlockByNumber(6000)));
        QVERIFY(StyledLines(pad.editor) < 2 * screen + 10);
        // A number styled as one: the line's styles are those of the tokenizer.
        QCOMPARE(ShownFormat(pad.editor, 12000, 4),
                 pad.editor.Highlighter().Format(KPadStyle::Number));

        // Styles never count as edits: nothing needs saving.
        const KEditedLines edited = pad.box.TakeEditedLines();
        QCOMPARE(edited.first, INT_MAX);
        QCOMPARE(edited.tail, INT_MAX);
    }

    void AnOpenCommentReachesLinesShownLater() {
        // A comment opened on line 10 and closed on line 15000.
        KShownPad pad(interpreter, PadText({{10, "y /* open"}, {15000, "end */ 1"}}));
        QVERIFY(QTest::qWaitForWindowExposed(&pad.editor));
        const KPadHighlighter& styles = pad.editor.Highlighter();

        pad.ShowLine(9000);
        QVERIFY(pad.Shows(9000));
        QVERIFY(IsComment(pad, 9000, styles));
        pad.ShowLine(16000);
        QVERIFY(!IsComment(pad, 16000, styles));

        // Closing the comment on its own line takes the comment's style off the lines below
        // that were shown, at once; opening it again puts it back.
        QTextCursor cursor(pad.editor.document()->findBlockByNumber(10));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QStringLiteral(" */"));
        QVERIFY(!IsComment(pad, 9000, styles));
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
        cursor.removeSelectedText();
        QVERIFY(IsComment(pad, 9000, styles));
        QVERIFY(!IsComment(pad, 16000, styles));
        pad.ShowLine(14000);
        QVERIFY(IsComment(pad, 14000, styles));
        QVERIFY(!IsComment(pad, 15001, styles));
    }

    void TheFirstOpenerReachesLinesShownBeforeAndAfter() {
        // No comment anywhere: lines are styled without working out the lines above them.
        KShownPad pad(interpreter, PadText());
        QVERIFY(QTest::qWaitForWindowExposed(&pad.editor));
        const KPadHighlighter& styles = pad.editor.Highlighter();
        pad.ShowLine(9000);
        QVERIFY(pad.Shows(9000));
        QVERIFY(!IsComment(pad, 9000, styles));

        // An opener typed on line 10 reaches the shown line at once and the others when shown.
        QTextCursor cursor(pad.editor.document()->findBlockByNumber(10));
        cursor.insertText(QStringLiteral("/"));
        QVERIFY(!IsComment(pad, 9000, styles));
        cursor.insertText(QStringLiteral("*"));
        QVERIFY(IsComment(pad, 9000, styles));
        for (int line : {5000, 19999}) {
            pad.ShowLine(line);
            QVERIFY2(IsComment(pad, line, styles), qPrintable(QString::number(line)));
        }
        QVERIFY(!IsComment(pad, 9, styles));
    }
};

QTEST_MAIN(PadStylingTest)
#include "PadStylingTest.moc"
