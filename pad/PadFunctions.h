// The pad's host functions "int2hex", "hex2int" and "help", served by one callback.
#pragma once

class KInterpreter;
struct KInstruction;

// The callback behind the three names; false for any other name.
bool PadFunctions(KInterpreter& interpreter, const KInstruction& instruction);
// Registers the three names, in this order, after the built-ins.
void RegisterPadFunctions(KInterpreter& interpreter);
