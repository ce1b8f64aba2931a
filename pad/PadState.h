// The pad's state between runs: text, selection and window rectangle in the settings store.
//
// Keys: "Window/X", "Window/Y", "Window/W", "Window/H", "Cursor/Start", "Cursor/End",
// "Text/Lines", "Text/Line_%d", all read and written with layer -1; beside them the marks of
// result and error lines (see LineMarks.h).
#pragma once

#include "pad/KPadWindow.h"
#include "pad/KTextBox.h"

class KConfig;

// Reads the rectangle, selection and text and puts them into the box and window.
void RestorePadState(KTextBox& textBox, KPadWindow& window, KConfig& config);
// Writes the rectangle, selection and every line of the text.
void SavePadState(KTextBox& textBox, KPadWindow& window, KConfig& config);
// Stores the window's rectangle; the window calls it on every size change.
void StoreWindowRect(const KWindowRect& r, KConfig& config);
