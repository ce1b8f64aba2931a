/*
 * Places a window so that its outer frame fills a given rectangle. PlaceWindow sizes the client
 * area from the frame extra known so far, and SettleFrame, called later, corrects size and
 * position once for the real frame.
 */
#include "pad/qt/KQtPadWindow.h"

#include <QWidget>
#include <algorithm>

KWindowRect KQtPadWindow::GetWindowRect() {
    const QRect frame = window.frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

QSize KQtPadWindow::FrameExtra() const {
    return window.frameGeometry().size() - window.size();
}

void KQtPadWindow::ResizeFrameTo(const KWindowRect& r, QSize extra) {
    // An 800 by 600 frame with an extra of 10 by 40 asks for a client of 790 by 560.
    clientAsked = QSize(std::max(r.w - extra.width(), 0), std::max(r.h - extra.height(), 0));
    extraAssumed = extra;
    window.resize(clientAsked);
}

void KQtPadWindow::PlaceWindow(const KWindowRect& r) {
    window.move(r.x, r.y);  // for a top-level widget this places the frame
    ResizeFrameTo(r, FrameExtra());
    placed = r;
}

void KQtPadWindow::SettleFrame() {
    if (!placed || !window.isVisible()) return;
    const QSize extra = FrameExtra();
    if (extra == QSize(0, 0)) return;  // no frame yet, or none at all
    const KWindowRect r = *placed;
    placed.reset();
    if (window.size() != clientAsked) return;  // resized meanwhile: that size stands
    if (extra != extraAssumed) ResizeFrameTo(r, extra);
    if (window.frameGeometry().topLeft() != QPoint(r.x, r.y)) window.move(r.x, r.y);
}
