// The processor clock: counters, calibration at start-up and the nominal-rate snapping.
#include "support/SysClock.h"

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

int64_t NanosecondsOf(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t ReadReferenceCounter() {
    return NanosecondsOf(CLOCK_MONOTONIC);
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

int64_t referenceFrequency = 0;  // asked for once, then kept

KSysInfo sysInfo;  // calibrates during static initialisation

}  // namespace

KSysInfo::KSysInfo() {
    startStamp = ReadFastCounterSerialised();
    startCounter = ReadReferenceCounter();
    referenceFrequency = kReferenceFrequency;
    uint32_t t0 = TickMilliseconds();
    // Unsigned difference: a tick count that wraps does not end the loop early.
    while (static_cast<uint32_t>(TickMilliseconds() - t0) < kCalibrationMs)
        CalibrateClock();
    CalibrateClock();
}

void KSysInfo::CalibrateClock() {
    uint64_t stamp = ReadFastCounterSerialised();
    int64_t counter = ReadReferenceCounter();
    if (referenceFrequency == 0) referenceFrequency = kReferenceFrequency;
    // A counter that went backwards (unsynchronised cores) measures as a negative rate,
    // which snaps to 0.
    int64_t dt = static_cast<int64_t>(stamp - startStamp);
    cpuMHz = NominalMHz(MeasuredMHz(referenceFrequency, dt, counter - startCounter));
}

const KSysInfo& SysInfo() {
    return sysInfo;
}

int64_t ClockMicroseconds() {
    return MicrosecondsFromStamp(ReadFastCounter(), sysInfo.cpuMHz);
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
