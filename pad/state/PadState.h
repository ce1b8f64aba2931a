// The pad's state between runs: text, selection and window rectangle in the settings store.
//
// Keys: "Window/X", "Window/Y", "Window/W", "Window/H", "Cursor/Start", "Cursor/End",
// "Text/Lines", "Text/Line_%d", and the pad's own "Window/Maximized" (1 when the window was
// maximised or full screen; the four window keys then hold its normal rectangle). Reads look
// through every layer; writes and removals go to the user's layer alone, so the machine-wide
// layers are read but never changed. Beside them the marks of result and error lines (see
// LineMarks.h).
#pragma once

#include "pad/KTextBox.h"
#include "pad/state/KWindowFrame.h"

class KConfig;

// Reads the rectangle, selection and text and puts them into the box and window. A stored
// line count beyond the last line key that exists is cut back to it, and a missing key below
// it gives an empty line; without a stored count (a file cut before it) the line keys make
// the count. When that would make far more empty lines than there are keys, the stored
// lines are shown one after another instead, so the pad's size follows the file. The
// selection is clamped into the text and ordered; the rectangle follows UsableWindowRect.
// Returns the number of lines the store holds for the text now in the box, or -1 when the box
// splits that text into another number of lines (a stored line held a line break), the lines
// were moved together or no count was stored: then only a save of every line stores it
// faithfully.
int RestorePadState(KTextBox& textBox, KWindowFrame& window, KConfig& config);
// Writes the rectangle, selection and every line of the text, and removes every line key of
// the user's layer from the new count on.
void SavePadState(KTextBox& textBox, KWindowFrame& window, KConfig& config);
// SavePadState, but of the lines only those from first up to (not including) last are
// written; the others must hold what the store has for them already.
void SavePadStateLines(KTextBox& textBox, KWindowFrame& window, KConfig& config, int first,
                       int last);
// Stores the window's rectangle and the selection, the part of the state that changes without
// an edit of the text.
void SavePadPlace(KTextBox& textBox, KWindowFrame& window, KConfig& config);
// Stores the lines from first up to (not including) last, as far as the text has them, and
// nothing else; returns how many were stored.
int StorePadLines(KTextBox& textBox, KConfig& config, int first, int last);
// Stores the window's normal rectangle, whether it is maximised, and the size of its frame
// (for the next opening to count on); the window calls it on every size change.
void StoreWindowState(KWindowFrame& window, KConfig& config);
// Stores a rectangle in the four window keys.
void StoreWindowRect(const KWindowRect& r, KConfig& config);
