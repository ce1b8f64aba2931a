#include "pad/qt/KQtTextBox.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "pad/qt/KQtLineMark.h"
#include "pad/qt/KUtf8Text.h"

namespace {

constexpr int kLineBreakBytes = 2;  // CR LF in the pad's text, one separator in the editor's

// A line longer than this many characters is shown in pieces of kPieceChars, one block each:
// the editor lays out a block whole, which for a line of megabytes takes seconds and gigabytes.
constexpr qsizetype kLongestBlock = 65536;
constexpr qsizetype kPieceChars = 8192;
// The text goes into the document in pieces of about this many characters.
constexpr qsizetype kInsertChars = qsizetype{1} << 20;

}  // namespace

KQtTextBox::KQtTextBox(QPlainTextEdit& editor, std::function<void(const QTextBlock&)> restyle)
    : editor(editor), restyle(std::move(restyle)), lineStarts{0} {
    changeWatch = QObject::connect(
        &Document(), &QTextDocument::contentsChange, &editor,
        [this](int position, int /*removed*/, int added) { OnContentsChange(position, added); });
    // A new step of the undo history comes just before the change it made: a change of the
    // same revision is an edit, one of another an undo or a redo.
    editWatch = QObject::connect(&Document(), &QTextDocument::undoCommandAdded, &editor,
                                 [this] { editRevision = Document().revision(); });
}

KQtTextBox::~KQtTextBox() {
    QObject::disconnect(changeWatch);
    QObject::disconnect(editWatch);
}

QTextDocument& KQtTextBox::Document() const {
    return *editor.document();
}

void KQtTextBox::OnContentsChange(int position, int added) {
    if (SettleMarks(Document(), position, added)) {
        Restyle(Document().findBlock(position));
        Restyle(Document().findBlock(position + added));
    }
    // A line break the user put into a piece of a long line, unless it is known already: the
    // edits of the pad and of a paste come to InsertedBetween, other edits make one change
    // each, whose new text this is. Undo and redo bring back formats as they were.
    const int revision = Document().revision();
    if (wrapped && !settling && revision == editRevision && revision != settledRevision)
        InsertedBetween(position, position + added);
    FollowEdit(position, added);
}

void KQtTextBox::FollowEdit(int position, int added) {
    if (wrapped) {
        // The lines that begin before the block where the change begins are as they were,
        // and so is where the line holding the change begins; from there on lines and blocks
        // are worked out again when next needed.
        const int first = std::max(Document().findBlock(position).blockNumber(), 0);
        lineBlocks.erase(std::lower_bound(lineBlocks.begin(), lineBlocks.end(), first),
                         lineBlocks.end());
        lineBlocksWhole = false;
        lineStarts.resize(std::clamp(lineBlocks.size(), size_t{1}, lineStarts.size()));
        edited = {0, 0};
        return;
    }
    // Lines before the one holding the change keep their bytes, so their starts stay right,
    // and so does the start of that line itself.
    const int line = std::max(Document().findBlock(position).blockNumber(), 0);
    if (static_cast<int>(lineStarts.size()) > line + 1) lineStarts.resize(line + 1);
    // The lines after the one where the new text ends are as they were. Qt may count the
    // document's final separator in the change; its block then is not found, and no line
    // counts as untouched.
    const QTextBlock endBlock = Document().findBlock(position + added);
    const int tail = endBlock.isValid() ? Document().blockCount() - 1 - endBlock.blockNumber() : 0;
    edited.first = std::min(edited.first, line);
    edited.tail = std::min(edited.tail, std::max(tail, 0));
}

KEditedLines KQtTextBox::TakeEditedLines() {
    const KEditedLines taken = edited;
    edited = {INT_MAX, INT_MAX};
    return taken;
}

// ---- lines and blocks

bool KQtTextBox::StartsLine(const QTextBlock& block) const {
    return !wrapped || block.blockNumber() == 0 || !ContinuesLine(block);
}

