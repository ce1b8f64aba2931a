#include "pad/qt/help/KPadPopup.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <algorithm>

QColor BlendColour(const QColor& from, const QColor& to, double t) {
    auto mix = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

KPadPopup::KPadPopup(QWidget* editor)
    : QFrame(editor, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void KPadPopup::FollowPalette(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    // A style sheet, not a palette: a style sheet of the application would override a palette.
    // Its own style sheet comes first for the popup and everything in it.
    setStyleSheet(QStringLiteral("KPadPopup { background-color: %1; border: %4px solid %2; }"
                                 "QLabel { background: transparent; color: %3; }")
                      .arg(BlendColour(base, text, 0.07).name(),
                           BlendColour(text, base, 0.6).name(), text.name())
                      .arg(kBorder));
}

void KPadPopup::ShowNear(QPoint below, QPoint above) {
    adjustSize();
    const QScreen* screen = QGuiApplication::screenAt(below);
    if (!screen) screen = QWidget::screen();
    const QRect room = screen ? screen->availableGeometry() : QRect(below, size());
    QPoint at = below;
    if (at.y() + height() > room.bottom() && above.y() - height() >= room.top())
        at = QPoint(above.x(), above.y() - height());
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
    move(at);
    show();  // a tool-tip window: above the pad without being raised
}
