// Diagnostic messages. LogMessage formats one message into a process-wide buffer of 1024
// bytes (longer text is cut at 1023 characters), hands it to the debug output and writes it
// to standard output followed by a line feed. Single-threaded, like the rest of the system;
// in normal running the only message is the empty-name error of kfopen.
#pragma once

// Receives the debug copy of every message (the text without a line feed).
using KDebugOutput = void (*)(const char* text);

// The default debug output: standard error, unless standard error is the very same file as
// standard output, so that a terminal showing both shows each message once.
void DebugOutputToStderr(const char* text);

// Installs a debug output (null: none) and returns the one before. Tests use it to see
// the debug copy; the system itself never changes it.
KDebugOutput SetDebugOutput(KDebugOutput output);

// Formats the message, passes it to the debug output and puts() it to standard output.
// Returns the result of puts (non-negative on success, EOF on error).
int LogMessage(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A failure that no user will see in a window (the pad closed by a signal): written to
// standard error and to the system log (syslog, LOG_ERR) where one is reachable.
void LogSystemError(const char* text);