const std::vector<int>& KQtTextBox::LineBlocks() {
    if (!lineBlocksWhole) {
        // ContinuesLine in one walk, from the first block after the lines still known. A piece
        // number lives in a block format of its own, and the blocks of a run of plain lines
        // share theirs: a number is read only where the format changes.
        int number = lineBlocks.empty() ? 0 : lineBlocks.back() + 1;
        QTextBlock block = Document().findBlockByNumber(number);
        qint64 before = PieceNumber(block.previous()), piece = 0;
        int format = -1;
        for (; block.isValid(); block = block.next(), ++number) {
            if (block.blockFormatIndex() != format) {
                format = block.blockFormatIndex();
                piece = PieceNumber(block);
            }
            if (number == 0 || piece == 0 || piece == before) lineBlocks.push_back(number);
            before = piece;
        }
        lineBlocksWhole = true;
    }
    return lineBlocks;
}

QTextBlock KQtTextBox::LineBlock(int line) {
    if (!wrapped) return Document().findBlockByNumber(line);
    const std::vector<int>& starts = LineBlocks();
    if (line < 0 || line >= static_cast<int>(starts.size())) return QTextBlock();
    return Document().findBlockByNumber(starts[static_cast<size_t>(line)]);
}

int KQtTextBox::LineOfBlock(const QTextBlock& block) {
    if (!wrapped) return block.blockNumber();
    const std::vector<int>& starts = LineBlocks();
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), block.blockNumber()) -
                            starts.begin()) -
           1;
}

int KQtTextBox::LineBytes(const QTextBlock& first, QTextBlock* next) const {
    int bytes = Utf8Length(first.text());
    QTextBlock block = first.next();
    for (; block.isValid() && !StartsLine(block); block = block.next())
        bytes += Utf8Length(block.text());
    if (next) *next = block;
    return bytes;
}

// ---- positions

int KQtTextBox::LineStart(int line) {
    while (static_cast<int>(lineStarts.size()) <= line) {
        const int last = static_cast<int>(lineStarts.size()) - 1;
        lineStarts.push_back(lineStarts.back() + LineBytes(LineBlock(last)) + kLineBreakBytes);
    }
    return lineStarts[line];
}

void KQtTextBox::CacheThrough(int bytes) {
    const int lines = LineCount();
    int cached = static_cast<int>(lineStarts.size());
    if (lineStarts.back() > bytes || cached >= lines) return;
    QTextBlock block = LineBlock(cached - 1);
    while (cached < lines && lineStarts.back() <= bytes) {
        QTextBlock next;
        lineStarts.push_back(lineStarts.back() + LineBytes(block, &next) + kLineBreakBytes);
        block = next;
        ++cached;
    }
}

int KQtTextBox::ByteFromPosition(int pos) {
    const QTextBlock block = Document().findBlock(std::max(pos, 0));
    const QString text = block.text();
    const int column = std::clamp(pos - block.position(), 0, static_cast<int>(text.size()));
    const int line = LineOfBlock(block);
    int bytes = LineStart(line);
    // The pieces of a wrapped line before the one that holds pos.
    for (QTextBlock piece = LineBlock(line); piece.isValid() && piece != block;
         piece = piece.next())
        bytes += Utf8Length(piece.text());
    return bytes + Utf8Length(QStringView(text).left(column));
}

int KQtTextBox::PositionFromByte(int bytes) {
    // An offset past the text falls beyond its last line, whose column clamps to its end: so
    // the cache is filled only as far as the offset, not always to the end.
    bytes = std::max(bytes, 0);
    CacheThrough(bytes);
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), bytes);
    const int line = static_cast<int>(after - lineStarts.begin()) - 1;
    QTextBlock block = LineBlock(line);
    int rest = bytes - lineStarts[line];
    for (QTextBlock next = block.next(); next.isValid() && !StartsLine(next); next = next.next()) {
        const int length = Utf8Length(block.text());
        if (rest < length) break;
        rest -= length;
        block = next;
    }
    return block.position() + Utf8Column(block.text(), rest);
}

int KQtTextBox::ByteLength() {
    const int last = LineCount() - 1;
    return LineStart(last) + LineBytes(LineBlock(last));
}

void KQtTextBox::GetSelection(int& start, int& end) {
    const QTextCursor cursor = editor.textCursor();
    start = ByteFromPosition(cursor.selectionStart());
    end = ByteFromPosition(cursor.selectionEnd());
}

