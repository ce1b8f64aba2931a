// Code generation: from the expression tree to the four kinds of instructions.
//
// Every operator is already a call in the tree, so only assignments are special: their
// target is passed by name. Emit walks the tree with an explicit stack of tasks, so any
// depth of nesting compiles without deep recursion.
#include <algorithm>
#include <cstring>

#include "lang/Operators.h"
#include "vm/KInterpreterBase.h"

void KInterpreterBase::Emit(const ParseNode* root) {
    KKeptArray<EmitTask>& tasks = emitTasks;
    tasks.Clear();
    auto push = [&tasks](const ParseNode* node, int32_t opCode, const KString* operand,
                         int32_t arguments = 0) {
        tasks[tasks.Add()] = {node, opCode, arguments, operand};
    };
    auto append = [this](int32_t code, const KString& operand, int32_t arguments = 0) {
        KInstruction& ins = program[program.Add()];
        ins.opCode = code;
        ins.operand = operand;
        ins.arguments = arguments;
    };
    push(root, 0, nullptr);
    while (tasks.count > 0) {
        const EmitTask t = tasks.Last();
        tasks.Shrink(1);
        if (!t.node) {
            append(t.opCode, *t.operand, t.arguments);
            continue;
        }
        // The node that would be pushed last, and so taken next, is emitted at once instead
        // (the first member of a group, the last argument of a call): half the tasks fewer.
        for (const ParseNode* n = t.node; n;) {
            const KParseList& m = n->members;
            const ParseNode* next = nullptr;
            switch (n->kind) {
                case NK_Group:
                    if (m.count > 0) next = m[0];
                    break;
                case NK_Call: {
                    // Arguments run last to first, so the first argument ends on top.
                    push(nullptr, OC_FncCall, &n->text, m.count);
                    int first = 0;
                    if (TakesTargetByName(n->text.CStr()) && m.count > 0) {
                        push(nullptr, OC_StringConst, &m[0]->text);  // target by name
                        first = 1;
                    }
                    for (int i = first; i + 1 < m.count; ++i)
                        push(m[i], 0, nullptr);
                    if (m.count > first) next = m[m.count - 1];
                    break;
                }
                case NK_Ident:
                    append(OC_ReadVar, n->text);
                    break;
                case NK_String:
                    append(OC_StringConst, n->text);
                    break;
                case NK_Number:
                    append(OC_FloatConst, n->text);
                    break;
                default:  // unbound operators and parentheses emit nothing
                    break;
            }
            n = next;
        }
    }
}

bool KInterpreterBase::Compile(const char* source) {
    errorText = KString();
    program.Clear();
    // The source without white space at either end (the trims' set of bytes).
    if (!source) source = "";
    const auto* b = reinterpret_cast<const unsigned char*>(source);
    size_t first = 0, last = std::strlen(source);
    while (first < last && KString::IsTrimSpace(b[first]))
        ++first;
    while (last > first && KString::IsTrimSpace(b[last - 1]))
        --last;
    if (first == last) return true;
    if (last - first > static_cast<size_t>(std::max(lineLimit, 0))) {
        SetError("Line too long");
        return false;
    }
    // The pad hands over lines already trimmed: a copy is needed only to cut white space off.
    KString trimmed;
    if (first > 0 || source[last] != 0)
        trimmed = KString(source + first, static_cast<int>(last - first));
    ParseNode* tree = Parse(trimmed.IsEmpty() ? source : trimmed.CStr());
    // The tree holds what the program needs of the tokens: their room goes back before the
    // program is made, so that a long line does not hold both.
    tokens.Clear();
    if (!tree) return false;
    parseTree = tree;
    Emit(tree);
    DeleteTree(parseTree);
    parseTree = nullptr;
    return true;
}
