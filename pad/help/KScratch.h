// KScratch: an interpreter that behaves as a pad's does now, for evaluating a line without
// changing the pad (the explanation, the result preview, the hints).
//
// It has the pad's switches and functions; the pad's variables are not copied up front but when
// the line first names one, since the preview runs at every key and a pad may hold a million of
// them (copying them took 345 ms a key, eval_bench PreviewWithVariables/1000000). Only the
// message of an unknown variable lists them all: its table is made whole first, as a copy of the
// pad's would stand. The pad must outlive it and not change while it is used.
#pragma once

#include "vm/KInterpreter.h"

class KScratch : public KInterpreter {
public:
    explicit KScratch(const KInterpreter& pad);
    // As though made anew for the pad as it is now (its switches, none of its variables read
    // yet), keeping the function table it copied: the pad's must not have changed since.
    void Reset();

    int FindVar(const KString& name) override;
    bool OnReadVar(const KInstruction& instruction) override;

private:
    // The table a copy of the pad's would be now: the pad's variables in their order, with the
    // values this line gave those it touched, then the variables the line made.
    void MakeWhole();

    const KInterpreter& pad;
    bool whole = false;  // the table holds every variable: the pad's are read no more
};
