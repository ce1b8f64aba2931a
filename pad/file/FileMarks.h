// The marks of pad files, and the pads opened lately, in the user's settings.
//
// A pad file holds only text; which of its lines are results, errors and notes is kept beside
// it, under "Pads/P<hash of the file's real path>": "Path" (the real path), "Text" (the hash of
// the file's bytes as the pad last saved or read them, in hex) and "ResultLines", "ErrorLines"
// and "NoteLines" in the list format of the pad's own marks. The marks are used only while the
// file still holds exactly that text; a file changed elsewhere has its marks worked out anew.
// "Pads/Recent_%d" (from 0, the latest first) names the files opened lately; marks are kept for
// those files only. Written to the user's layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pad/KTextBox.h"

class KConfig;

// How many pad files are remembered (their marks, and the recent list).
inline constexpr int kRememberedPads = 30;

// Stores the box's marks for the file at realPath, whose bytes have the hash textHash.
void StoreFileMarks(KConfig& config, const std::string& realPath, uint64_t textHash, KTextBox& box);
// Marks the box's lines as stored for realPath; false (and nothing marked) when none are
// stored for a text of textHash.
bool RestoreFileMarks(KConfig& config, const std::string& realPath, uint64_t textHash,
                      KTextBox& box);
// The files opened lately, the latest first (those still to be found or not).
std::vector<std::string> RecentPadFiles(KConfig& config);
// Puts realPath at the front of the recent list; the marks of a file that falls off it go.
void NoteRecentPadFile(KConfig& config, const std::string& realPath);
