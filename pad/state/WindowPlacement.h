// Where the pad opens: the stored window rectangle when the pad can be seen and used in it,
// else the default size on the screen nearest to where it was; never larger than its screen.
// Resizing by hand is never limited; these rules apply to a rectangle read back from the
// settings, and the size limit to one stored there.
#pragma once

#include <cstddef>
#include <vector>

#include "pad/state/KWindowFrame.h"

// The rectangle of a first run: 400 x 300 pixels at (0, 0).
constexpr KWindowRect kDefaultWindowRect{0, 0, 400, 300};
// How much of a window must lie on one screen, in each direction, to count as visible.
constexpr int kVisibleOverlap = 48;

// The stored rectangle when it is at least `smallest` and overlaps a screen by
// kVisibleOverlap pixels (or by its whole size, for a smaller window) in each direction, cut
// to the screen it overlaps most (LimitToScreen) and then moved onto it where it was cut, and
// down to the screen's top when its top edge (the title bar) lies above it;
// otherwise the default size, cut to that screen, placed as near to the stored position as
// lies wholly on the screen nearest to it. No screens at all: the stored rectangle, or the
// default size at the stored position when it is too small.
KWindowRect UsableWindowRect(const KWindowRect& stored, const std::vector<KWindowRect>& screens,
                             KWindowSize smallest);
// r with its width and height cut to those of the screen it overlaps most (the nearest when
// it overlaps none); its position stays. No screens: r.
KWindowRect LimitToScreen(const KWindowRect& r, const std::vector<KWindowRect>& screens);

// Whether the window's size is the user's or one a tiling compositor chose, worked out from
// the sizes the window gets where the platform does not tell (Qt on Wayland passes on no
// "tiled" state). A size the window did not ask for, coming right after it was placed, is the
// compositor's: it tiles the window. While it does, a new size that keeps the width or the
// height is the compositor's too (windows coming and going beside it split its tile along one
// side); one that changes both, or the size the window asked for (what a compositor gives a
// window it lets float), is the user's, and so is every size after it, until the window gets
// a size the compositor chose before (it tiles the window again).
class KTilingGuess {
public:
    // Notes a size the window got in its normal state; asked is the size it asked for when it
    // was placed, justPlaced whether that was a moment ago.
    void Note(KWindowSize size, KWindowSize asked, bool justPlaced);
    // Whether the last size noted is the user's (true before any).
    bool UsersSize() const { return !tiled; }

private:
    static constexpr size_t kRemembered = 8;  // compositor's sizes kept, the latest
    bool tiled = false;
    KWindowSize last;  // the size noted last
    std::vector<KWindowSize> compositorSizes;
};
