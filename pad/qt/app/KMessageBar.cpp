/*
 * Lays out a warning icon, a text and three buttons in one row, and switches them between a plain
 * message and a choice of two. The first button serves both: the choosing flag, set by the latest
 * ShowMessage or ShowChoice, decides which signal its click emits.
 */
#include "pad/qt/app/KMessageBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

KMessageBar::KMessageBar(QWidget* parent)
    : QFrame(parent),
      icon(new QLabel(this)),
      label(new QLabel(this)),
      retry(new QPushButton(tr("&Retry"), this)),
      second(new QPushButton(this)),
      close(new QPushButton(this)) {
    setObjectName(QStringLiteral("messageBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    label->setWordWrap(true);
    // Shows a "<" or "&" in a message literally; by default QLabel would guess whether the text is
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    close->setToolTip(tr("Close this message"));
    close->setAccessibleName(tr("Close"));
    close->setFlat(true);
    // The keyboard stays with the text: the buttons are for the mouse, and Retry also has its
    // mnemonic.
    for (QPushButton* button : {retry, second, close})
        button->setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 4, 4);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    row->addWidget(retry, 0, Qt::AlignVCenter);
    row->addWidget(second, 0, Qt::AlignVCenter);
    row->addWidget(close, 0, Qt::AlignTop);
    connect(retry, &QPushButton::clicked, this, [this] {
        if (choosing) {
            emit ChoiceClicked(0);
        } else {
            emit RetryClicked();
        }
    });
    connect(second, &QPushButton::clicked, this, [this] { emit ChoiceClicked(1); });
    second->hide();
    connect(close, &QPushButton::clicked, this, &KMessageBar::Dismiss);
    // An explicit hide keeps the bar from appearing along with its parent; no VisibilityChanged is
    // sent here.
    hide();
}

void KMessageBar::ShowMessage(const QString& text, bool withRetry) {
    label->setText(text);
    choosing = false;
    // An earlier ShowChoice may have left its own label on this button.
    retry->setText(tr("&Retry"));
    retry->setVisible(withRetry);
    second->hide();
    show();
    // Sent even when the bar was already showing, since the new text may wrap to another height.
    emit VisibilityChanged();
}

void KMessageBar::ShowChoice(const QString& text, const QString& first, const QString& other) {
    label->setText(text);
    choosing = true;
    retry->setText(first);
    retry->show();
    second->setText(other);
    second->show();
    show();
    emit VisibilityChanged();
}

void KMessageBar::Dismiss() {
    // isHidden, unlike !isVisible, is false for a bar shown before its window is, so such a
    // message can still be dismissed.
    if (isHidden()) return;
    hide();
    label->clear();
    emit VisibilityChanged();
}

QString KMessageBar::Message() const {
    return isHidden() ? QString() : label->text();
}
