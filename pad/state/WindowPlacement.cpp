// The rules for a stored window rectangle: large enough, and on a screen.
#include "pad/state/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace {

// Length of the overlap of [a, a + an) and [b, b + bn), 0 when they do not meet. Computed in
// 64 bits: stored values can be anything a file holds.
int64_t Overlap(int64_t a, int64_t an, int64_t b, int64_t bn) {
    return std::max<int64_t>(0, std::min(a + an, b + bn) - std::max(a, b));
}

bool ShowsOn(const KWindowRect& r, const KWindowRect& s) {
    const int64_t needW = std::min<int64_t>(kVisibleOverlap, r.w);
    const int64_t needH = std::min<int64_t>(kVisibleOverlap, r.h);
    return Overlap(r.x, r.w, s.x, s.w) >= needW && Overlap(r.y, r.h, s.y, s.h) >= needH;
}

// Square of the distance from (x, y) to the nearest point of s. In floating point: the
// distances of stored values near the ends of the int range overflow 64 bits when squared.
double DistanceSquared(int64_t x, int64_t y, const KWindowRect& s) {
    const int64_t dx = x < s.x ? s.x - x : (x >= int64_t{s.x} + s.w ? x - (int64_t{s.x} + s.w) : 0);
    const int64_t dy = y < s.y ? s.y - y : (y >= int64_t{s.y} + s.h ? y - (int64_t{s.y} + s.h) : 0);
    return static_cast<double>(dx) * static_cast<double>(dx) +
           static_cast<double>(dy) * static_cast<double>(dy);
}

const KWindowRect& NearestScreen(const KWindowRect& r, const std::vector<KWindowRect>& screens) {
    return *std::min_element(screens.begin(), screens.end(),
                             [&](const KWindowRect& a, const KWindowRect& b) {
                                 return DistanceSquared(r.x, r.y, a) < DistanceSquared(r.x, r.y, b);
                             });
}

// The screen r overlaps most, or the nearest when it overlaps none. screens is not empty.
const KWindowRect& ScreenOf(const KWindowRect& r, const std::vector<KWindowRect>& screens) {
    const KWindowRect* best = nullptr;
    int64_t bestArea = 0;
    for (const KWindowRect& s : screens) {
        const int64_t area = Overlap(r.x, r.w, s.x, s.w) * Overlap(r.y, r.h, s.y, s.h);
        if (area > bestArea) {
            best = &s;
            bestArea = area;
        }
    }
    return best ? *best : NearestScreen(r, screens);
}

// start clamped so that [start, start + n) lies within [lo, lo + room) where it can.
int Place(int start, int n, int lo, int room) {
    const int64_t high = int64_t{lo} + room - n;
    return static_cast<int>(std::clamp<int64_t>(start, lo, std::max<int64_t>(lo, high)));
}

}  // namespace

KWindowRect UsableWindowRect(const KWindowRect& stored, const std::vector<KWindowRect>& screens,
                             KWindowSize smallest) {
    const bool bigEnough = stored.w >= smallest.w && stored.h >= smallest.h;
    if (screens.empty()) {
        if (bigEnough) return stored;
        return {stored.x, stored.y, kDefaultWindowRect.w, kDefaultWindowRect.h};
    }
    if (bigEnough && std::any_of(screens.begin(), screens.end(),
                                 [&](const KWindowRect& s) { return ShowsOn(stored, s); })) {
        // Larger than its screen: cut to it, and moved onto it in the direction it was cut.
        const KWindowRect& screen = ScreenOf(stored, screens);
        KWindowRect r = LimitToScreen(stored, screens);
        if (r.w < stored.w) r.x = Place(r.x, r.w, screen.x, screen.w);
        if (r.h < stored.h) r.y = Place(r.y, r.h, screen.y, screen.h);
        // The title bar, at the frame's top, where it can be reached to drag the window.
        r.y = std::max(r.y, screen.y);
        return r;
    }
    const KWindowRect& screen = NearestScreen(stored, screens);
    KWindowRect r;
    r.w = std::min(kDefaultWindowRect.w, std::max(screen.w, 1));
    r.h = std::min(kDefaultWindowRect.h, std::max(screen.h, 1));
    r.x = Place(stored.x, r.w, screen.x, screen.w);
    r.y = Place(stored.y, r.h, screen.y, screen.h);
    return r;
}

KWindowRect LimitToScreen(const KWindowRect& r, const std::vector<KWindowRect>& screens) {
    if (screens.empty()) return r;
    const KWindowRect& screen = ScreenOf(r, screens);
    KWindowRect limited = r;
    limited.w = std::min(r.w, std::max(screen.w, 1));
    limited.h = std::min(r.h, std::max(screen.h, 1));
    return limited;
}

void KTilingGuess::Note(KWindowSize size, KWindowSize asked, bool justPlaced) {
    const KWindowSize before = last;
    last = size;
    auto same = [size](KWindowSize other) { return other.w == size.w && other.h == size.h; };
    const bool seen =
        std::find_if(compositorSizes.begin(), compositorSizes.end(), same) != compositorSizes.end();
    if (same(asked)) {
        tiled = false;
    } else if (seen || justPlaced) {
        tiled = true;
    } else if (tiled) {
        tiled = size.w == before.w || size.h == before.h;
    }
    if (!tiled || seen) return;
    if (compositorSizes.size() == kRemembered) compositorSizes.erase(compositorSizes.begin());
    compositorSizes.push_back(size);
}
