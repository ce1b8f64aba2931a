/*
 * Fills the list of offered names, sizes the popup and shows the current row's description.
 * SetItems keeps its own copy of what is offered, rebuilds the rows from it and sets the list's
 * height; ShowDescription then fits the popup's height around the list and the text below it. Row
 * i of the list is entry i of the copy, and RowClicked carries the same number out. A change of
 * the current row runs ShowDescription again through the list's signal, so the popup grows and
 * shrinks with the description.
 */
#include "pad/qt/help/KCompletionPopup.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kShownRows = 8;
constexpr int kMinWidth = 260, kMaxWidth = 520;  // pixels
constexpr int kTextIndent = 6;                   // pixels before and after a row's text

QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

KCompletionPopup::KCompletionPopup(QWidget* editor)
    : KPadPopup(editor), list(new QListWidget(this)), description(new QLabel(this)) {
    setObjectName(QStringLiteral("completionList"));
    // Without focus, a click on a row leaves the keyboard with the editor, which goes on steering
    // the list.
    list->setFocusPolicy(Qt::NoFocus);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With one height for all rows, SetItems can measure row 0 and multiply.
    list->setUniformItemSizes(true);
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 4);
    layout->setSpacing(2);
    layout->addWidget(list);
    layout->addWidget(description);
    connect(list, &QListWidget::currentRowChanged, this, &KCompletionPopup::ShowDescription);
    connect(list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit RowClicked(list->row(item)); });
}

void KCompletionPopup::SetItems(
    const std::vector<KCompletion>& offered, const QFont& font, const QPalette& palette,
    const std::function<const QTextCharFormat&(KCompletion::Kind)>& format) {
    FollowPalette(palette);
    const QColor text = palette.color(QPalette::Active, QPalette::Text),
                 base = palette.color(QPalette::Active, QPalette::Base);
    // The call of arg with two strings fills %1 and %2 together; the next call takes the lowest
    // marker left, %3, for the indent.
    list->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; border: none; }"
                       // A background of its own makes every row take the padding.
                       "QListWidget::item { padding: 1px %3px; background: transparent; }"
                       "QListWidget::item:selected { background: %1; color: %2; }")
            .arg(
                BlendColour(base, palette.color(QPalette::Active, QPalette::Highlight), 0.3).name(),
                text.name())
            .arg(kTextIndent));
    description->setStyleSheet(QStringLiteral("color: %1; padding: 0px %2px;")
                                   .arg(BlendColour(text, base, 0.35).name())
                                   .arg(kTextIndent));

    // A list brought up to date keeps its row; a list that opens starts at the top.
    const std::string current = isVisible() && list->currentRow() >= 0
                                    ? items[static_cast<size_t>(list->currentRow())].name
                                    : "";
    // The name to keep was looked up in the old entries, so they are replaced after that. They are
    // replaced before the rows, so a description shown while the rows are set comes from the new
    // entries.
    items = offered;
    list->clear();
    list->setFont(font);
    int row = 0, width = 0;
    const QFontMetrics metrics(font);
    for (size_t i = 0; i < items.size(); ++i) {
        const QString label = FromUtf8(items[i].label);
        auto* item = new QListWidgetItem(label, list);
        item->setForeground(format(items[i].kind).foreground());
        width = std::max(width, metrics.horizontalAdvance(label));
        if (items[i].name == current) row = static_cast<int>(i);
    }
    list->setCurrentRow(items.empty() ? -1 : row);
    // An empty list has no row to measure, so the font's height stands in.
    const int rowHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : metrics.height();
    const int rows = std::min(static_cast<int>(items.size()), kShownRows);
    const int scrollBar = static_cast<int>(items.size()) > kShownRows
                              ? list->verticalScrollBar()->sizeHint().width()
                              : 0;
    // With 12 names and rows of 18 pixels, 8 rows show and the list is 8 * 18 + 2 = 146 high; an
    // empty list still gets the height of one row.
    list->setFixedHeight(rowHeight * std::max(rows, 1) + 2);
    setFixedWidth(std::clamp(width + 20 + scrollBar, kMinWidth, kMaxWidth));
    // Setting the current row may have shown the description already, but before the list's height
    // and the popup's width were final, so its height is worked out again here.
    ShowDescription();
}

void KCompletionPopup::ShowDescription() {
    const int row = list->currentRow();
    description->setText(row >= 0 && row < static_cast<int>(items.size())
                             ? FromUtf8(items[static_cast<size_t>(row)].description)
                             : QString());
    if (list->maximumHeight() == QWIDGETSIZE_MAX) return;  // SetItems sizes the list first
    // As high as its lines at the popup's width: a label that wraps asks for more otherwise.
    const QMargins margins = layout()->contentsMargins();
    const int labelWidth = width() - 2 * kBorder - margins.left() - margins.right();
    description->ensurePolished();  // its style sheet's box counts
    const int descriptionHeight =
        description->text().isEmpty() ? 0 : description->heightForWidth(labelWidth);
    description->setFixedHeight(descriptionHeight);
    // Sized here: a layout that holds a wrapping label leaves room to spare.
    setFixedHeight(2 * kBorder + margins.top() + list->maximumHeight() + layout()->spacing() +
                   descriptionHeight + margins.bottom());
}

void KCompletionPopup::MoveCurrent(int rows) {
    if (items.empty()) return;
    const int last = static_cast<int>(items.size()) - 1;
    // From row 6 of 10, a page of 8 rows asks for 14 and stops at 9. The empty list has returned
    // above, as clamp needs a lower bound no greater than the upper.
    list->setCurrentRow(std::clamp(list->currentRow() + rows, 0, last));
}

int KCompletionPopup::CurrentRow() const {
    return list->currentRow();
}

int KCompletionPopup::RowCount() const {
    return list->count();
}

QStringList KCompletionPopup::Labels() const {
    QStringList labels;
    for (int i = 0; i < list->count(); ++i)
        labels << list->item(i)->text();
    return labels;
}

int KCompletionPopup::PageRows() const {
    return kShownRows;
}
