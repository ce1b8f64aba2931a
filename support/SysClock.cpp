// The processor clock: counters, the calibration begun at start-up on a thread of its own,
// and the nominal-rate snapping.
#include "support/SysClock.h"

#include <pthread.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace {

constexpr int64_t kReferenceFrequency = 1000000000;  // CLOCK_MONOTONIC in nanoseconds
constexpr uint32_t kCalibrationMs = 100;
constexpr long kStepPauseNs = 1000000;

int64_t NanosecondsOf(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t ReadReferenceCounter() {
    return NanosecondsOf(CLOCK_MONOTONIC);
}

void PauseBetweenSteps() {
    timespec pause{0, kStepPauseNs};
    nanosleep(&pause, nullptr);  // cut short by a signal: the loop only measures sooner
}

// A millisecond tick that wraps like a 32-bit tick count.
uint32_t TickMilliseconds() {
    return static_cast<uint32_t>(static_cast<uint64_t>(NanosecondsOf(CLOCK_MONOTONIC)) / 1000000);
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

// Asked for once, then kept. Atomic only because a test may calibrate an instance of its
// own while the process's thread runs.
constinit std::atomic<int64_t> referenceFrequency{0};

// The process's calibration. Readers wait on `state`; the thread publishes with a release
// store after its last write to processInfo. Everything here is constant-initialised and
// trivially destructible, so a process may end while the thread still runs.
enum ClockState : int {
    kNotStarted,  // static initialisation has not reached this module yet
    kRunning,     // a thread (or, in a forked child, the first reader) calibrates
    kOrphaned,    // forked while a thread of the parent calibrated: nobody does it here
    kCalibrated,
};

constinit KSysInfo processInfo{KUncalibrated{}};
constinit std::atomic<int> state{kNotStarted};

void Publish() {
    state.store(kCalibrated, std::memory_order_release);
    state.notify_all();
}

// The thread's body; also run by a reader when no thread calibrates.
void* CalibrateAndPublish(void*) {
    processInfo.Calibrate();
    Publish();
    return nullptr;
}

// A child gets no copy of the parent's threads: its first reader finishes the job.
void OrphanAfterFork() {
    if (state.load(std::memory_order_relaxed) == kRunning)
        state.store(kOrphaned, std::memory_order_relaxed);
}

void StartCalibration() {
    processInfo.MarkStart();
    state.store(kRunning, std::memory_order_relaxed);
    pthread_attr_t attr;
    pthread_t thread;
    bool started = pthread_attr_init(&attr) == 0;
    if (started) {
        started = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
                  pthread_create(&thread, &attr, CalibrateAndPublish, nullptr) == 0;
        pthread_attr_destroy(&attr);
    }
    if (!started) CalibrateAndPublish(nullptr);  // no thread to be had: calibrate right here
}

void AwaitCalibration() {
    int s = state.load(std::memory_order_acquire);
    while (s == kRunning || s == kOrphaned) {
        if (s == kOrphaned) {
            if (state.compare_exchange_strong(s, kRunning, std::memory_order_acquire)) {
                CalibrateAndPublish(nullptr);
                return;
            }
            continue;  // another reader of the child took it on; s holds the new state
        }
        state.wait(kRunning, std::memory_order_acquire);
        s = state.load(std::memory_order_acquire);
    }
}

// Takes the start mark and starts the calibration during static initialisation.
struct CalibrationAtStart {
    CalibrationAtStart() {
        pthread_atfork(nullptr, nullptr, OrphanAfterFork);
        StartCalibration();
    }
} calibrationAtStart;

}  // namespace

KSysInfo::KSysInfo() {
    MarkStart();
    Calibrate();
}

void KSysInfo::MarkStart() {
    startStamp = ReadFastCounterSerialised();
    startCounter = ReadReferenceCounter();
    referenceFrequency.store(kReferenceFrequency, std::memory_order_relaxed);
    cpuMHz = 0;
}

void KSysInfo::Calibrate() {
    uint32_t t0 = TickMilliseconds();
    // Unsigned difference: a tick count that wraps does not end the loop early.
    while (static_cast<uint32_t>(TickMilliseconds() - t0) < kCalibrationMs) {
        CalibrateClock();
        // Each step measures from the start mark, so only the last one decides; the pause
        // between steps leaves the processor to the start-up that runs beside them.
        PauseBetweenSteps();
    }
    CalibrateClock();
}

void KSysInfo::CalibrateClock() {
    uint64_t stamp = ReadFastCounterSerialised();
    int64_t counter = ReadReferenceCounter();
    if (referenceFrequency.load(std::memory_order_relaxed) == 0)
        referenceFrequency.store(kReferenceFrequency, std::memory_order_relaxed);
    // A counter that went backwards (unsynchronised cores) measures as a negative rate,
    // which snaps to 0.
    int64_t dt = static_cast<int64_t>(stamp - startStamp);
    cpuMHz = NominalMHz(MeasuredMHz(referenceFrequency.load(std::memory_order_relaxed), dt,
                                    counter - startCounter));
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
    StartCalibration();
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
