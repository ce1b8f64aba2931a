// KUtf8Text: the pad's byte text (UTF-8 with CR LF line breaks) against Qt's UTF-16 text.
//
// Every function here agrees on one encoding: a surrogate pair is one 4-byte character and
// a lone surrogate, which UTF-8 cannot carry, is written and counted as U+FFFD (3 bytes).
// So a length computed here always equals the length of the bytes produced here.
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <vector>

// Bytes that s takes in UTF-8.
int Utf8Length(QStringView s);
// Appends s in UTF-8 to out.
void AppendUtf8(QStringView s, std::string& out);
// Index into s of the character that starts at byte offset bytes of its UTF-8; an offset
// inside a character gives that character's start, one at or past the end gives s.size().
int Utf8Column(QStringView s, int bytes);
// For every byte offset of s's UTF-8, 0 to Utf8Length(s) inclusive, the index into s of the
// character that holds it (as Utf8Column gives); one table for mapping many offsets.
std::vector<int> Utf8Columns(QStringView s);
// The pad's text as Qt text: decoded from UTF-8 (an invalid byte becomes U+FFFD), with every
// CR LF, lone CR and lone LF made a single '\n', which Qt takes as a paragraph break.
QString QtTextFromPad(const char* text);
