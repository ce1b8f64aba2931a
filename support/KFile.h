// Traced file access. kfopen and kfclose wrap fopen and fclose: an empty name is refused
// with a logged error, and every open is entered in a process-wide table of 1024 entries
// with a running serial number, so that each open and close can be reported as a
// timestamped trace line to an attached log stream and, with the echo on, to LogMessage.
// Both outputs start off and nothing in the system switches them on; only tests do. Opens
// and closes may come from two threads (the settings writer's); the table is locked.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/KString.h"

// Opens like fopen. A null or empty name logs "ERROR: kfopen called with empty filename!"
// and gives null, as does a null or empty mode (without a message). A failed fopen gives
// null without a trace. Names longer than 259 characters are opened in full but are cut to
// 259 characters in the trace entry and its lines.
FILE* kfopen(const char* name, const char* mode);

// Makes a stream of the open descriptor fd like fdopen, traced under name as kfopen traces a
// file it opens. On failure gives null and leaves fd open. An empty name is refused as kfopen
// refuses it. For files opened with flags fopen has no letter for (O_EXCL with a mode).
FILE* kfdopen(int fd, const char* name, const char* mode);

// Closes like fclose and returns its result; a stream the table knows gets a close line.
int kfclose(FILE* stream);

// ---- Test hooks ----

// Attaches a log stream for trace lines (null detaches) and returns the one attached
// before, which the caller owns from then on. The stream attached at process exit is
// closed by the table's exit handler.
FILE* AttachTraceLog(FILE* log);

// Switches the echo of trace lines to LogMessage on or off; returns the previous setting.
bool SetTraceEcho(bool on);

// Replaces the clock that stamps trace lines (null: ClockMicroseconds); returns the
// previous one.
using KTraceClock = int64_t (*)();
KTraceClock SetTraceClock(KTraceClock clock);

// The timestamp of a trace line for a clock reading in microseconds: minutes, seconds and
// milliseconds as "%4d:%02d.%03d" (minutes are not reduced to hours). Computed in 64 bits,
// so long machine uptimes do not turn negative; a negative reading counts as 0.
KString FormatTraceTime(int64_t microseconds);

// The serial number the next traced open will get.
int32_t NextTraceSerial();
