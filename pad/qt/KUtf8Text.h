// KUtf8Text: the pad's byte text (UTF-8 with CR LF line breaks) against Qt's UTF-16 text.
//
// The pad's bytes need not be valid UTF-8 (a stored line may come from another tool, in
// Latin-1 say), and each of them must come back as it was. So a byte that is not part of a
// valid UTF-8 sequence becomes the lone surrogate U+DC80..U+DCFF in the editor (U+DC00 plus
// the byte, as Python's surrogateescape does), and such a surrogate is written back as that
// one byte. A surrogate pair is one 4-byte character; any other lone surrogate, which UTF-8
// cannot carry, is written and counted as U+FFFD (3 bytes). Every function here agrees on
// this, so a length computed here always equals the length of the bytes produced here.
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <vector>

// The first and last of the editor characters that stand for a single undecodable byte.
constexpr char16_t kEscapedByteFirst = 0xDC80;
constexpr char16_t kEscapedByteLast = 0xDCFF;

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
// The pad's text as Qt text: decoded from UTF-8 with every undecodable byte escaped as
// above, and every CR LF, lone CR and lone LF made a single '\n', which Qt takes as a
// paragraph break.
QString QtTextFromPad(const char* text);
// The same for the n bytes at text, which may hold NUL bytes.
QString QtTextFromBytes(const char* text, size_t n);
// QtTextFromBytes appended to out.
void AppendQtText(const char* text, size_t n, QString& out);
