// The pad's host functions "int2hex", "hex2int", "help", "sum" and "avg", served by one
// callback. sum and avg read the results above the line being evaluated from the interpreter's
// host, a KResultBlock (ResultBlock.h) that the pad sets while it evaluates a line; without one
// they see no results.
#pragma once

#include <span>

#include "vm/Builtins.h"

class KInterpreter;
struct KInstruction;

// The host functions in their registration order, with their reference columns.
std::span<const KFunctionEntry> PadFunctionTable();

// The callback behind the names; false for any other name.
bool PadFunctions(KInterpreter& interpreter, const KInstruction& instruction);
// Registers the names, in this order, after the built-ins.
void RegisterPadFunctions(KInterpreter& interpreter);
