// The processor clock: the measured rate, its snapping to nominal rates, the conversion to
// microseconds, and the clock calibrated at start-up on a thread of its own.
#include "support/SysClock.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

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

TEST(SysClock, CalibratedAtStartAndAdvancing) {
    if (SysInfo().cpuMHz == 0) GTEST_SKIP() << "this machine's counter could not be calibrated";
    EXPECT_EQ(SysInfo().cpuMHz, NominalMHz(SysInfo().cpuMHz));  // already a nominal rate
    int64_t before = ClockMicroseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int64_t elapsed = ClockMicroseconds() - before;
    EXPECT_GE(elapsed, 40000);
    EXPECT_LT(elapsed, 5000000);
}

// A rate calibrated on the reader's own thread, to judge the process's figure by.
int32_t SynchronousMHz() {
    static const int32_t mhz = KSysInfo().cpuMHz;
    return mhz;
}

// Whether mhz is a finished calibration's figure on this machine: a nominal rate near the
// synchronous one. Not equal to it: on a virtual machine a processor stalled between the two
// readings of a start mark now and then puts one calibration several per cent off.
bool Calibrated(int32_t mhz) {
    return mhz != 0 && NominalMHz(mhz) == mhz && mhz > SynchronousMHz() * 2 / 3 &&
           mhz < SynchronousMHz() * 3 / 2;
}

// Read straight after the start, both readers wait for the calibration: one that did not
// would see the rate of 0 that the start mark leaves until the thread's first step.
TEST(SysClock, ReadersWaitForTheCalibration) {
    if (SynchronousMHz() == 0) GTEST_SKIP() << "this machine's counter could not be calibrated";
    RestartClockCalibration();
    EXPECT_TRUE(Calibrated(SysInfo().cpuMHz)) << SysInfo().cpuMHz;
    RestartClockCalibration();
    EXPECT_GT(ClockMicroseconds(), 0);
    EXPECT_TRUE(Calibrated(SysInfo().cpuMHz)) << SysInfo().cpuMHz;
}

// A child forked while the parent's thread calibrates has no such thread: it must get the
// rate all the same, not wait for ever. The child sends what it read through a pipe.
TEST(SysClock, ForkedChildGetsTheRate) {
    if (SynchronousMHz() == 0) GTEST_SKIP() << "this machine's counter could not be calibrated";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    RestartClockCalibration();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int32_t mhz = SysInfo().cpuMHz;
        _exit(write(fds[1], &mhz, sizeof mhz) == sizeof mhz ? 0 : 1);
    }
    close(fds[1]);
    pollfd p = {fds[0], POLLIN, 0};
    const bool answered = poll(&p, 1, 20000) == 1;  // a hung child never answers
    int32_t childMHz = -1;
    if (answered) {
        EXPECT_EQ(read(fds[0], &childMHz, sizeof childMHz), sizeof childMHz);
    }
    close(fds[0]);
    if (!answered) kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(answered) << "the forked child did not get the clock's rate";
    EXPECT_TRUE(Calibrated(childMHz)) << childMHz;
    EXPECT_TRUE(Calibrated(SysInfo().cpuMHz)) << SysInfo().cpuMHz;
}

}  // namespace