int KQtTextBox::LineFromChar(int pos) {
    if (pos < 0) return -1;
    CacheThrough(pos);
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), pos);
    return static_cast<int>(after - lineStarts.begin()) - 1;
}

// ---- lines

int KQtTextBox::GetLine(int i, char* buffer, int max) {
    QTextBlock block = LineBlock(i);
    if (!block.isValid() || max <= 0) return 0;
    // Piece by piece into the buffer: a line of hundreds of megabytes is not held a second
    // time on its way out.
    std::string piece;
    size_t n = 0;
    do {
        piece.clear();
        AppendUtf8(block.text(), piece);
        const size_t taken = std::min(piece.size(), static_cast<size_t>(max) - n);
        std::memcpy(buffer + n, piece.data(), taken);
        n += taken;
        block = block.next();
    } while (block.isValid() && !StartsLine(block) && n < static_cast<size_t>(max));
    return static_cast<int>(n);
}

int KQtTextBox::LineLength(int i) {
    const int count = LineCount();
    if (i < 0 || i >= count) return 0;
    if (i + 1 < count) return LineStart(i + 1) - LineStart(i) - kLineBreakBytes;
    return ByteLength() - LineStart(i);
}

int KQtTextBox::LineCount() {
    return wrapped ? static_cast<int>(LineBlocks().size()) : Document().blockCount();
}

void KQtTextBox::ReplaceSelection(const char* text) {
    QTextCursor cursor = editor.textCursor();
    const int from = cursor.selectionStart();
    cursor.insertText(QtTextFromPad(text));
    InsertedBetween(from, cursor.position());
    // Inside a step the editor tells of the change only when the step ends, and the pad maps
    // bytes to positions meanwhile.
    FollowEdit(from, cursor.position() - from);
    editor.setTextCursor(cursor);
}

void KQtTextBox::InsertedBetween(int from, int to) {
    if (!wrapped || settling) return;
    settling = true;
    StartLinesAfterBreaks(Document(), from, to);
    settling = false;
    settledRevision = Document().revision();
}

void KQtTextBox::SetText(const char* text) {
    const std::string_view all(text ? text : "");
    SetLines(1, [all](int) { return all; });
}

