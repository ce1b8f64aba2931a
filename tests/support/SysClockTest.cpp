// The processor clock: the measured rate, its snapping to nominal rates, the conversion to
// microseconds, and the calibration by the first reader.
#include "support/SysClock.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "support/KFile.h"

namespace {

TEST(SysClock, SnapsToNominalRates) {
    struct Case {
        int64_t measured;
        int32_t nominal;
    } cases[] = {
        {2394, 2400}, {1995, 2000}, {733, 733},     {866, 866}, {1000, 1000},
        {13, 25},     {12, 0},      {0, 0},         {-7, 0},    {2133, 2133},
        {3000, 3000}, {1501, 1500}, {INT64_MAX, 0},  // no 32-bit rate
    };
    for (const Case& c : cases)
        EXPECT_EQ(NominalMHz(c.measured), c.nominal) << c.measured;
}

TEST(SysClock, MeasuresWholeMHzRoundingHalfDown) {
    const int64_t ns = 1000000000;  // reference counts per second
    struct Case {
        int64_t frequency, dt, dq, mhz;
    } cases[] = {
        {ns, 240000000, ns / 10, 2400},
        {ns, 2400500000, ns, 2400},  // exactly half: down
        {ns, 2400500001, ns, 2401},
        {ns, 2394000000, ns, 2394},
        {ns, 4000000000000000000, ns, 4000000000000},  // product beyond 64 bits
        {ns, 1000, 0, 0},                              // reference did not move
        {0, 1000, 1000, 0},                            // no reference frequency
        {ns, -2400000000, ns, -2399},                  // counter went backwards
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeasuredMHz(c.frequency, c.dt, c.dq), c.mhz) << c.dt << "/" << c.dq;
    EXPECT_EQ(NominalMHz(MeasuredMHz(ns, -2400000000, ns)), 0);
}

TEST(SysClock, StampsBecomeMicroseconds) {
    EXPECT_EQ(MicrosecondsFromStamp(24000000000, 2400), 10000000);
    EXPECT_EQ(FormatTraceTime(MicrosecondsFromStamp(24000000000, 2400)).CStr(),
              std::string("   0:10.000"));
    EXPECT_EQ(MicrosecondsFromStamp(24000000000, 0), 0);
    EXPECT_EQ(MicrosecondsFromStamp(UINT64_MAX, 25), static_cast<int64_t>(UINT64_MAX / 25));
}

// The counters of a made-up machine whose fast counter runs at `kFakeMHz` times the real
// monotonic clock: a fast reading and the reference reading after it are taken at the same
// instant, so a calibration measures the made-up rate exactly, however the process is
// scheduled.
int64_t fakeMHz = 0;
int64_t pairedNs = 0;
bool paired = false;

int64_t RealNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
uint64_t FakeFast() {
    pairedNs = RealNs();
    paired = true;
    return static_cast<uint64_t>(pairedNs) * static_cast<uint64_t>(fakeMHz) / 1000;
}
int64_t FakeReference() {
    const bool answer = paired;
    paired = false;
    return answer ? pairedNs : RealNs();
}
const KClockCounters kFakeCounters = {FakeFast, FakeReference};

// The first reader calibrates from the start mark, and gets the nominal rate of the counter.
TEST(SysClock, FirstReaderCalibratesToTheNominalRate) {
    struct Case {
        int64_t mhz;
        int32_t nominal;
    } cases[] = {{2394, 2400}, {733, 733}, {1995, 2000}, {3000, 3000}};
    SetClockCounters(&kFakeCounters);
    for (const Case& c : cases) {
        fakeMHz = c.mhz;
        RestartClockCalibration();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SysInfo().cpuMHz, c.nominal) << c.mhz;
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95))
            << "measured over at least 100 ms from the mark";
        EXPECT_EQ(SysInfo().cpuMHz, c.nominal) << "calibrated once";
    }
    SetClockCounters(nullptr);
    RestartClockCalibration();
}

// Readers on several threads at once all wait for the one calibration.
TEST(SysClock, ReadersWaitForTheCalibration) {
    SetClockCounters(&kFakeCounters);
    fakeMHz = 2394;
    RestartClockCalibration();
    int32_t seen[4] = {};
    std::vector<std::thread> readers;
    for (int32_t& mhz : seen)
        readers.emplace_back([&mhz] { mhz = SysInfo().cpuMHz; });
    for (std::thread& t : readers)
        t.join();
    for (int32_t mhz : seen)
        EXPECT_EQ(mhz, 2400);
    SetClockCounters(nullptr);
    RestartClockCalibration();
}

// On this machine's own counters the clock keeps time with the monotonic clock, within the
// rounding of the rate to a nominal one (and some room for a virtual machine's pauses).
TEST(SysClock, KeepsTimeWithTheMonotonicClock) {
    if (SysInfo().cpuMHz == 0) GTEST_SKIP() << "this machine's counter could not be calibrated";
    EXPECT_EQ(SysInfo().cpuMHz, NominalMHz(SysInfo().cpuMHz));  // already a nominal rate
    const int64_t clockBefore = ClockMicroseconds(), realBefore = RealNs();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double clock = static_cast<double>(ClockMicroseconds() - clockBefore);
    const double real = static_cast<double>(RealNs() - realBefore) / 1000;
    EXPECT_GT(clock, real * 0.9);
    EXPECT_LT(clock, real * 1.1);
}

// The calibrating thread of ForkedChildGetsTheRate: its reference counter tells that the
// calibration has begun and then holds it until the child has been forked, so the fork comes
// in the middle of the calibration however the threads are scheduled. Other threads (the
// child's) read the counters as usual.
thread_local bool heldThread = false;
std::atomic<bool> calibrationBegun{false};
std::atomic<bool> childForked{false};
int64_t HeldReference() {
    if (heldThread && !childForked.load()) {
        calibrationBegun = true;
        calibrationBegun.notify_all();
        childForked.wait(false);
    }
    return FakeReference();
}
const KClockCounters kHeldCounters = {FakeFast, HeldReference};

// A child forked while a thread of the parent calibrates has no such thread: it calibrates by
// itself, not wait for ever. The child sends what it read through a pipe.
TEST(SysClock, ForkedChildGetsTheRate) {
    SetClockCounters(&kHeldCounters);
    fakeMHz = 1995;
    RestartClockCalibration();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    calibrationBegun = false;
    childForked = false;
    std::thread calibrating([] {
        heldThread = true;
        SysInfo();
    });
    calibrationBegun.wait(false);  // the thread is in the middle of the calibration
    const pid_t child = fork();
    if (child == 0) {
        const int32_t mhz = SysInfo().cpuMHz;
        _exit(write(fds[1], &mhz, sizeof mhz) == sizeof mhz ? 0 : 1);
    }
    close(fds[1]);
    childForked = true;  // the parent's calibration goes on
    childForked.notify_all();
    if (child < 0) {
        calibrating.join();
        close(fds[0]);
        FAIL() << "fork failed";
    }
    pollfd p = {fds[0], POLLIN, 0};
    const bool answered = poll(&p, 1, 20000) == 1;  // a hung child never answers
    int32_t childMHz = -1;
    if (answered) {
        EXPECT_EQ(read(fds[0], &childMHz, sizeof childMHz), sizeof childMHz);
    }
    close(fds[0]);
    if (!answered) kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    calibrating.join();
    ASSERT_TRUE(answered) << "the forked child did not get the clock's rate";
    EXPECT_EQ(childMHz, 2000);
    EXPECT_EQ(SysInfo().cpuMHz, 2000);
    SetClockCounters(nullptr);
    RestartClockCalibration();
}

}  // namespace
