// KQtWindowFrame: the frame of a pad window (KWindowFrame) over a top-level QWidget.
//
// The pad keeps the window's frame rectangle, decoration included, while Qt sizes the client
// area. Before the window manager has framed a window its frame is unknown, so a placement
// made then counts on the frame size it is told (last time's) and is corrected once, when the
// frame first shows up (SettleFrame), if that differs; otherwise every restart would grow the
// window by its decoration. A correct guess matters for a long pad: a change of the editor's
// width lays out every line again.
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QSize>
#include <optional>

#include "pad/state/KWindowFrame.h"
#include "pad/state/WindowPlacement.h"

class QWidget;

class KQtWindowFrame : public KWindowFrame {
public:
    explicit KQtWindowFrame(QWidget& window) : window(window) {}

    // The frame rectangle in screen pixels (what the platform reports; on Wayland x and y
    // may stay at 0); while maximised or minimised, that of the normal state, in the frame it
    // had when last seen normal.
    KWindowRect GetWindowRect() override;
    // Moves the frame's top-left corner to (x, y) and sizes the client area so that the
    // frame gets w x h; a size below the frame's own gives an empty client area.
    void PlaceWindow(const KWindowRect& r) override;
    bool IsMaximized() override;
    void Maximize() override;
    // The available geometry of every screen.
    std::vector<KWindowRect> Screens() override;
    // A frame whose client area holds one line of a few characters in the window's font.
    KWindowSize SmallestUseful() override;
    // The frame of the normal state (NormalFrame): a maximised window's own lacks borders.
    KWindowSize FrameSize() override;
    void AssumeFrameSize(KWindowSize frame) override;
    bool PositionKnown() override;
    // Where positions are not known (on Wayland): false while the window's size is one a
    // tiling compositor chose (KTilingGuess).
    bool SizeIsUsers() override;
    // Called once the window is shown and whenever it moves or changes size: when the frame
    // has become known since the last placement, and nobody has resized the window since,
    // places it once more so that the frame gets the rectangle asked for.
    void SettleFrame();
    // Whether the last placement has met the window's real frame (SettleFrame has mended it
    // where it had to): no correction of it is still to come.
    bool PlacementSettled() const { return !placed; }

private:
    QSize FrameExtra() const;    // frame size minus client size
    QPoint FrameOffset() const;  // the client's top-left corner within the frame
    // Remembers the frame while the window is normal and framed.
    void NoteNormalFrame();
    // The frame of the normal state, top-left offset of the client and extra size: the
    // frame now while normal, else the one last seen normal, else the one counted on.
    void NormalFrame(QPoint& offset, QSize& extra) const;
    void ResizeFrameTo(const KWindowRect& r, QSize extra);

    QWidget& window;
    std::optional<KWindowRect> placed;  // the last placement, until its frame is known
    QSize extraAssumed{0, 0};           // the frame's extra size assumed by that placement
    QSize frameExpected{0, 0};          // the frame size to assume before the window is framed
    QSize clientAsked{0, 0};            // the client size that placement asked for
    QSize notNormalSize{-1, -1};        // the size last seen maximised or minimised
    QSize normalExtra{0, 0};            // the frame last seen around the normal window
    QPoint normalOffset;                // and the client's offset in it
    QElapsedTimer sincePlaced;          // since the first placement
    KTilingGuess tiling;
};
