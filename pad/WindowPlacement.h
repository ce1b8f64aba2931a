// Where the pad opens: the stored window rectangle when the pad can be seen and used in it,
// else the default size on the screen nearest to where it was. Resizing by hand is never
// limited; these rules apply only to a rectangle read back from the settings.
#pragma once

#include <vector>

#include "pad/KPadWindow.h"

// The rectangle of a first run: 400 x 300 pixels at (0, 0).
constexpr KWindowRect kDefaultWindowRect{0, 0, 400, 300};
// How much of a window must lie on one screen, in each direction, to count as visible.
constexpr int kVisibleOverlap = 48;

// The stored rectangle when it is at least `smallest` and overlaps a screen by
// kVisibleOverlap pixels (or by its whole size, for a smaller window) in each direction;
// otherwise the default size, cut to that screen, placed as near to the stored position as
// lies wholly on the screen nearest to it. No screens at all: the stored rectangle, or the
// default size at the stored position when it is too small.
KWindowRect UsableWindowRect(const KWindowRect& stored, const std::vector<KWindowRect>& screens,
                             KWindowSize smallest);
