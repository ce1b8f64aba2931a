// Where the pad opens: the stored window rectangle when the pad can be seen and used in it,
// else the default size on the screen nearest to where it was; never larger than its screen.
// Resizing by hand is never limited; these rules apply to a rectangle read back from the
// settings, and the size limit to one stored there.
#pragma once

#include <vector>

#include "pad/state/KPadWindow.h"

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
