// What the window system lets a program know about its windows.
//
// Under X11 a program reads and sets where its top-level windows are, and a popup is a window
// of its own that stays where it was put. Under Wayland the compositor places every window and
// tells nobody where (Qt reports 0, 0), and a popup is attached to its window, which carries it
// along; the keyboard may also leave and come back while a popup maps.
#pragma once

// Whether top-level windows have positions the program can read and set (false on Wayland).
bool WindowPositionsKnown();
