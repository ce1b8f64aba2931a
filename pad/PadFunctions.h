// The pad's host functions "int2hex", "hex2int" and "help", served by one callback.
#pragma once

#include <span>

#include "vm/Builtins.h"

class KInterpreter;
struct KInstruction;

// The three host functions in their registration order, with their reference columns.
std::span<const KFunctionEntry> PadFunctionTable();

// The callback behind the three names; false for any other name.
bool PadFunctions(KInterpreter& interpreter, const KInstruction& instruction);
// Registers the three names, in this order, after the built-ins.
void RegisterPadFunctions(KInterpreter& interpreter);
