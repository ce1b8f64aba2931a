// KPadWindow: the window around the pad's text box, as far as the pad's state needs it: its
// frame rectangle, read and placed. The Qt window and the tests' in-memory window implement it.
#pragma once

// The pad window's frame rectangle in screen pixels.
struct KWindowRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The window around the text box, as far as the pad state needs it.
class KPadWindow {
public:
    virtual ~KPadWindow() = default;
    virtual KWindowRect GetWindowRect() = 0;
    // Moves and sizes the window, leaving its stacking order.
    virtual void PlaceWindow(const KWindowRect& r) = 0;
};
