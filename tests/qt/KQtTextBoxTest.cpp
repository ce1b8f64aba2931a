// The text box over QPlainTextEdit: byte positions of the pad's UTF-8, CR LF text against the
// editor's lines, and the KTextBox operations the pad logic relies on.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "config/KConfig.h"
#include "pad/qt/KQtLineMark.h"
#include "pad/qt/KQtTextBox.h"
#include "pad/qt/KUtf8Text.h"
#include "pad/state/KMemoryWindowFrame.h"
#include "pad/state/PadSaver.h"
#include "pad/state/PadState.h"

namespace {

// The pad text as the box reports it, line by line.
std::string PadText(KQtTextBox& box) {
    std::string text;
    char line[8192];
    for (int i = 0; i < box.LineCount(); ++i) {
        if (i > 0) text += "\r\n";
        text.append(line, static_cast<size_t>(box.GetLine(i, line, sizeof line)));
    }
    return text;
}

// The pad text worked out independently, from Qt's own UTF-8 encoder.
std::string ReferenceText(const QPlainTextEdit& editor) {
    QByteArray bytes = editor.toPlainText().toUtf8();
    bytes.replace("\n", "\r\n");
    return bytes.toStdString();
}

// Every line of the pad text, however long.
std::string WholePadText(KQtTextBox& box) {
    std::string text;
    for (int i = 0; i < box.LineCount(); ++i) {
        if (i > 0) text += "\r\n";
        std::string line(static_cast<size_t>(box.LineLength(i)) + 1, '\0');
        line.resize(
            static_cast<size_t>(box.GetLine(i, line.data(), static_cast<int>(line.size()))));
        text += line;
    }
    return text;
}

// The text a save stores, joined as the next opening joins it.
std::string SavedText(KQtTextBox& box) {
    KConfig config;
    KMemoryWindowFrame window;
    SavePadState(box, window, config);
    std::string text;
    const int lines = config.GetInt("Text/Lines", 0, KConfig::kAnyLayer);
    for (int i = 0; i < lines; ++i) {
        if (i > 0) text += "\r\n";
        const KString line = config.GetString(KString::Format("Text/Line_%d", i), "", -1);
        text.append(line.CStr(), static_cast<size_t>(line.Length()));
    }
    return text;
}

// A pad of three lines whose middle one is shown in pieces: "1+2", kLongChars characters
// that never repeat within a piece (so that a piece out of place shows), "last".
constexpr int kLongChars = 70000;
constexpr int kPiece = 8192;
constexpr int kLongStart = 5;  // the long line's first byte
std::string LongLinePad() {
    std::string line;
    for (int i = 0; i < kLongChars; ++i)
        line += static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return "1+2\r\n" + line + "\r\nlast";
}

// An edit a user makes in the editor of LongLinePad, and the pad text it must give: the
// original with `removed` bytes from `at` replaced by `inserted`.
struct KPieceEdit {
    const char* name;
    std::function<void(QPlainTextEdit&)> edit;
    int at, removed;
    const char* inserted;
};

// The editor's cursor at column of block, where block 1 is the long line's first piece.
QTextCursor At(QPlainTextEdit& editor, int block, int column) {
    QTextCursor cursor(editor.document()->findBlockByNumber(block));
    cursor.setPosition(cursor.position() + column);
    return cursor;
}

void Key(QPlainTextEdit& editor, int block, int column, Qt::Key key) {
    editor.setTextCursor(At(editor, block, column));
    QTest::keyClick(&editor, key);
}

void Select(QPlainTextEdit& editor, int block, int column, int toBlock, int toColumn) {
    QTextCursor cursor = At(editor, block, column);
    cursor.setPosition(At(editor, toBlock, toColumn).position(), QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

int PieceByte(int block, int column) {
    return kLongStart + (block - 1) * kPiece + column;
}

const KPieceEdit kPieceEdits[] = {
    {"select all, Delete",
     [](QPlainTextEdit& e) {
         e.selectAll();
         QTest::keyClick(&e, Qt::Key_Delete);
     },
     0, kLongStart + kLongChars + 6, ""},
    {"Backspace at a piece's start", [](QPlainTextEdit& e) { Key(e, 3, 0, Qt::Key_Backspace); }, 0,
     0, ""},
    {"Delete at a piece's end", [](QPlainTextEdit& e) { Key(e, 2, kPiece, Qt::Key_Delete); }, 0, 0,
     ""},
    {"Backspace twice across a piece's start",
     [](QPlainTextEdit& e) {
         Key(e, 3, 1, Qt::Key_Backspace);
         QTest::keyClick(&e, Qt::Key_Backspace);
         QTest::keyClick(&e, Qt::Key_Backspace);
     },
     PieceByte(2, kPiece - 1), 2, ""},
    {"Backspace at the start of the line after",
     [](QPlainTextEdit& e) { Key(e, 10, 0, Qt::Key_Backspace); }, kLongStart + kLongChars, 2, ""},
    {"Enter inside a piece", [](QPlainTextEdit& e) { Key(e, 3, 100, Qt::Key_Return); },
     PieceByte(3, 100), 0, "\r\n"},
    {"Enter at a piece's start", [](QPlainTextEdit& e) { Key(e, 3, 0, Qt::Key_Return); },
     PieceByte(3, 0), 0, "\r\n"},
    {"Enter at a piece's end", [](QPlainTextEdit& e) { Key(e, 3, kPiece, Qt::Key_Return); },
     PieceByte(3, kPiece), 0, "\r\n"},
    {"Enter in the first piece", [](QPlainTextEdit& e) { Key(e, 1, 10, Qt::Key_Return); },
     PieceByte(1, 10), 0, "\r\n"},
    {"a piece split, then its first part deleted",
     [](QPlainTextEdit& e) {
         Key(e, 3, 100, Qt::Key_Return);
         Select(e, 2, kPiece, 3, 100);
         QTest::keyClick(&e, Qt::Key_Delete);
     },
     PieceByte(3, 0), 100, "\r\n"},
    {"paste of several lines into a piece",
     [](QPlainTextEdit& e) {
         QGuiApplication::clipboard()->setText(QStringLiteral("x\ny\nz"));
         e.setTextCursor(At(e, 4, 7));
         e.paste();
     },
     PieceByte(4, 7), 0, "x\r\ny\r\nz"},
    {"typing over a selection across pieces",
     [](QPlainTextEdit& e) {
         Select(e, 1, 100, 3, 50);
         QTest::keyClicks(&e, "q");
     },
     PieceByte(1, 100), 2 * kPiece - 50, "q"},
    {"a line break typed over a selection across pieces",
     [](QPlainTextEdit& e) {
         Select(e, 2, 100, 4, 50);
         QTest::keyClick(&e, Qt::Key_Return);
     },
     PieceByte(2, 100), 2 * kPiece - 50, "\r\n"},
};

// "\xe2\x82\xac" is the euro sign (3 bytes, 1 QChar); "\xf0\x9f\x98\x80" a smiley (4 bytes,
// 2 QChars); "\xc3\xa9" e acute (2 bytes, 1 QChar).
const char* const kMixed = "\xc3\xa9=1\r\n\xe2\x82\xac\r\n\xf0\x9f\x98\x80+1\r\n\r\nend";

}  // namespace

class KQtTextBoxTest : public QObject {
    Q_OBJECT

private slots:
    void PositionOfByte_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::newRow("empty") << QByteArray("") << 0 << 0 << 0;
        QTest::newRow("end of one line") << QByteArray("abc") << 3 << 0 << 3;
        QTest::newRow("before CR") << QByteArray("ab\r\ncd") << 2 << 0 << 2;
        QTest::newRow("between CR and LF") << QByteArray("ab\r\ncd") << 3 << 0 << 2;
        QTest::newRow("after LF") << QByteArray("ab\r\ncd") << 4 << 1 << 0;
        QTest::newRow("end of text") << QByteArray("ab\r\ncd") << 6 << 1 << 2;
        QTest::newRow("past the end") << QByteArray("ab\r\ncd") << 99 << 1 << 2;
        QTest::newRow("negative") << QByteArray("ab\r\ncd") << -5 << 0 << 0;
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << 4 << 2 << 0;
        QTest::newRow("after 2-byte char") << QByteArray(kMixed) << 2 << 0 << 1;
        QTest::newRow("inside 2-byte char") << QByteArray(kMixed) << 1 << 0 << 0;
        QTest::newRow("line after non-ASCII") << QByteArray(kMixed) << 6 << 1 << 0;
        QTest::newRow("after 3-byte char") << QByteArray(kMixed) << 9 << 1 << 1;
        QTest::newRow("after surrogate pair") << QByteArray(kMixed) << 15 << 2 << 2;
        QTest::newRow("inside surrogate pair") << QByteArray(kMixed) << 13 << 2 << 0;
        QTest::newRow("last line") << QByteArray(kMixed) << 21 << 4 << 0;
        QTest::newRow("end after non-ASCII") << QByteArray(kMixed) << 24 << 4 << 3;
    }

    void PositionOfByte() {
        QFETCH(QByteArray, text);
        QFETCH(int, bytes);
        QFETCH(int, line);
        QFETCH(int, column);
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        box.SetText(text.constData());
        const QTextBlock block = editor.document()->findBlockByNumber(line);
        QCOMPARE(box.PositionFromByte(bytes), block.position() + column);
    }

    // Every character boundary survives the trip to the editor and back, as a caret and as
    // both ends of a selection: what is saved is what is restored.
    void SelectionRoundTrip() {
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        box.SetText(kMixed);
        const std::string text = kMixed;
        QCOMPARE(box.ByteLength(), static_cast<int>(text.size()));
        std::vector<int> boundaries;
        for (int i = 0; i <= static_cast<int>(text.size()); ++i) {
            const bool continuation = i < static_cast<int>(text.size()) &&
                                      (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
            const bool insideBreak = i > 0 && text[i - 1] == '\r';
            if (!continuation && !insideBreak) boundaries.push_back(i);
        }
        for (int start : boundaries) {
            for (int end : boundaries) {
                if (end < start) continue;
                box.SetSelection(start, end);
                int gotStart = -1, gotEnd = -1;
                box.GetSelection(gotStart, gotEnd);
                QCOMPARE(gotStart, start);
                QCOMPARE(gotEnd, end);
                QCOMPARE(editor.textCursor().position(),
                         editor.textCursor().selectionEnd());  // the caret at the end
            }
        }
    }

    void SetSelectionWithoutStart() {
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        box.SetText("abc\r\ndef");
        box.SetSelection(-1, 6);
        int start = -1, end = -1;
        box.GetSelection(start, end);
        QCOMPARE(start, 6);
        QCOMPARE(end, 6);
        box.SetSelection(7, 2);  // a start after the end still puts the caret at the end
        QCOMPARE(editor.textCursor().position(), 2);
        QCOMPARE(editor.textCursor().selectedText(),
                 QString("c") + QChar::ParagraphSeparator + "de");
    }

    void LineFromChar_data() {
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("line");
        QTest::newRow("start") << 0 << 0;
        QTest::newRow("CR") << 2 << 0;
        QTest::newRow("LF") << 3 << 0;
        QTest::newRow("next line") << 4 << 1;
        QTest::newRow("inside non-ASCII") << 5 << 1;
        QTest::newRow("last LF") << 10 << 1;
        QTest::newRow("empty last line") << 11 << 2;
        QTest::newRow("past the end") << 500 << 2;
        QTest::newRow("negative") << -1 << -1;
    }

    void LineFromChar() {
        QFETCH(int, pos);
        QFETCH(int, line);
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        box.SetText(
            "ab\r\n\xe2\x82\xac"
            "cd\r\n");
        QCOMPARE(box.LineFromChar(pos), line);
    }

    void GetLine() {
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        box.SetText("1+2\r\n\xc3\xa9t\xc3\xa9\r\n");
        char buffer[16] = {};
        QCOMPARE(box.GetLine(1, buffer, 16), 5);
        QCOMPARE(QByteArray(buffer, 5), QByteArray("\xc3\xa9t\xc3\xa9"));
        QCOMPARE(box.GetLine(1, buffer, 2), 2);   // cut at max bytes, even inside a character
        QCOMPARE(box.GetLine(2, buffer, 16), 0);  // the empty line after the last break
        QCOMPARE(box.GetLine(3, buffer, 16), 0);  // no such line
        QCOMPARE(box.GetLine(-1, buffer, 16), 0);
        QCOMPARE(box.LineCount(), 3);
    }

    void LineBreaksBecomeLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("padText");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty") << QByteArray("") << QByteArray("") << 1;
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << QByteArray("a\r\nb") << 2;
        QTest::newRow("trailing CR LF") << QByteArray("a\r\n") << QByteArray("a\r\n") << 2;
        QTest::newRow("lone LF") << QByteArray("a\nb") << QByteArray("a\r\nb") << 2;
        QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb") << 2;
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb") << 3;
    }

    void LineBreaksBecomeLines() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, padText);
        QFETCH(int, lines);
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        box.SetText(text.constData());
        QCOMPARE(QByteArray::fromStdString(PadText(box)), padText);
        QCOMPARE(box.LineCount(), lines);
        QCOMPARE(box.ByteLength(), static_cast<int>(padText.size()));
    }

    void ReplaceSelection() {
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        box.SetText("12+34");
        box.SetSelection(3, 3);
        box.ReplaceSelection("\r\n");
        box.ReplaceSelection("46\r\n");
        QCOMPARE(PadText(box), std::string("12+\r\n46\r\n34"));
        int start = -1, end = -1;
        box.GetSelection(start, end);
        QCOMPARE(start, 9);  // right after the insertion, at the start of "34"
        QCOMPARE(end, 9);
        QVERIFY(editor.document()->isUndoAvailable());  // the pad's edits can be undone

        box.SetSelection(0, 4);  // an end between CR and LF keeps the line break
        box.ReplaceSelection("\xc3\xa9");
        QCOMPARE(PadText(box), std::string("\xc3\xa9\r\n46\r\n34"));
        box.SetSelection(0, 4);  // the selection takes the line break with it
        box.ReplaceSelection("\xc3\xa9");
        QCOMPARE(PadText(box), std::string("\xc3\xa9"
                                           "46\r\n34"));
        box.GetSelection(start, end);
        QCOMPARE(end, 2);
        box.ReplaceSelection("");
        QCOMPARE(PadText(box), std::string("\xc3\xa9"
                                           "46\r\n34"));
    }

    // Edits made through the editor itself, as the user types, move the byte positions of
    // every later line; the cached line starts must follow.
    void MappingFollowsEdits() {
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        box.SetText(text.c_str());
        QCOMPARE(box.LineFromChar(box.ByteLength()), 300);  // fills the cache

        QTextCursor cursor(editor.document()->findBlockByNumber(10));
        editor.setTextCursor(cursor);
        // Typed as one key event, the way an input method delivers characters beyond Latin-1.
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier,
                        QString::fromUtf8("\xc3\xa9\xe2\x82\xac"));
        QApplication::sendEvent(&editor, &typed);
        QTest::keyClick(&editor, Qt::Key_Return);
        cursor = QTextCursor(editor.document()->findBlockByNumber(250));
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.removeSelectedText();  // joins lines 249 and 250

        const std::string reference = ReferenceText(editor);
        QCOMPARE(PadText(box), reference);
        QCOMPARE(box.ByteLength(), static_cast<int>(reference.size()));
        for (int line = 0; line < box.LineCount(); line += 7) {
            const int pos = editor.document()->findBlockByNumber(line).position();
            const QString before = editor.toPlainText().left(pos);
            const int bytes = static_cast<int>(before.toUtf8().size() + before.count(u'\n'));
            QCOMPARE(box.ByteFromPosition(pos), bytes);
            QCOMPARE(box.LineFromChar(bytes), line);
            QCOMPARE(box.PositionFromByte(bytes), pos);
        }
    }

    // A line too long to lay out at once is shown over several blocks, and is still one line
    // to the pad: its bytes, length and positions, its marks' neighbours, and what a line break
    // typed into it does (it ends the line there, and the rest stays one line).
    void LongLineIsShownWrapped() {
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        // Smileys (two QChars each) so that some piece boundaries fall between the halves of
        // a pair, and a few hundred thousand characters.
        std::string longLine;
        for (int i = 0; i < 50000; ++i)
            longLine += i % 3 ? "ab" : "\xf0\x9f\x98\x80";
        const std::string text = "1+2\r\n" + longLine + "\r\nlast";
        box.SetText(text.c_str());
        QCOMPARE(box.LineCount(), 3);
        QVERIFY(editor.document()->blockCount() > 10);
        for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next())
            QVERIFY(b.text().size() <= 65536);
        std::vector<char> line(longLine.size() + 10);
        QCOMPARE(box.GetLine(1, line.data(), static_cast<int>(line.size())),
                 static_cast<int>(longLine.size()));
        QCOMPARE(std::string(line.data(), longLine.size()), longLine);
        QCOMPARE(box.LineLength(1), static_cast<int>(longLine.size()));
        QCOMPARE(box.ByteLength(), static_cast<int>(text.size()));
        QCOMPARE(ReferenceText(editor).size() > text.size(), true);  // the pieces' breaks
        box.SetLineKind(2, KLineKind::Result);
        QCOMPARE(box.LineKinds(),
                 (std::vector<KLineKind>{KLineKind::Input, KLineKind::Input, KLineKind::Result}));
        QCOMPARE(box.GetLineKind(2), KLineKind::Result);

        // Byte positions across the pieces, boundaries among them, come back as they went.
        for (int bytes : {5, 6, 8192 + 5, 20001, 65536, static_cast<int>(text.size()) - 6,
                          static_cast<int>(text.size()) - 4, static_cast<int>(text.size())}) {
            int at = bytes;
            while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
                --at;  // the start of its character
            box.SetSelection(at, at);
            int start = -1, end = -1;
            box.GetSelection(start, end);
            QCOMPARE(end, at);
            QCOMPARE(box.LineFromChar(at),
                     at < 5 ? 0 : (at < 5 + static_cast<int>(longLine.size()) + 2 ? 1 : 2));
        }

        // A line break typed in the middle ends the line there; the rest is one line.
        const int split = 5 + 30000;  // a character boundary: 30000 is a multiple of 8 bytes
        QCOMPARE(30000 % 8, 0);
        box.SetSelection(split, split);
        box.ReplaceSelection("\r\n");
        QCOMPARE(box.LineCount(), 4);
        QCOMPARE(box.LineLength(1), 30000);
        QCOMPARE(box.LineLength(2), static_cast<int>(longLine.size()) - 30000);
        std::vector<char> rest(longLine.size());
        const int n = box.GetLine(2, rest.data(), static_cast<int>(rest.size()));
        QCOMPARE(std::string(rest.data(), static_cast<size_t>(n)), longLine.substr(30000));
        QCOMPARE(box.GetLineKind(3), KLineKind::Result);
        const KEditedLines edited = box.TakeEditedLines();
        QCOMPARE(edited.first, 0);  // with wrapped lines, any line may have changed
        QCOMPARE(edited.tail, 0);

        // A text without long lines is back to one block a line.
        box.SetText("a\r\nb");
        QCOMPARE(editor.document()->blockCount(), 2);
        QCOMPARE(box.LineCount(), 2);
    }

    // Undo and redo of any edit bring back the text and the lines it makes: a piece taken away
    // and brought back continues its line again, and a block break the user made starts one.
    void PieceEditsUndoAndRedo_data() {
        QTest::addColumn<int>("row");
        for (size_t i = 0; i < std::size(kPieceEdits); ++i)
            QTest::newRow(kPieceEdits[i].name) << static_cast<int>(i);
    }

    void PieceEditsUndoAndRedo() {
        QFETCH(int, row);
        const KPieceEdit& e = kPieceEdits[row];
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        const std::string original = LongLinePad();
        box.SetText(original.c_str());
        QCOMPARE(editor.document()->blockCount(), 11);
        QVERIFY(!editor.document()->isUndoAvailable());

        e.edit(editor);
        std::string edited = original;
        edited.replace(static_cast<size_t>(e.at), static_cast<size_t>(e.removed), e.inserted);
        const int editedLines =
            static_cast<int>(std::count(edited.begin(), edited.end(), '\n')) + 1;
        QCOMPARE(WholePadText(box), edited);
        QCOMPARE(box.LineCount(), editedLines);

        while (editor.document()->isUndoAvailable())
            editor.undo();
        QCOMPARE(box.LineCount(), 3);
        QCOMPARE(WholePadText(box), original);
        QCOMPARE(SavedText(box), original);
        QCOMPARE(editor.document()->blockCount(), 11);

        while (editor.document()->isRedoAvailable())
            editor.redo();
        QCOMPARE(box.LineCount(), editedLines);
        QCOMPARE(SavedText(box), edited);
    }

    // An edit in two places at once, as a drop that moves text makes: the change Qt reports
    // spans the pieces between them, yet only the line break put in starts a line.
    void EditInTwoPlacesAtOnce() {
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        const std::string original = LongLinePad();
        box.SetText(original.c_str());
        QTextCursor group(editor.document());
        group.beginEditBlock();
        QTextCursor first = At(editor, 0, 0);
        first.deleteChar();
        QTextCursor drop = At(editor, 6, 7);
        const int from = drop.position();
        drop.insertText(QStringLiteral("1\n"));
        box.InsertedBetween(from, drop.position());
        group.endEditBlock();
        std::string edited = original;
        edited.insert(static_cast<size_t>(PieceByte(6, 7)), "1\r\n");
        edited.erase(0, 1);
        QCOMPARE(WholePadText(box), edited);
        QCOMPARE(box.LineCount(), 4);
        editor.undo();
        QCOMPARE(SavedText(box), original);
        editor.redo();
        QCOMPARE(SavedText(box), edited);
    }

    // The box follows edits of a text with a long line from the line each touched; what it
    // then tells (lines, bytes, the caret's byte) is what the blocks say when read afresh from
    // the top: edits by the user, by the pad in steps, undo and redo, all over the text.
    void EditsAroundPiecesAreFollowed() {
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        box.SetText(LongLinePad().c_str());
        QTextDocument& document = *editor.document();
        std::srand(7);
        for (int i = 0; i < 300; ++i) {
            const int end = document.characterCount() - 1;
            QTextCursor cursor(&document);
            cursor.setPosition(std::rand() % (end + 1));
            if (std::rand() % 3 == 0)
                cursor.setPosition(std::min(end, cursor.position() + std::rand() % 20000),
                                   QTextCursor::KeepAnchor);
            editor.setTextCursor(cursor);
            switch (std::rand() % 6) {
                case 0:
                    QTest::keyClick(&editor, Qt::Key_Return);
                    break;
                case 1:
                    QTest::keyClick(&editor, Qt::Key_Backspace);
                    break;
                case 2:
                    QTest::keyClicks(&editor, "ab");
                    break;
                case 3:  // as Enter does: a break, a look at the caret, an outcome
                    box.RunAsOneStep([&] {
                        box.ReplaceSelection("\r\n");
                        int start = 0, caret = 0;
                        box.GetSelection(start, caret);
                        box.ReplaceSelection("x\r\ny");
                    });
                    break;
                case 4:
                    editor.undo();
                    break;
                case 5:
                    editor.redo();
                    break;
            }
            // The text read afresh: a block that continues a line joins it.
            std::string text;
            int caret = -1;
            for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
                if (b != document.begin() && !ContinuesLine(b)) text += "\r\n";
                if (b.contains(editor.textCursor().position()))
                    caret =
                        static_cast<int>(text.size()) +
                        static_cast<int>(b.text()
                                             .left(editor.textCursor().position() - b.position())
                                             .toUtf8()
                                             .size());
                text += b.text().toStdString();
            }
            QCOMPARE(WholePadText(box), text);
            QCOMPARE(box.ByteLength(), static_cast<int>(text.size()));
            int start = 0, end2 = 0;
            box.GetSelection(start, end2);
            QCOMPARE(end2, caret);
        }
    }

    // The saver stores only the lines the editor's edits touched (TakeEditedLines), yet must
    // leave the store as a save of every line would: edits through the editor itself, as the
    // user types, pastes and deletes, anywhere in the text, each checked against a whole save.
    void SavingEditedLinesMatchesSavingEveryLine() {
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        KConfig config;
        KMemoryWindowFrame window;
        std::string text;
        for (int i = 0; i < 60; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        box.SetText(text.c_str());
        SavePadState(box, window, config);
        KPadSaver saver(box, window, config);
        saver.Restore();
        QTextDocument& document = *editor.document();
        auto at = [&](int line, int column = 0) {
            QTextCursor cursor(document.findBlockByNumber(line));
            cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
            return cursor;
        };
        const std::vector<std::function<void()>> edits = {
            [&] { at(0).insertText("x"); },
            [&] { at(30, 2).insertText("\n"); },
            [&] {
                QTextCursor c = at(10);
                c.setPosition(at(14, 3).position(), QTextCursor::KeepAnchor);
                c.removeSelectedText();
            },
            [&] { at(5).insertText("a\nb\nc"); },
            [&] { at(59).insertText("end"); },
            [&] {
                QTextCursor c = at(20);
                c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            },
            [&] { at(3, 1).insertText("\n\n"); },
            [&] {
                editor.setTextCursor(at(2, 2));
                QTest::keyClick(&editor, Qt::Key_Backspace);
                QTest::keyClick(&editor, Qt::Key_Delete);
                QTest::keyClicks(&editor, "typed");
            },
        };
        for (size_t i = 0; i < 2 * edits.size(); ++i) {
            edits[i % edits.size()]();
            // Every edit once with a whole store after it, then again in steps of a few lines.
            if (i >= edits.size() && !saver.StoreSome(7)) continue;
            if (i < edits.size()) saver.StoreState();
            KConfig whole;
            SavePadState(box, window, whole);
            const KConfigNode* expected = whole.layers[3].tree->FindPath("Text", false);
            const KConfigNode* saved = config.layers[3].tree->FindPath("Text", false);
            QCOMPARE(saved->children.count, expected->children.count);
            for (int k = 0; k < expected->children.count; ++k) {
                const KString key = KString::Concat(KString("Text/"), expected->children[k]->name);
                QCOMPARE(QByteArray(config.GetString(key, "<missing>", 3).CStr()),
                         QByteArray(expected->children[k]->value.CStr()));
            }
        }
    }

    void Utf8MatchesQt_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QString("a+b");
        QTest::newRow("two-byte") << QString::fromUtf8("\xc3\xa9\xc3\xa0");
        QTest::newRow("three-byte") << QString::fromUtf8("\xe2\x82\xac\xe2\x80\xa8");
        QTest::newRow("four-byte") << QString::fromUtf8("\xf0\x9f\x98\x80x");
    }

    void Utf8MatchesQt() {
        QFETCH(QString, text);
        std::string bytes;
        AppendUtf8(text, bytes);
        QCOMPARE(QByteArray::fromStdString(bytes), text.toUtf8());
        QCOMPARE(Utf8Length(text), static_cast<int>(text.toUtf8().size()));
    }

    // Bytes that are not UTF-8 come back byte for byte, at the byte positions they had, and
    // stay so around what is typed next to them; typed text is UTF-8.
    void UndecodableBytesRoundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("chars");  // what the editor holds for them
        QTest::newRow("Latin-1") << QByteArray("caf\xe9") << 4;
        QTest::newRow("lone continuation") << QByteArray("\x80\xbf") << 2;
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << 2;
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << 3;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << 4;
        QTest::newRow("cut 4-byte") << QByteArray("\xf0\x9f\x98=1") << 5;
        QTest::newRow("mixed") << QByteArray("\xc3\xa9\xe9\xf0\x9f\x98\x80\xff\xc3") << 6;
        QTest::newRow("escape's own UTF-8") << QByteArray("\xed\xb3\xa9") << 3;
    }

    void UndecodableBytesRoundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, chars);
        QPlainTextEdit editor;
        KQtTextBox box(editor);
        const QByteArray text = bytes + "\r\n" + bytes;
        box.SetText(text.constData());
        QCOMPARE(QByteArray::fromStdString(PadText(box)), text);
        QCOMPARE(editor.document()->firstBlock().text().size(), chars);
        QCOMPARE(box.ByteLength(), static_cast<int>(text.size()));
        const int secondLine = static_cast<int>(bytes.size()) + 2;
        QCOMPARE(box.PositionFromByte(secondLine), chars + 1);
        QCOMPARE(box.ByteFromPosition(chars + 1), secondLine);

        box.SetSelection(secondLine, secondLine);
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xc3\xa4+"));
        QApplication::sendEvent(&editor, &typed);
        QCOMPARE(QByteArray::fromStdString(PadText(box)), bytes + "\r\n\xc3\xa4+" + bytes);
    }

    void LoneSurrogateIsReplacementCharacter() {
        const QString text = QString(QChar(0xD800)) + "a";
        std::string bytes;
        AppendUtf8(text, bytes);
        QCOMPARE(QByteArray::fromStdString(bytes), QByteArray("\xef\xbf\xbd"
                                                              "a"));
        QCOMPARE(Utf8Length(text), 4);
        QCOMPARE(Utf8Column(text, 3), 1);
    }
};

QTEST_MAIN(KQtTextBoxTest)
#include "KQtTextBoxTest.moc"
