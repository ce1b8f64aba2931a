// The marks of pad files, and the pads opened lately, in the user's settings.
//
// A pad file holds only text; which of its lines are results, errors and notes is kept beside
// it, under "Pads/P<hash of the file's real path>": "Path" (the real path), "Text" (the hash of
// the file's bytes as the pad last saved or read them, in hex) and "ResultLines", "ErrorLines"
// and "NoteLines" in the list format of the pad's own marks. The marks are used only while the
// file still holds exactly that text; a file changed elsewhere has its marks worked out anew.
// "Caret" holds where the caret stood (a byte of the pad's text), for the same text only.
// For a file of up to kFingerprintLines lines, "Lines" holds a fingerprint of each line (eight
// hex digits a line), so that a file edited elsewhere keeps the marks of the lines it still has:
// its lines are matched to those the pad saved (the longest common run of lines), and each line
// matched takes the mark it had. "Pads/Recent_%d" (from 0, the latest first) names the files
// opened lately; marks are kept for those files only. Written to the user's layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pad/KTextBox.h"

class KConfig;

// How many pad files are remembered (their marks, and the recent list).
inline constexpr int kRememberedPads = 30;
// The longest file whose lines are fingerprinted.
inline constexpr int kFingerprintLines = 4000;

// Stores the box's marks and caret for the file at realPath, whose bytes have the hash
// textHash; lines are the box's lines, for their fingerprints.
void StoreFileMarks(KConfig& config, const std::string& realPath, uint64_t textHash, KTextBox& box,
                    const std::vector<std::string>& lines);
// Marks the box's lines as stored for realPath. True when the marks stored are those of this
// very text (textHash), and then the caret stands where it stood; false when they are not, or none
// are stored: then the lines matched to those of the text stored are marked as they were, and the
// others are left for KPad::MarkOutcomes.
bool RestoreFileMarks(KConfig& config, const std::string& realPath, uint64_t textHash,
                      KTextBox& box, const std::vector<std::string>& lines);
// The files opened lately, the latest first (those still to be found or not).
std::vector<std::string> RecentPadFiles(KConfig& config);
// For each line of now, the index of the line of before it is matched to, or -1: the lines of
// a longest common subsequence of the two, found within the common start and end and, between
// them, when both parts are short enough to compare every pair (else those lines stay
// unmatched).
std::vector<int> MatchLines(const std::vector<uint32_t>& before, const std::vector<uint32_t>& now);
// Puts realPath at the front of the recent list; the marks of a file that falls off it go.
void NoteRecentPadFile(KConfig& config, const std::string& realPath);
