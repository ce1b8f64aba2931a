// KWindowFrame: the frame of a pad window (CLintrelDlg) as far as the pad's state needs it: its
// rectangle, read and placed; whether it is maximised; the screens it may show on; and the size
// of the window manager's decoration, which is known only once the window is shown. The Qt
// window's frame (KQtWindowFrame) and the tests' in-memory frame implement it.
#pragma once

#include <vector>

// The pad window's frame rectangle in screen pixels.
struct KWindowRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// A width and height in pixels.
struct KWindowSize {
    int w = 0, h = 0;
};

// The window around the text box, as far as the pad state needs it.
class KWindowFrame {
public:
    virtual ~KWindowFrame() = default;
    // The frame rectangle of the window's normal (not maximised, not minimised) state.
    virtual KWindowRect GetWindowRect() = 0;
    // Moves and sizes the window, leaving its stacking order.
    virtual void PlaceWindow(const KWindowRect& r) = 0;

    // Whether the window is maximised or full screen.
    virtual bool IsMaximized() { return false; }
    // Maximises the window; its normal rectangle stays the one placed before.
    virtual void Maximize() {}
    // The usable area of every screen; none when the platform cannot tell, and then every
    // rectangle counts as visible.
    virtual std::vector<KWindowRect> Screens() { return {}; }
    // The smallest frame that still shows a line of text.
    virtual KWindowSize SmallestUseful() { return {1, 1}; }
    // What the window manager's frame adds to the client area; {0, 0} while the window is
    // not framed yet, or has no frame.
    virtual KWindowSize FrameSize() { return {}; }
    // The frame size to count on for placements made before the window is framed (the one
    // seen last time); a wrong guess is mended once the real frame shows.
    virtual void AssumeFrameSize(KWindowSize /*frame*/) {}
    // Whether the platform tells where the window is and what frame it has (not on Wayland,
    // where the compositor places windows): when it does not, the stored position and frame
    // stay as they were.
    virtual bool PositionKnown() { return true; }
    // Whether the window's size is the one the pad asked for or the user gave it, rather than
    // one a tiling window manager chose: only such a size is stored.
    virtual bool SizeIsUsers() { return true; }
};
