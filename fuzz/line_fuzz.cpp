// Fuzzes typed lines: the input is a short session, one line per line of the input, typed on
// a fresh pad (variables and # carry over from line to line within an input); inputs of odd
// length are read with usual precedence, and those whose length leaves 2 or 3 when divided by
// 4 compute with precise numbers. Each line goes through CompileAndRun and through Enter
// on the in-memory pad, and the last one is explained too. Any crash, leak, sanitizer report or
// slow input is a failure; so is a pad that loses the user's text, and an explanation that
// changes the pad.
//
// Every input starts afresh, so that what it allocates it also frees: libFuzzer searches the
// whole heap for leaks after every input that does not, which kept a session that lived across
// inputs to a few hundred inputs a second.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"

#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "pad/help/Explain.h"
#include "vm/KInterpreter.h"

namespace {

void Start(KInterpreter& in, bool usualPrecedence, bool preciseNumbers) {
    in.RegisterBuiltins();
    RegisterPadFunctions(in);
    in.usualPrecedence = usualPrecedence;
    in.preciseNumbers = preciseNumbers;
}

// Enter on the pad with line as its text and the caret where seed puts it: the text around
// the caret must still be there on both sides of what was written.
void Enter(KInterpreter& in, const std::string& line, unsigned char seed) {
    KMemoryTextBox box;
    box.SetText(line.c_str());
    const std::string typed = box.text;
    const int caret = static_cast<int>(seed % (typed.size() + 1));
    box.SetSelection(caret, caret);
    KPad pad(box, in);
    pad.OnEnter();
    const std::string before = typed.substr(0, static_cast<size_t>(caret));
    const std::string after = typed.substr(static_cast<size_t>(caret));
    FuzzCheck(box.text.compare(0, before.size(), before) == 0, "text before the caret kept");
    FuzzCheck(box.text.size() >= before.size() + 2 + after.size(), "the break was inserted");
    FuzzCheck(box.text.compare(box.text.size() - after.size(), after.size(), after) == 0,
              "text after the caret kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool usual = size % 2 == 1, precise = size % 4 >= 2;
    KInterpreter machine, padMachine;
    Start(machine, usual, precise);
    Start(padMachine, usual, precise);
    std::string line;
    for (size_t start = 0; start <= size;) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = size;
        line.assign(input.substr(start, end - start));
        start = end + 1;
        const bool ok = machine.CompileAndRun(line.c_str());
        FuzzCheck(ok == (machine.errorText.Length() == 0),
                  "a failure leaves a message, success none");
        Enter(padMachine, line, line.empty() ? 0 : static_cast<unsigned char>(line[0]));
    }
    const int variables = padMachine.variables.count;
    ExplainLine(padMachine, line.c_str());
    FuzzCheck(padMachine.variables.count == variables, "explaining changes nothing");
    return 0;
}
