// KInterpreterBase: a parser that compiles a line into an op code program and runs it.
//
// Compile trims the line, parses it and emits the first top-level node as op code; Run
// dispatches each instruction to its handler and stops at the first failure, leaving the
// message with " at Op %d/%d" in errorText. At this level the handlers only report that
// their op code is not implemented; KInterpreter gives them their meaning. Compile and Emit
// are the front end's last step and live with it, in lang/CodeGen.cpp; the run loop is in
// vm/KInterpreterBase.cpp.
#pragma once

#include <vector>

#include "core/KArray.h"
#include "core/KString.h"
#include "lang/KParser.h"
#include "vm/KValue.h"

// The longest line Compile takes, in bytes once trimmed. The front end holds a node and its
// lists for every token, about a hundred bytes for each byte of a line of short tokens, so a
// longer line is refused with "Line too long" before it is read (as strings made by the
// operators stop at 1 MiB).
constexpr int kLineLimit = 1 << 20;

class KInterpreterBase : public KParser {
public:
    ParseNode* parseTree = nullptr;  // the tree being compiled; null outside Compile
    KKeptArray<KInstruction> program;
    KString errorText;           // message of the last failure; empty when none
    bool caseSensitive = false;  // false: two-argument built-ins lower-case their strings
    int lineLimit = kLineLimit;  // Compile refuses a longer line (tests set a shorter limit)

    ~KInterpreterBase() override;

    // Virtual operations, in their fixed slot order after the tokenizer's.
    virtual void SetError(const KString& message);
    // True when a program (possibly empty) was made; false when the trimmed line is longer than
    // lineLimit (errorText "Line too long") or no tree could be made.
    virtual bool Compile(const char* source);
    virtual bool Run();
    virtual bool CompileAndRun(const char* source);
    virtual bool OnFloatConst(const KInstruction& instruction);
    virtual bool OnStringConst(const KInstruction& instruction);
    virtual bool OnFncCall(const KInstruction& instruction);
    virtual bool OnReadVar(const KInstruction& instruction);

    // Appends the instructions of node (and of what counts below it) to program.
    void Emit(const ParseNode* node);

private:
    // A pending piece of Emit's work: a node to emit, or an instruction to append once the
    // nodes pushed after it have been emitted.
    struct EmitTask {
        const ParseNode* node;
        int32_t opCode;
        int32_t arguments;  // of an OC_FncCall
        const KString* operand;
    };
    KKeptArray<EmitTask> emitTasks;  // a member, so that its storage is reused from line to line
};
