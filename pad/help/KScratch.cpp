// The scratch interpreter of the explanation, the preview and the hints.
#include "pad/help/KScratch.h"

#include <string_view>

#include "vm/Builtins.h"

KScratch::KScratch(const KInterpreter& pad) : pad(pad) {
    // The table as it stands (its names are unique): its index is made once, at the first call.
    for (const KFunction& f : pad.functions)
        functions[functions.Add()] = f;
    Reset();
}

void KScratch::Reset() {
    caseSensitive = pad.caseSensitive;
    usualPrecedence = pad.usualPrecedence;
    preciseNumbers = pad.preciseNumbers;
    lineLimit = pad.lineLimit;
    host = nullptr;
    ClearStack();
    variables.Clear();
    KInterpreter::FindVar(KString());  // the index follows the emptied table
    whole = false;
}

int KScratch::FindVar(const KString& name) {
    const int mine = KInterpreter::FindVar(name);
    if (mine >= 0 || whole) return mine;
    const int theirs =
        pad.FindOwnVar(std::string_view(name.CStr(), static_cast<size_t>(name.Length())));
    if (theirs < 0) return -1;
    const int v = variables.Add();
    variables[v] = pad.variables[theirs];
    return v;
}

bool KScratch::OnReadVar(const KInstruction& instruction) {
    // A name that is no variable fails with the list of them all, unless it is a constant.
    const KString& name = instruction.operand;
    if (!whole && FindVar(name) < 0 &&
        !FindConstant(std::string_view(name.CStr(), static_cast<size_t>(name.Length()))))
        MakeWhole();
    return KInterpreter::OnReadVar(instruction);
}

void KScratch::MakeWhole() {
    KArray<KVariable> table;
    for (const KVariable& theirs : pad.variables) {
        const int mine = KInterpreter::FindVar(theirs.name);
        table[table.Add()] = mine >= 0 ? variables[mine] : theirs;
    }
    for (const KVariable& mine : variables)
        if (pad.FindOwnVar(
                std::string_view(mine.name.CStr(), static_cast<size_t>(mine.name.Length()))) < 0)
            table[table.Add()] = mine;
    variables.Clear();
    KInterpreter::FindVar(KString());  // the index follows the emptied table
    variables.Swap(table);
    whole = true;
}
