// LogMessage and the debug output.
#include "support/Log.h"

#include <sys/stat.h>
#include <syslog.h>

#include <cstdarg>
#include <cstdio>

namespace {

// The debug output is handed a pointer to this buffer, so text it keeps must be copied before the
// next LogMessage.
char logBuffer[1024];
KDebugOutput debugOutput = DebugOutputToStderr;

// Device and inode together identify a file; when fstat fails, as on a closed descriptor, the two
// count as different and the text is still written.
bool SameFile(int a, int b) {
    struct stat sa, sb;
    if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void DebugOutputToStderr(const char* text) {
    if (SameFile(fileno(stdout), fileno(stderr))) return;
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
}

KDebugOutput SetDebugOutput(KDebugOutput output) {
    KDebugOutput before = debugOutput;
    debugOutput = output;
    return before;
}

int LogMessage(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(logBuffer, sizeof logBuffer, fmt, ap);
    va_end(ap);
    // An output that itself calls LogMessage would overwrite logBuffer before the puts below.
    if (debugOutput) debugOutput(logBuffer);
    return std::puts(logBuffer);
}

void LogSystemError(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    // Bypasses logBuffer and debugOutput, so a pending message stays intact.
    std::fflush(stderr);
    // syslog opens its connection itself and drops the message when no logger listens.
    syslog(LOG_ERR, "%s", text);
}
