// KMemoryWindowFrame: a pad window (KWindowFrame) that lives in memory, for the tests of the pad's
// state: it remembers where it was put, on the screens a test gives it.
#pragma once

#include <vector>

#include "pad/state/KWindowFrame.h"

class KMemoryWindowFrame : public KWindowFrame {
public:
    KWindowRect rect;
    bool maximized = false;
    std::vector<KWindowRect> screens;
    KWindowSize smallest{1, 1};
    KWindowSize frame;    // what a window manager put around it
    KWindowSize assumed;  // the frame size the last opening counted on
    bool positionKnown = true;
    bool sizeIsUsers = true;

    KWindowRect GetWindowRect() override { return rect; }
    void PlaceWindow(const KWindowRect& r) override { rect = r; }
    bool IsMaximized() override { return maximized; }
    void Maximize() override { maximized = true; }
    std::vector<KWindowRect> Screens() override { return screens; }
    KWindowSize SmallestUseful() override { return smallest; }
    KWindowSize FrameSize() override { return frame; }
    void AssumeFrameSize(KWindowSize size) override { assumed = size; }
    bool PositionKnown() override { return positionKnown; }
    bool SizeIsUsers() override { return sizeIsUsers; }
};
