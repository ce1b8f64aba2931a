// The pad's marks of result and error lines in the settings store, beside its text.
//
// Keys "Text/ResultLines", "Text/ErrorLines" and the pad's own "Text/NoteLines": the indexes from 0
// of the lines so marked, ascending, separated by blanks ("1 3 7"); a key without marks is removed.
// Read through every layer, written to and removed from the user's layer only. Read back, an index
// that is no number or names no line is skipped, so a missing or damaged key shows the lines as
// input and never touches the text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pad/KTextBox.h"

class KConfig;

// Writes the keys from the box's marks.
void SaveLineMarks(KTextBox& textBox, KConfig& config);
// Marks the box's lines from the keys; call after the text is restored.
void RestoreLineMarks(KTextBox& textBox, KConfig& config);

// The same keys under another folder of the store than "Text" (a pad file's, for one). Restoring
// reads layer, and each index stored goes through place when one is given: the line it names
// now, or -1 for none.
void SaveLineMarksAt(KTextBox& textBox, KConfig& config, const std::string& folder);
void RestoreLineMarksAt(KTextBox& textBox, KConfig& config, const std::string& folder, int layer,
                        const std::function<int(int)>& place = {});

// The list format of the keys: indexes to text, and text back to the indexes it holds. An
// entry is the bytes between blanks; one that is not all digits, or exceeds an int, is skipped.
std::string FormatLineList(const std::vector<int>& lines);
std::vector<int> ParseLineList(const char* text);
