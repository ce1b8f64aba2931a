// Processor clock. KSysInfo is filled once per process: a fast counter (the x86 time-stamp
// counter; elsewhere the raw monotonic clock in nanoseconds) is measured against
// CLOCK_MONOTONIC for at least 100 ms and rounded to a nominal rate in whole MHz. Every
// program that links this module (kfopen does, for its trace timestamps) takes the start
// mark during static initialisation and calibrates on a thread of its own, so that its
// window need not wait; the first reader of the rate (SysInfo, ClockMicroseconds) waits for
// the result. ClockMicroseconds then costs one counter read and one division.
#pragma once

#include <cstdint>

struct KUncalibrated {};

struct KSysInfo {
    int64_t startCounter = 0;  // reference counter (CLOCK_MONOTONIC, ns) at the start mark
    uint64_t startStamp = 0;   // fast counter at the start mark
    int32_t cpuMHz = 0;        // calibrated rate; 0 until calibrated or when unusable

    // Takes the start mark and calibrates: at least 100 ms.
    KSysInfo();
    // All zero: MarkStart and Calibrate fill it in.
    constexpr explicit KSysInfo(KUncalibrated) {}

    // Takes the start mark; the rate goes back to 0.
    void MarkStart();
    // Runs CalibrateClock again and again, a millisecond apart, for at least 100 ms, then
    // once more: the last measurement stays.
    void Calibrate();
    // One measurement over the whole time since the start mark; sets cpuMHz.
    void CalibrateClock();
};

// The process's one instance, calibrated: the first call waits until the calibration begun
// at start-up has finished (normally some 100 ms after the start). In a child forked while
// the calibration ran, the first call calibrates again from the same start mark. Before the
// start-up code has run (from another module's static initialisation) it is all zero.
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

// ---- Test hook ----

// Waits for the process's calibration, then takes a new start mark and calibrates again on
// a thread, as at start-up. Not to be called while other threads read the clock.
void RestartClockCalibration();
