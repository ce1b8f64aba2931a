/*
 * Shows a plain text and, below it, a quieter hint; SetText replaces both, and Text and Hint read
 * them back from the labels.
 */
#include "pad/qt/help/KExplainPopup.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

KExplainPopup::KExplainPopup(QWidget* editor)
    : KPadPopup(editor), explanation(new QLabel(this)), hint(new QLabel(this)) {
    setObjectName(QStringLiteral("explainPopup"));
    // A pad line may hold < and >, which a label left to guess the format could take for markup.
    explanation->setTextFormat(Qt::PlainText);
    hint->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(explanation);
    layout->addWidget(hint);
}

void KExplainPopup::SetText(const std::string& text, const char* hintText, const QFont& font,
                            const QPalette& palette) {
    FollowPalette(palette);
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // One final line end is dropped, as it would show as an empty line above the hint: "a\nb\n"
    // shows two lines.
    if (shown.endsWith(u'\n')) shown.chop(1);
    explanation->setFont(font);
    explanation->setText(shown);
    hint->setText(QString::fromUtf8(hintText));
    const QColor quiet = BlendColour(palette.color(QPalette::Active, QPalette::Text),
                                     palette.color(QPalette::Active, QPalette::Base), 0.45);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(quiet.name()));
}

QString KExplainPopup::Text() const {
    return explanation->text();
}

QString KExplainPopup::Hint() const {
    return hint->text();
}
