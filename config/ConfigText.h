// The settings text format's byte rules, shared by the writer and the reader of
// KConfigNode (ConfigText.cpp). Plain files carry no escapes; two forms that the plain
// writer never produces for a name or value it can carry extend them:
//  - a quoted value holds an apostrophe as two apostrophes ('it''s'): a plain file's
//    closing apostrophe is always followed by a line end or a blank;
//  - a name that is empty, holds white space or begins with a brace is written as "}" and
//    the name quoted like a value (}'my key'): the plain reader ends a block at "}", so no
//    plain file that reads back as written holds "}'" where an entry begins.
// Every other name and value is written, and read, exactly as in a plain file.
#pragma once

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
