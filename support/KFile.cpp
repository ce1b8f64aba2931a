// kfopen, kfclose and the file trace table.
#include "support/KFile.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "support/Log.h"
#include "support/SysClock.h"

namespace {

constexpr int kTraceEntries = 1024;
constexpr int kNameBytes = 260;

struct TraceEntry {
    FILE* handle;  // null: free
    bool write;
    int32_t serial;
    char name[kNameBytes];
};

// Static data without constructors: usable during static initialisation and while exit
// handlers run, whatever the order of translation units.
struct TraceTable {
    TraceEntry entries[kTraceEntries];
    FILE* log;
    int32_t nextSerial;
    bool echo;
};

TraceTable table = {{}, nullptr, 1, false};
// Settings files are also written by a background writer, so the table's entries and serial
// are changed under this lock; the trace outputs themselves are switched on by tests alone.
std::mutex tableLock;
KTraceClock traceClock = nullptr;

void CloseTraceLog() {
    if (table.log) std::fclose(table.log);
    table.log = nullptr;
}

// Registers the exit handler during static initialisation, as the table is set up.
struct TraceExitHandler {
    TraceExitHandler() { std::atexit(CloseTraceLog); }
} traceExitHandler;

int64_t TraceNow() {
    return traceClock ? traceClock() : ClockMicroseconds();
}

void Trace(const char* event, const TraceEntry& e) {
    if (!table.log && !table.echo) return;
    KString stamp = FormatTraceTime(TraceNow());
    if (table.log) {
        std::fprintf(table.log, "%s: %s [%5d] %s\n", stamp.CStr(), event, e.serial, e.name);
        std::fflush(table.log);
    }
    // puts ends the echoed line itself, so it is passed without its line feed.
    if (table.echo) LogMessage("%s: %s [%5d] %s", stamp.CStr(), event, e.serial, e.name);
}

// Enters the open stream f in the table and traces its opening.
FILE* Traced(FILE* f, const char* name, const char* mode) {
    const std::lock_guard<std::mutex> hold(tableLock);
    TraceEntry* e = nullptr;
    for (TraceEntry& candidate : table.entries) {
        if (!candidate.handle) {
            e = &candidate;
            break;
        }
    }
    if (!e) return f;  // table full: the file works, untraced

    e->handle = f;
    e->write = mode[0] == 'a' || mode[0] == 'w';
    e->serial = table.nextSerial;
    table.nextSerial = table.nextSerial == INT32_MAX ? 1 : table.nextSerial + 1;
    std::strncpy(e->name, name, kNameBytes - 1);
    e->name[kNameBytes - 1] = 0;
    Trace(e->write ? "openw" : "openr", *e);
    return f;
}

// Whether name and mode may be opened; an empty name is logged.
bool Acceptable(const char* name, const char* mode) {
    if (!name || !*name) {
        LogMessage("ERROR: kfopen called with empty filename!");
        return false;
    }
    return mode && *mode;
}

}  // namespace

FILE* kfopen(const char* name, const char* mode) {
    if (!Acceptable(name, mode)) return nullptr;
    FILE* f = std::fopen(name, mode);
    return f ? Traced(f, name, mode) : nullptr;
}

FILE* kfdopen(int fd, const char* name, const char* mode) {
    if (!Acceptable(name, mode)) return nullptr;
    FILE* f = fdopen(fd, mode);
    return f ? Traced(f, name, mode) : nullptr;
}

int kfclose(FILE* stream) {
    if (!stream) return EOF;
    std::unique_lock<std::mutex> hold(tableLock);
    for (TraceEntry& e : table.entries) {
        if (e.handle != stream) continue;
        Trace("close", e);
        e.handle = nullptr;
    }
    hold.unlock();
    return std::fclose(stream);
}

FILE* AttachTraceLog(FILE* log) {
    FILE* before = table.log;
    table.log = log;
    return before;
}

bool SetTraceEcho(bool on) {
    bool before = table.echo;
    table.echo = on;
    return before;
}

KTraceClock SetTraceClock(KTraceClock clock) {
    KTraceClock before = traceClock;
    traceClock = clock;
    return before;
}

KString FormatTraceTime(int64_t microseconds) {
    int64_t ms = microseconds > 0 ? microseconds / 1000 : 0;
    return KString::Format("%4" PRId64 ":%02d.%03d", ms / 1000 / 60,
                           static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
}

int32_t NextTraceSerial() {
    return table.nextSerial;
}
