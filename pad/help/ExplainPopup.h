// The text of the pad's explanation popup (F2): ExplanationText fitted to a width.
//
// Every "key: value" line longer than the width is broken, at a blank where one is near, and
// its further lines are indented to the values' column; a value that would need more than a
// few lines is cut, an ellipsis marking the cut, so a huge result cannot make a huge popup.
// Widths count characters (UTF-8 sequences), and a character is never split.
#pragma once

#include <string>

struct KExplanation;

// The explanation as the popup shows it, columns wide (at least 24 are used).
std::string ExplainPopupText(const KExplanation& explanation, bool withProgram, int columns);

// The popup's last line: the keys that act on it.
const char* ExplainPopupHint(bool withProgram);
