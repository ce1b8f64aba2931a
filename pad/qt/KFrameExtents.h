// KFrameExtents: the frame an X11 window manager will draw around a normal top-level window,
// asked for before the pad's window is shown (the window manager's _NET_REQUEST_FRAME_EXTENTS).
//
// Knowing it, the pad places a window it has no remembered frame size for right the first
// time, instead of correcting the size once the frame appears: a change of the editor's width
// lays out every line of a long pad again. Nothing on other platforms, under a window manager
// that does not offer the request, or when it does not answer within waitMs.
#pragma once

#include <QSize>
#include <optional>

// The frame's extra size (frame size minus client size), on the first X screen.
std::optional<QSize> AskFrameExtents(int waitMs = 100);
