// The run loop and the failure report with the position of the failing instruction.
#include "vm/KInterpreterBase.h"

// Drives a line from source to result: the line is compiled into program, then each instruction
// goes to the virtual handler for its op code. errorText is the shared sign of failure, so it is
// cleared at the start of CompileAndRun and again in Run, which can be called on its own to repeat
// a compiled program.
KInterpreterBase::~KInterpreterBase() {
    delete parseTree;
    parseTree = nullptr;
}

void KInterpreterBase::SetError(const KString& message) {
    errorText = message;
}

bool KInterpreterBase::CompileAndRun(const char* source) {
    errorText = KString();
    if (!Compile(source)) return false;
    return Run();
}

bool KInterpreterBase::Run() {
    errorText = KString();
    const int n = program.count;
    for (int i = 0; i < n; ++i) {
        const KInstruction& ins = program[i];
        bool ok = true;
        switch (ins.opCode) {
            case OC_FloatConst:
                ok = OnFloatConst(ins);
                break;
            case OC_StringConst:
                ok = OnStringConst(ins);
                break;
            case OC_FncCall:
                ok = OnFncCall(ins);
                break;
            case OC_ReadVar:
                ok = OnReadVar(ins);
                break;
            default:  // unknown op codes are passed over
                break;
        }
        // The text is tested as well as the result, because a handler can record an error, such as
        // a stack underrun, and still return true. Positions count from 0: the second of three
        // instructions gives " at Op 1/3".
        if (!ok || errorText.Length() > 0) {
            errorText.Append(KString::Format(" at Op %d/%d", i, n));
            return false;
        }
    }
    return true;
}

bool KInterpreterBase::OnFloatConst(const KInstruction&) {
    SetError("OC_FloatConst not implemented");
    return false;
}

bool KInterpreterBase::OnStringConst(const KInstruction&) {
    SetError("OC_StringConst not implemented");
    return false;
}

bool KInterpreterBase::OnFncCall(const KInstruction&) {
    SetError("OC_FncCall not implemented");
    return false;
}

bool KInterpreterBase::OnReadVar(const KInstruction&) {
    SetError("OC_ReadVar not implemented");
    return false;
}
