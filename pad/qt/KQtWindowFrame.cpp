#include "pad/qt/KQtWindowFrame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "pad/qt/WindowSystem.h"

namespace {

constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
constexpr int kUsefulColumns = 4;  // characters a useful window shows in its one line
constexpr int kEditorMargins = 8;  // the editor's document margin, on both sides
// How long after its placement a size the window did not ask for counts as the compositor's
// choice: a tiling compositor sizes a window as it maps, a user is not that quick.
constexpr qint64 kManagerSizingMs = 2000;

// Delivers the resize events that widget and its children hold back while hidden, as showing
// them would.
void SendHeldResizes(QWidget& widget) {
    if (widget.testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent event(widget.size(), QSize());
        QCoreApplication::sendEvent(&widget, &event);
        widget.setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    const QObjectList children = widget.children();
    for (QObject* child : children) {
        auto* inner = qobject_cast<QWidget*>(child);
        if (inner && !inner->isWindow()) SendHeldResizes(*inner);
    }
}

}  // namespace

KWindowRect KQtWindowFrame::GetWindowRect() {
    // Not framed yet, and not resized since it was placed: the rectangle asked for stands.
    if (placed && FrameExtra() == QSize(0, 0) && window.size() == clientAsked) return *placed;
    NoteNormalFrame();
    const QRect frame = window.frameGeometry();
    const QRect normal = window.normalGeometry();
    if (!(window.windowState() & kNotNormal) || normal.isEmpty())
        return {frame.x(), frame.y(), frame.width(), frame.height()};
    // Opened maximised: the normal frame has not been seen yet, and is the one placed.
    if (placed) return *placed;
    // The normal client rectangle in the frame of the normal state: a maximised window's frame
    // lacks the borders, and counting on it would move and shrink the window at every close.
    QPoint offset;
    QSize extra;
    NormalFrame(offset, extra);
    return {normal.x() - offset.x(), normal.y() - offset.y(), normal.width() + extra.width(),
            normal.height() + extra.height()};
}

bool KQtWindowFrame::IsMaximized() {
    return window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

void KQtWindowFrame::Maximize() {
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

std::vector<KWindowRect> KQtWindowFrame::Screens() {
    std::vector<KWindowRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->availableGeometry();
        screens.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    return screens;
}

KWindowSize KQtWindowFrame::SmallestUseful() {
    const QFontMetrics metrics = window.fontMetrics();
    const QSize extra = FrameExtra();
    return {metrics.averageCharWidth() * kUsefulColumns + kEditorMargins + extra.width(),
            metrics.lineSpacing() + kEditorMargins + extra.height()};
}

KWindowSize KQtWindowFrame::FrameSize() {
    NoteNormalFrame();
    QPoint offset;
    QSize extra;
    NormalFrame(offset, extra);
    return {extra.width(), extra.height()};
}

void KQtWindowFrame::NoteNormalFrame() {
    if (window.windowState() & kNotNormal) return;
    const QSize extra = FrameExtra();
    if (extra == QSize(0, 0)) return;  // not framed yet
    normalExtra = extra;
    normalOffset = FrameOffset();
}

void KQtWindowFrame::NormalFrame(QPoint& offset, QSize& extra) const {
    if (!(window.windowState() & kNotNormal)) {
        extra = FrameExtra();
        offset = FrameOffset();
    } else if (normalExtra != QSize(0, 0)) {
        extra = normalExtra;
        offset = normalOffset;
    } else {
        // Never seen normal: the frame counted on, as a title bar over equal borders.
        extra = frameExpected;
        offset = QPoint(extra.width() / 2, extra.height() - extra.width() / 2);
    }
}

void KQtWindowFrame::AssumeFrameSize(KWindowSize frame) {
    frameExpected = QSize(frame.w, frame.h);
}

bool KQtWindowFrame::PositionKnown() {
    return WindowPositionsKnown();
}

bool KQtWindowFrame::SizeIsUsers() {
    return tiling.UsersSize();
}

QSize KQtWindowFrame::FrameExtra() const {
    return window.frameGeometry().size() - window.size();
}

QPoint KQtWindowFrame::FrameOffset() const {
    return window.geometry().topLeft() - window.frameGeometry().topLeft();
}

void KQtWindowFrame::ResizeFrameTo(const KWindowRect& r, QSize extra) {
    clientAsked = QSize(std::max(r.w - extra.width(), 0), std::max(r.h - extra.height(), 0));
    extraAssumed = extra;
    window.resize(clientAsked);
    // A hidden window holds its resize events back until it is shown, and a long text that
    // arrives meanwhile would be laid out at the old size and again at this one: the window is
    // laid out at its size now.
    if (!window.isVisible()) SendHeldResizes(window);
}

void KQtWindowFrame::PlaceWindow(const KWindowRect& r) {
    window.move(r.x, r.y);  // for a top-level widget this places the frame
    QSize extra = FrameExtra();
    // Before the window is framed, last time's frame (or the one the window manager told) is
    // counted on, unless it would take half the window: a damaged guess must not leave a
    // client area nobody can see.
    if (extra == QSize(0, 0) && frameExpected.width() < r.w / 2 && frameExpected.height() < r.h / 2)
        extra = frameExpected;
    ResizeFrameTo(r, extra);
    placed = r;
    if (!sincePlaced.isValid()) sincePlaced.start();
}

void KQtWindowFrame::SettleFrame() {
    NoteNormalFrame();
    if (!WindowPositionsKnown() && window.isVisible() && !(window.windowState() & kNotNormal)) {
        tiling.Note({window.width(), window.height()}, {clientAsked.width(), clientAsked.height()},
                    sincePlaced.isValid() && sincePlaced.elapsed() < kManagerSizingMs);
    }
    if (window.windowState() & kNotNormal) notNormalSize = window.size();
    if (!placed || !window.isVisible() || (window.windowState() & kNotNormal)) return;
    // Back to normal, but not yet at the normal size: the size follows the state later.
    if (window.size() == notNormalSize) return;
    const QSize extra = FrameExtra();
    if (extra == QSize(0, 0)) return;  // no frame yet, or none at all
    const KWindowRect r = *placed;
    placed.reset();
    if (window.size() != clientAsked) return;  // resized meanwhile: that size stands
    if (extra != extraAssumed) ResizeFrameTo(r, extra);
    if (window.frameGeometry().topLeft() != QPoint(r.x, r.y)) window.move(r.x, r.y);
}
