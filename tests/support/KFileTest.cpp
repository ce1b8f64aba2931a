// Traced file access and diagnostic messages: the empty-name error, the trace lines with
// their serial numbers and timestamps, the full table, and LogMessage's outputs.
#include "support/KFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/Log.h"
#include "tests/support/TempFolder.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The collecting function receives nothing but the text, so the copies need a place outside the
// fixture. The list outlives each test, and tests that look at it clear it first.
std::vector<std::string> debugCopies;
void CollectDebugCopy(const char* text) {
    debugCopies.emplace_back(text);
}

int64_t TwoMinutesFiveSeconds() {
    return 125456000;
}  // 2 min 5.456 s

// The number is right-aligned to five places, so 7 gives "[    7]". The buffer also fits the
// longest 32-bit number: eleven characters with its sign, two brackets and the ending null make
// 14.
std::string Serial(int32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "[%5d]", n);
    return buf;
}

// A log stream and a fixed clock attached, the echo on, the debug copies collected.
class TraceTest : public testing::Test {
protected:
    void SetUp() override {
        log = std::tmpfile();
        ASSERT_NE(log, nullptr);
        // Each of these setters returns the value it replaces. All four are kept, because the
        // settings belong to the process and must be put back for the tests that follow.
        previousLog = AttachTraceLog(log);
        previousClock = SetTraceClock(TwoMinutesFiveSeconds);
        previousEcho = SetTraceEcho(true);
        previousOutput = SetDebugOutput(CollectDebugCopy);
        debugCopies.clear();
        // The first letter of this text matters: the test of the full table reads it back as 'R'.
        WriteFile(folder / "present.cfg", "Root = ''\r\n");
    }
    void TearDown() override {
        SetDebugOutput(previousOutput);
        SetTraceEcho(previousEcho);
        SetTraceClock(previousClock);
        // Attaching the previous log returns the temporary one, which is closed only after it is
        // detached. In the other order a later trace line could go to a closed stream.
        std::fclose(AttachTraceLog(previousLog));
    }
    // Returns the whole log from its start, so a second call repeats the earlier lines. Reading up
    // to the end of the file also leaves the stream where the next trace line may be appended
    // without another seek.
    std::string Logged() {
        std::fflush(log);
        std::rewind(log);
        std::string text;
        for (int c; (c = std::fgetc(log)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

    TempFolder folder;
    FILE* log = nullptr;
    FILE* previousLog = nullptr;
    KTraceClock previousClock = nullptr;
    bool previousEcho = false;
    KDebugOutput previousOutput = nullptr;
};

TEST(KFile, EmptyNameIsRefusedWithOneErrorLine) {
    KDebugOutput before = SetDebugOutput(CollectDebugCopy);
    // The cast gives both elements the type const char*. With a bare nullptr beside "" the type of
    // the list could not be deduced.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        debugCopies.clear();
        // NextTraceSerial only looks at the coming number and does not take it. The equal value
        // after the refused open therefore proves that no serial was used up.
        int32_t serial = NextTraceSerial();
        CaptureStdout();
        EXPECT_EQ(kfopen(name, "r"), nullptr);
        EXPECT_EQ(GetCapturedStdout(), "ERROR: kfopen called with empty filename!\n");
        EXPECT_EQ(debugCopies,
                  std::vector<std::string>{"ERROR: kfopen called with empty filename!"});
        EXPECT_EQ(NextTraceSerial(), serial);
    }
    SetDebugOutput(before);
}

TEST_F(TraceTest, OpenAndCloseLinesShareTheSerialNumber) {
    std::string name = folder / "present.cfg";
    int32_t serial = NextTraceSerial();
    CaptureStdout();
    FILE* f = kfopen(name.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(kfclose(f), 0);
    std::string echoed = GetCapturedStdout();

    std::string open = "   2:05.456: openr " + Serial(serial) + " " + name;
    std::string close = "   2:05.456: close " + Serial(serial) + " " + name;
    EXPECT_EQ(Logged(), open + "\n" + close + "\n");
    EXPECT_EQ(echoed, open + "\n" + close + "\n");  // one line feed each, from puts
    EXPECT_EQ(debugCopies, (std::vector<std::string>{open, close}));
    // The open took one number and the close repeated it, so two lines move the counter by one.
    EXPECT_EQ(NextTraceSerial(), serial + 1);
}

TEST_F(TraceTest, ModeDecidesBetweenReadAndWriteLines) {
    SetTraceEcho(false);
    // "r+" can write too but is logged as openr, while "w+" can read and is logged as openw. In
    // these rows the first letter of the mode decides.
    struct Case {
        const char* mode;
        const char* event;
    } cases[] = {{"r", "openr"},  {"rb", "openr"}, {"r+", "openr"}, {"w", "openw"},
                 {"wb", "openw"}, {"a", "openw"},  {"w+", "openw"}};
    std::string name = folder / "present.cfg";
    std::string expected;
    for (const Case& c : cases) {
        int32_t serial = NextTraceSerial();
        FILE* f = kfopen(name.c_str(), c.mode);
        ASSERT_NE(f, nullptr) << c.mode;
        kfclose(f);
        expected +=
            std::string("   2:05.456: ") + c.event + " " + Serial(serial) + " " + name + "\n";
        expected += "   2:05.456: close " + Serial(serial) + " " + name + "\n";
    }
    EXPECT_EQ(Logged(), expected);
}

TEST_F(TraceTest, FailedOpenIsNotTracedAndTakesNoSerial) {
    int32_t serial = NextTraceSerial();
    EXPECT_EQ(kfopen((folder / "missing.cfg").c_str(), "r"), nullptr);
    // The file exists, so it is the empty mode that makes this open fail.
    EXPECT_EQ(kfopen((folder / "present.cfg").c_str(), ""), nullptr);
    EXPECT_EQ(Logged(), "");
    EXPECT_EQ(NextTraceSerial(), serial);

    // The next successful open gets the number seen before the two failures, so failures leave no
    // gap in the serials.
    FILE* f = kfopen((folder / "present.cfg").c_str(), "r");
    kfclose(f);
    EXPECT_NE(Logged().find(Serial(serial)), std::string::npos);
}

// A file opened by the caller (a save's temporary, with flags fopen has no letter for) is traced
// as kfopen traces one; a stream that cannot be made leaves the descriptor open, untraced.
TEST_F(TraceTest, DescriptorsAreTracedLikeNames) {
    const std::string name = folder / "made.cfg";
    const int32_t serial = NextTraceSerial();
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(kfdopen(fd, name.c_str(), "r"), nullptr) << "a write-only descriptor";
    EXPECT_EQ(kfdopen(fd, "", "wb"), nullptr);
    EXPECT_EQ(Logged(), "");
    // The same descriptor still works after both refusals, which shows they left it open. From
    // here on the stream owns it and kfclose closes it, so the test makes no close call of its
    // own.
    FILE* f = kfdopen(fd, name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(kfclose(f), 0);
    EXPECT_EQ(Logged(), "   2:05.456: openw " + Serial(serial) + " " + name + "\n" +
                            "   2:05.456: close " + Serial(serial) + " " + name + "\n");
}

TEST_F(TraceTest, StreamNotOpenedByKfopenClosesUntraced) {
    FILE* f = std::fopen((folder / "present.cfg").c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(kfclose(f), 0);
    EXPECT_EQ(Logged(), "");
}

TEST_F(TraceTest, LongNameOpensInFullAndIsCutInTheTrace) {
    SetTraceEcho(false);
    std::string dir = folder.path;
    // One folder name may not be longer than 255 characters on common file systems, so the length
    // is built from several levels. Each adds 61 characters, the slash included.
    while (dir.size() < 300) {
        dir += "/" + std::string(60, 'd');
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    }
    std::string name = dir + "/file.cfg";
    WriteFile(name, "x");
    int32_t serial = NextTraceSerial();
    FILE* f = kfopen(name.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'x');
    kfclose(f);
    // The trace keeps the first 259 characters of the name and still ends its line properly. Only
    // this first line is compared, as the line for the close follows it in the log.
    std::string open = "   2:05.456: openr " + Serial(serial) + " " + name.substr(0, 259) + "\n";
    EXPECT_EQ(Logged().substr(0, open.size()), open);
}

TEST_F(TraceTest, FullTableStillOpensButStopsTracing) {
    SetTraceEcho(false);
    std::string name = folder / "present.cfg";
    std::vector<FILE*> open;
    int32_t before = NextTraceSerial();
    // Fill whatever entries are free, then one more.
    for (int i = 0; i <= 1024; ++i) {
        FILE* f = kfopen(name.c_str(), "r");
        ASSERT_NE(f, nullptr);
        open.push_back(f);
    }
    // An untraced open takes no serial, so the difference counts the traced opens. It may be below
    // 1024 if other streams already hold entries, hence the check for at most 1024. With 1025
    // opens at least the last one is untraced.
    int32_t traced = NextTraceSerial() - before;
    EXPECT_LE(traced, 1024);
    EXPECT_EQ(std::fgetc(open.back()), 'R');  // the untraced stream works

    std::string logged = Logged();
    for (FILE* f : open)
        kfclose(f);
    int opens = 0;
    for (size_t at = 0; (at = logged.find("openr", at)) != std::string::npos; ++at)
        ++opens;
    EXPECT_EQ(opens, traced);

    // Freed entries are used again, with new serial numbers.
    int32_t next = NextTraceSerial();
    kfclose(kfopen(name.c_str(), "r"));
    EXPECT_EQ(NextTraceSerial(), next + 1);
}

TEST(KFile, TraceTimestamps) {
    // Fractions of a millisecond are dropped, so 999 microseconds show as zero, and negative times
    // show as zero too. Minutes never turn into hours: 3600 seconds give 60:00.000. They are
    // padded to four places and grow beyond that when needed, as in 43200.
    struct Case {
        int64_t microseconds;
        const char* text;
    } cases[] = {
        {0, "   0:00.000"},
        {999, "   0:00.000"},
        {125456000, "   2:05.456"},
        {10000000, "   0:10.000"},
        {3600000000, "  60:00.000"},
        {2592000000000, "43200:00.000"},  // 30 days of uptime: past 32-bit milliseconds
        {-5000, "   0:00.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTraceTime(c.microseconds).CStr(), std::string(c.text));
}

TEST(LogMessage, CutsAt1023Characters) {
    KDebugOutput before = SetDebugOutput(CollectDebugCopy);
    debugCopies.clear();
    std::string longText(2000, 'x');
    CaptureStdout();
    EXPECT_GE(LogMessage("%s", longText.c_str()), 0);
    // The line feed is added after the cut, so the line on standard output has 1024 characters
    // while the debug copy has 1023.
    EXPECT_EQ(GetCapturedStdout(), std::string(1023, 'x') + "\n");
    EXPECT_EQ(debugCopies, std::vector<std::string>{std::string(1023, 'x')});
    SetDebugOutput(before);
}

// The default debug copy goes to standard error unless that is the same file as standard
// output, so that a terminal shows a message once.
TEST(LogMessage, DebugCopyIsNotShownTwiceOnOneFile) {
    TempFolder folder;
    std::string shared = folder / "shared", separate = folder / "separate";
    // Text still waiting in the stdout buffer would otherwise be written to the shared file after
    // the switch and spoil the comparison.
    std::fflush(stdout);
    int savedOut = dup(1), savedErr = dup(2);
    FILE* both = std::fopen(shared.c_str(), "w");
    // Both descriptors now refer to one open file, the case in which the debug copy is left out.
    // Later only descriptor 2 is moved to another file, so the second message appears in both.
    dup2(fileno(both), 1);
    dup2(fileno(both), 2);
    LogMessage("once");
    std::fflush(stdout);
    FILE* err = std::fopen(separate.c_str(), "w");
    dup2(fileno(err), 2);
    LogMessage("twice");
    // Buffered text goes wherever the descriptor points at the time of the flush. Both streams
    // must therefore be flushed before the saved descriptors are put back, or the messages would
    // miss the files.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    std::fclose(both);
    std::fclose(err);
    EXPECT_EQ(ReadFile(shared), "once\ntwice\n");
    EXPECT_EQ(ReadFile(separate), "twice\n");
}

}  // namespace