void KQtTextBox::SetLines(int count, const std::function<std::string_view(int)>& line) {
    editor.setPlainText(QString());
    wrapped = false;
    lineBlocks.clear();
    lineBlocksWhole = false;

    // The lines go in as pieces of text of about kInsertChars, as one change the undo history
    // does not keep; a very long line is broken into blocks of kPieceChars, noted to be one.
    QTextDocument& document = Document();
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QString piece;
    piece.reserve(kInsertChars + kLongestBlock);
    int block = 0;  // the block that the end of piece is in
    std::vector<int> continuing;
    auto flush = [&] {
        if (piece.size() < kInsertChars) return;
        cursor.insertText(piece);
        piece.resize(0);  // keeps its room for the next piece
    };
    auto add = [&](QStringView text) {
        piece += text;
        flush();
    };
    auto lineBreak = [&] {
        add(u"\n");
        ++block;
    };
    // One line of the editor (a stored line may hold line breaks: each part is a line here),
    // converted a bounded number of bytes at a time, so that a line of megabytes is never held
    // whole in a second form.
    auto addPart = [&](std::string_view bytes) {
        const bool wrap = bytes.size() > static_cast<size_t>(kLongestBlock);
        qsizetype column = 0;  // characters in the block being filled
        for (size_t at = 0; at < bytes.size();) {
            size_t n = std::min(bytes.size() - at, static_cast<size_t>(kInsertChars));
            // Not inside a character's UTF-8 sequence (a byte that starts none ends it anyway).
            for (int back = 0; back < 3 && at + n < bytes.size() &&
                               (static_cast<unsigned char>(bytes[at + n]) & 0xC0) == 0x80;
                 ++back)
                --n;
            if (!wrap) {
                AppendQtText(bytes.data() + at, n, piece);
                flush();
                at += n;
                continue;
            }
            const QString text = QtTextFromBytes(bytes.data() + at, n);
            at += n;
            for (qsizetype i = 0; i < text.size();) {
                if (column >= kPieceChars) {
                    lineBreak();
                    continuing.push_back(block);
                    column = 0;
                }
                qsizetype take = std::min(kPieceChars - column, text.size() - i);
                if (i + take < text.size() && text[i + take].isLowSurrogate() &&
                    text[i + take - 1].isHighSurrogate()) {
                    // A full block would end between the halves of a surrogate pair: it ends
                    // one character early (late, for a block of one).
                    take = take > 1 ? take - 1 : take + 1;
                    column = kPieceChars;
                } else {
                    column += take;
                }
                add(QStringView(text).mid(i, take));
                i += take;
            }
        }
    };
    for (int i = 0; i < std::max(count, 1); ++i) {
        const std::string_view bytes = i < count ? line(i) : std::string_view();
        if (i > 0) lineBreak();
        // CR LF, a lone CR and a lone LF inside a stored line each break it.
        for (size_t start = 0;;) {
            const size_t end = std::min(bytes.find_first_of("\r\n", start), bytes.size());
            addPart(bytes.substr(start, end - start));
            if (end == bytes.size()) break;
            lineBreak();
            start =
                end +
                (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
        }
    }
    cursor.insertText(piece);
    // In the same edit, so that the pieces are laid out once.
    for (int number : continuing)
        SetContinuesLine(document.findBlockByNumber(number), ++lastPiece);
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
    wrapped = !continuing.empty();
    lineBlocks.clear();
    lineBlocksWhole = false;
    lineStarts.assign(1, 0);
    editor.moveCursor(QTextCursor::Start);
}

void KQtTextBox::SetSelection(int start, int end) {
    QTextCursor cursor(&Document());
    const int caret = PositionFromByte(end);
    cursor.setPosition(start < 0 ? caret : PositionFromByte(start));
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

void KQtTextBox::ScrollCaret() {
    editor.ensureCursorVisible();
}

// ---- marks

KLineKind KQtTextBox::GetLineKind(int i) {
    return LineKindOf(LineBlock(i));
}

std::vector<KLineKind> KQtTextBox::LineKinds() {
    std::vector<KLineKind> kinds;
    for (QTextBlock block = Document().begin(); block.isValid(); block = block.next())
        if (StartsLine(block)) kinds.push_back(LineKindOf(block));
    return kinds;
}

void KQtTextBox::WalkUp(int line, const std::function<bool(std::string_view, KLineKind)>& visit) {
    if (wrapped) {  // lines of several blocks: line by line
        KTextBox::WalkUp(line, visit);
        return;
    }
    std::string bytes;
    for (QTextBlock block = LineBlock(std::min(line, LineCount() - 1)); block.isValid();
         block = block.previous()) {
        bytes.clear();
        AppendUtf8(block.text(), bytes);
        if (!visit(bytes, LineKindOf(block))) return;
    }
}

void KQtTextBox::SetLineHint(int i, std::string_view hint) {
    const QTextBlock block = LineBlock(i);
    const QString text = QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size()));
    if (!block.isValid() || HintOf(block) == text) return;
    SetBlockHint(block, text);
    editor.viewport()->update();  // the sign is drawn beside the line
}

std::string KQtTextBox::GetLineHint(int i) {
    return HintOf(LineBlock(i)).toStdString();
}

void KQtTextBox::SetLineKind(int i, KLineKind kind) {
    const QTextBlock block = LineBlock(i);
    if (!block.isValid()) return;
    const KLineKind before = LineKindOf(block);
    MarkBlock(block, kind);
    // Inside a step the change signal at its end restyles the line.
    if (inStep) {
        Document().appendUndoItem(new KLineMarkUndo(Document(), block.blockNumber(), before, kind));
    } else {
        Restyle(block);
    }
}

void KQtTextBox::Restyle(const QTextBlock& block) {
    if (restyle && block.isValid()) restyle(block);
}

void KQtTextBox::RunAsOneStep(const std::function<void()>& edit) {
    // The step begins where the caret stands, so undoing it puts the caret back there.
    QTextCursor group = editor.textCursor();
    group.beginEditBlock();
    inStep = true;
    edit();
    inStep = false;
    group.endEditBlock();
}
