// Readable forms of what a line becomes: the explanation of a line shows them (pad/Explain.h),
// and the tests compare them.
//
// A tree: calls as name(args, ...), groups as group(...), strings quoted as QuoteString does,
// other nodes as their text; the root's top-level nodes separated by blanks. A program: one
// "kind operand" per instruction, separated by "; ": num (a number pushed), str (a string
// pushed), call (a function called by name), var (a variable read).
#pragma once

#include <string>

#include "core/KArray.h"
#include "lang/KParser.h"
#include "vm/KValue.h"

std::string DumpTree(const ParseNode* root);
// text as a string of the language that reads back as text: in single quotes, or in double
// quotes when only they can hold it (a text with a single quote, such as it's); in single
// quotes when neither can (both kinds of quote, unescaped).
std::string QuoteString(const char* text);
std::string DumpProgram(const KKeptArray<KInstruction>& program);
