// Readable forms of what a line becomes: the explanation of a line shows them (pad/Explain.h),
// and the tests compare them.
//
// A tree: calls as name(args, ...), groups as group(...), strings in single quotes, other
// nodes as their text; the root's top-level nodes separated by blanks. A program: one
// "kind operand" per instruction (num, str, call, var), separated by "; ".
#pragma once

#include <string>

#include "core/KArray.h"
#include "lang/KParser.h"
#include "vm/KValue.h"

std::string DumpTree(const ParseNode* root);
std::string DumpProgram(const KKeptArray<KInstruction>& program);
