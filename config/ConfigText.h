// The settings text format: writing a node with its subtree as text and reading it back, and
// the format's byte rules that the writer and the reader share. Plain files carry no escapes;
// two forms that the plain writer never produces for a name or value it can carry extend them:
//  - a quoted value holds an apostrophe as two apostrophes ('it''s'): a plain file's
//    closing apostrophe is always followed by a line end or a blank;
//  - a name that is empty, holds white space or begins with a brace is written as "}" and
//    the name quoted like a value (}'my key'): the plain reader ends a block at "}", so no
//    plain file that reads back as written holds "}'" where an entry begins.
// Every other name and value is written, and read, exactly as in a plain file.
#pragma once

#include <cstddef>
#include <string>

#include "config/KConfigNode.h"
#include "config/KStatus.h"

// Appends the entry of node with its subtree in the text format to out.
void AppendEntryText(const KConfigNode& node, int level, std::string& out);

// ReadText on the n bytes at text (which end there, or at a NUL before). *whole (when given)
// tells whether the n bytes were this one entry and nothing else: read to its end with no
// value cut off by the end of the text, followed by white space only, and no NUL byte.
KStatus ReadEntryText(KConfigNode& node, const char* text, int n, int& pos, bool* whole = nullptr);

namespace configtext {

// White space between tokens: space, TAB, CR and LF.
inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr char kQuote = '\'';
constexpr char kBlockOpen = '{';
constexpr char kBlockClose = '}';
constexpr char kAssign = '=';

// Indentation stops growing at this depth: it carries no meaning for the reader, and
// unbounded tabs would make a very deep tree's text grow with the square of its depth.
constexpr int kMaxIndent = 64;

}  // namespace configtext
