// Processor clock. KSysInfo is filled once per process: a fast counter (the x86 time-stamp
// counter; elsewhere the raw monotonic clock in nanoseconds) is measured against
// CLOCK_MONOTONIC over at least 100 ms and rounded to a nominal rate in whole MHz. The start
// mark is taken during static initialisation, a counter read; the first reader of the rate
// (SysInfo, ClockMicroseconds) calibrates, waiting until the mark is 100 ms old, and every
// later read costs one counter read and one division. Only the file trace reads the clock, so
// a program that does not trace never waits for it.
#pragma once

#include <cstdint>

struct KUncalibrated {};

struct KSysInfo {
    int64_t startCounter = 0;  // reference counter (CLOCK_MONOTONIC, ns) at the start mark
    uint64_t startStamp = 0;   // fast counter at the start mark
    int32_t cpuMHz = 0;        // calibrated rate; 0 until calibrated or when unusable

    // Takes the start mark and calibrates: 100 ms.
    KSysInfo();
    // All zero: MarkStart and Calibrate fill it in.
    constexpr explicit KSysInfo(KUncalibrated) {}

    // Takes the start mark; the rate goes back to 0.
    void MarkStart();
    // Waits until the start mark is at least 100 ms old, then CalibrateClock.
    void Calibrate();
    // One measurement over the whole time since the start mark; sets cpuMHz.
    void CalibrateClock();
};

// The process's one instance, calibrated: the first call calibrates from the start mark taken
// at start-up (waiting until it is 100 ms old); a call on another thread meanwhile waits for
// it, and in a child forked in the middle the first call calibrates again.
const KSysInfo& SysInfo();

// Microseconds of the calibrated clock since the fast counter's origin (normally the
// start of the machine); 0 while the rate is 0. Waits as SysInfo does, the first time; no
// system call afterwards.
int64_t ClockMicroseconds();

// ---- The arithmetic of calibration, pure so that tests can feed it. ----

// The nearest whole MHz (exactly half rounds down) of a counter that advanced dt while a
// reference of `frequency` counts per second advanced dq. 0 when dq or frequency is not
// positive; the product is formed without overflow.
int64_t MeasuredMHz(int64_t frequency, int64_t dt, int64_t dq);

// Snaps a measured MHz to the nearest multiple of 50, 25 or 33.33333333 (earlier kinds win
// ties) and lifts it by 0.19 before truncating: 2394 gives 2400, 733 stays 733. 12 or less
// gives 0, and so does a rate too large for 32 bits.
int32_t NominalMHz(int64_t mhz);

// A fast-counter reading turned into microseconds at `mhz`; 0 when mhz is not positive.
int64_t MicrosecondsFromStamp(uint64_t stamp, int32_t mhz);

// ---- Test hooks ----

// Waits for the process's calibration, then takes a new start mark, as at start-up; the next
// reader calibrates again. Not to be called while other threads read the clock.
void RestartClockCalibration();

// The two counters a calibration reads, one after the other: the fast one, then the
// reference (nanoseconds).
struct KClockCounters {
    uint64_t (*fast)();
    int64_t (*reference)();
};
// Makes every later start mark and calibration read these (null: the system's). For tests.
void SetClockCounters(const KClockCounters* counters);
