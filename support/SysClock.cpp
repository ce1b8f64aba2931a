// The processor clock: counters, the calibration by its first reader, and the nominal-rate
// snapping.
#include "support/SysClock.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace {

// The reference counter's rate: CLOCK_MONOTONIC counts nanoseconds, always.
constexpr int64_t kReferenceFrequency = 1000000000;
constexpr uint32_t kCalibrationMs = 100;

int64_t NanosecondsOf(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t ReadReferenceCounter() {
    return NanosecondsOf(CLOCK_MONOTONIC);
}

#if defined(__x86_64__) || defined(__i386__)
uint64_t ReadFastCounter() {
    return __rdtsc();
}

// CPUID waits until every earlier instruction has finished, so the stamp read after it
// is not taken early.
uint64_t ReadFastCounterSerialised() {
    unsigned a, b, c, d;
    __cpuid(0, a, b, c, d);
    return __rdtsc();
}
#else
uint64_t ReadFastCounter() {
    return static_cast<uint64_t>(NanosecondsOf(CLOCK_MONOTONIC_RAW));
}
uint64_t ReadFastCounterSerialised() {
    return ReadFastCounter();
}
#endif

const KClockCounters systemCounters = {ReadFastCounterSerialised, ReadReferenceCounter};
const KClockCounters* counters = &systemCounters;

// The process's start mark and, once a reader has calibrated, its rate. `state` is 0 before
// the calibration, -1 after it, and the process id of the process whose reader calibrates
// meanwhile: a child forked from it in the middle has no such reader and takes the job on.
// Everything here is constant-initialised and trivially destructible.
constinit KSysInfo processInfo{KUncalibrated{}};
constinit std::atomic<int> state{0};
constexpr int kCalibrated = -1;

// Takes the start mark during static initialisation: a counter read, nothing more.
struct StartMark {
    StartMark() { processInfo.MarkStart(); }
} startMark;

void AwaitCalibration() {
    const int self = static_cast<int>(getpid());
    for (int s = state.load(std::memory_order_acquire); s != kCalibrated;
         s = state.load(std::memory_order_acquire)) {
        if (s == self) {  // another thread of this process calibrates
            state.wait(s, std::memory_order_acquire);
            continue;
        }
        if (state.compare_exchange_strong(s, self, std::memory_order_acquire)) {
            processInfo.Calibrate();
            state.store(kCalibrated, std::memory_order_release);
            state.notify_all();
            return;
        }
    }
}

}  // namespace

void SetClockCounters(const KClockCounters* replacement) {
    counters = replacement ? replacement : &systemCounters;
}

KSysInfo::KSysInfo() {
    MarkStart();
    Calibrate();
}

void KSysInfo::MarkStart() {
    startStamp = counters->fast();
    startCounter = counters->reference();
    cpuMHz = 0;
}

void KSysInfo::Calibrate() {
    // The measurement runs from the start mark, so only its end counts: it waits until the
    // mark is at least kCalibrationMs old.
    for (;;) {
        const int64_t left =
            kCalibrationMs * int64_t{1000000} - (counters->reference() - startCounter);
        if (left <= 0) break;
        timespec pause{0, static_cast<long>(std::min<int64_t>(left, 999999999))};
        nanosleep(&pause, nullptr);  // cut short by a signal: the loop waits again
    }
    CalibrateClock();
}

void KSysInfo::CalibrateClock() {
    uint64_t stamp = counters->fast();
    int64_t counter = counters->reference();
    // A counter that went backwards (unsynchronised cores) measures as a negative rate,
    // which snaps to 0.
    int64_t dt = static_cast<int64_t>(stamp - startStamp);
    cpuMHz = NominalMHz(MeasuredMHz(kReferenceFrequency, dt, counter - startCounter));
}

const KSysInfo& SysInfo() {
    AwaitCalibration();
    return processInfo;
}

int64_t ClockMicroseconds() {
    return MicrosecondsFromStamp(ReadFastCounter(), SysInfo().cpuMHz);
}

void RestartClockCalibration() {
    AwaitCalibration();
    processInfo.MarkStart();
    state.store(0, std::memory_order_release);
}

int64_t MeasuredMHz(int64_t frequency, int64_t dt, int64_t dq) {
    if (frequency <= 0 || dq <= 0) return 0;
    __extension__ using Wide = __int128;
    Wide hz = static_cast<Wide>(frequency) * dt / dq;
    Wide mhz = (hz + 499999) / 1000000;
    if (mhz > INT64_MAX) return INT64_MAX;
    if (mhz < INT64_MIN) return INT64_MIN;
    return static_cast<int64_t>(mhz);
}

int32_t NominalMHz(int64_t mhz) {
    const double m = static_cast<double>(mhz);
    const double steps[] = {50, 25, 33.33333333};
    double best = 0, bestDiff = m;
    for (double step : steps) {
        // Ceiling first, then floor: at equal distance the earlier candidate stays.
        for (double c : {std::ceil(m / step) * step, std::floor(m / step) * step}) {
            double diff = std::fabs(c - m);
            if (diff < bestDiff) {
                best = c;
                bestDiff = diff;
            }
        }
    }
    double lifted = best + 0.19;
    if (!(lifted < 2147483647.0)) return 0;  // no usable 32-bit rate
    return static_cast<int32_t>(lifted);
}

int64_t MicrosecondsFromStamp(uint64_t stamp, int32_t mhz) {
    if (mhz <= 0) return 0;
    return static_cast<int64_t>(stamp / static_cast<uint64_t>(mhz));
}
