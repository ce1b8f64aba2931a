// Fuzzes one typed line: through CompileAndRun on a long-lived interpreter (variables
// accumulate across inputs), and through Enter on the in-memory pad; inputs of odd length
// are read with usual precedence, and each is explained too. Any crash, leak, sanitizer
// report or slow input is a failure; so is a pad that loses the user's text, and an
// explanation that changes the pad.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/FuzzCheck.h"

#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "pad/help/Explain.h"
#include "vm/KInterpreter.h"

namespace {

std::unique_ptr<KInterpreter> NewInterpreter() {
    auto in = std::make_unique<KInterpreter>();
    in->RegisterBuiltins();
    RegisterPadFunctions(*in);
    return in;
}

// Bytes held by the variables; the interpreter starts afresh beyond a bound, so that a
// long run does not end for want of memory.
size_t VariableBytes(const KInterpreter& in) {
    size_t n = 0;
    for (const KVariable& v : in.variables)
        n += v.name.Length() + v.value.text.Length();
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<KInterpreter> machine = NewInterpreter();
    static std::unique_ptr<KInterpreter> padMachine = NewInterpreter();

    const std::string line(reinterpret_cast<const char*>(data), size);
    machine->usualPrecedence = padMachine->usualPrecedence = size % 2 == 1;
    const bool ok = machine->CompileAndRun(line.c_str());
    FuzzCheck(ok == (machine->errorText.Length() == 0), "a failure leaves a message, success none");
    if (VariableBytes(*machine) > (8u << 20) || machine->variables.count > 10000)
        machine = NewInterpreter();

    // The pad: the caret at a place the first byte picks, Enter, and the text around it
    // must still be there on both sides of what was written.
    const int variables = padMachine->variables.count;
    ExplainLine(*padMachine, line.c_str());
    FuzzCheck(padMachine->variables.count == variables, "explaining changes nothing");

    KMemoryTextBox box;
    box.SetText(line.c_str());
    const std::string typed = box.text;
    const int caret = size ? static_cast<int>(data[0] % (typed.size() + 1)) : 0;
    box.SetSelection(caret, caret);
    KPad pad(box, *padMachine);
    pad.OnEnter();
    const std::string before = typed.substr(0, static_cast<size_t>(caret));
    const std::string after = typed.substr(static_cast<size_t>(caret));
    FuzzCheck(box.text.compare(0, before.size(), before) == 0, "text before the caret kept");
    FuzzCheck(box.text.size() >= before.size() + 2 + after.size(), "the break was inserted");
    FuzzCheck(box.text.compare(box.text.size() - after.size(), after.size(), after) == 0,
              "text after the caret kept");
    if (VariableBytes(*padMachine) > (8u << 20) || padMachine->variables.count > 10000)
        padMachine = NewInterpreter();
    return 0;
}
