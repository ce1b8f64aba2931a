// lintrel-eval as a user runs it: input lines in, the pad's text or the results out; pad files
// printed and brought up to date in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "config/ConfigLocations.h"
#include "config/KConfig.h"
#include "pad/KMemoryTextBox.h"
#include "pad/file/FileMarks.h"
#include "pad/file/PadFile.h"
#include "support/Paths.h"
#include "tests/support/Scoped.h"
#include "tests/support/TempFolder.h"

namespace {

// Standard output and standard error are kept apart so that a test can check each on its own. A
// status of -1 means that no exit status has been stored yet.
struct Outcome {
    std::string out, err;
    int status = -1;
};

// Runs lintrel-eval with args, feeding input on standard input.
Outcome Eval(const std::vector<std::string>& args, const std::string& input) {
    // mkstemp overwrites the six X characters in place, so the names must be writable arrays and
    // not string literals. The descriptors it returns are closed at once, because only the names
    // are used from here on.
    char inName[] = "/tmp/lintrel-eval-in-XXXXXX";
    char errName[] = "/tmp/lintrel-eval-err-XXXXXX";
    close(mkstemp(inName));
    close(mkstemp(errName));
    std::ofstream(inName, std::ios::binary) << input;
    std::string command = LINTREL_EVAL_PATH;
    // Each argument goes inside single quotes, so the shell leaves blanks and characters such as #
    // alone. An argument must not contain an apostrophe itself, as that would end the quoting.
    for (const std::string& a : args)
        command += " '" + a + "'";
    // popen in mode "r" gives one pipe, which carries standard output. Input therefore comes from
    // a file, and standard error goes to another.
    command += std::string(" < ") + inName + " 2> " + errName;
    Outcome run;
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    // Reads to the end of the pipe before pclose. Appending by count, not as a C string, keeps NUL
    // bytes in the output.
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        run.out.append(buffer, n);
    // pclose waits for the shell to finish, so the error file is read only after this.
    run.status = WEXITSTATUS(pclose(p));
    std::ifstream err(errName, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(err), {});
    unlink(inName);
    unlink(errName);
    return run;
}

TEST(EvalTool, PrintsThePadText) {
    Outcome r = Eval({}, "1+2\nx=5\nx*2\n");
    EXPECT_EQ(r.out, "1+2\n3\nx=5\nx*2\n10\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// An assignment prints a blank line but does not end the block that sum() adds up: 1, an error, a
// text, x = 2 and 2 give 3. The empty text '' does end it, so sum() after 5 and '' gives 0.
TEST(EvalTool, ResultsGiveOneLinePerInputLine) {
    // One digit and 2,499 times "+1" make 4,999 bytes before the line feed.
    std::string ones2500 = "1";
    for (int i = 1; i < 2500; ++i)
        ones2500 += "+1";
    ones2500 += "\n";
    struct Case {
        const char* input;
        const char* output;
    } cases[] = {
        {"1+2\n\nx=5\nx*2\n", "3\n\n\n10\n"},
        {"1+2\r\nfoo\r\n", "3\nUnknown variable foo.1 vars:(#=3.000000)  at Op 0/1\n"},
        {"2*3", "6\n"},  // the last line needs no line feed
        {"'h\xC3\xA9llo' + '!'\n", "h\xC3\xA9llo!\n"},
        {"help()\nint2hex(255)\n", "Blahfasel\n\"0xff\"\n"},
        {"1+1\n\t \n# * 3\n", "2\n\n6\n"},
        {ones2500.c_str(), "2500\n"},  // a line longer than 4,096 bytes, evaluated whole
        // sum() and avg() read the results above, up to a blank line, as in the pad.
        {"10\n20.5\nsum()\n\n4\n6\navg()\n", "10\n20.5\n30.5\n\n4\n6\n5\n"},
        {"1\nfoo\n'x'\nx = 2\n2\nsum()\n",
         "1\nUnknown variable foo.1 vars:(#=1.000000)  at Op 0/1\nx\n\n2\n3\n"},
        {"5\n''\nsum()\n", "5\n\n0\n"},  // an empty result is a blank line too
    };
    // Every case starts a new process, so neither variables nor # carry over from one case to the
    // next.
    for (auto c : cases)
        EXPECT_EQ(Eval({"--results"}, c.input).out, c.output) << c.input;
}

TEST(EvalTool, BytesPassThroughTheText) {
    // The explicit length of 6 is needed because a string built from the bare literal would stop
    // at the NUL.
    std::string input = std::string("'a\0b'\n", 6) + "\xff\xfe 1\n";
    Outcome r = Eval({}, input);
    // A line with a NUL byte gets its message; the text keeps every byte.
    EXPECT_EQ(r.out, std::string("'a\0b'\n", 6) + "NUL byte in line\n\xff\xfe 1\n1\n");
    EXPECT_EQ(r.status, 0);
}

// A line too long to evaluate gets its message, the lines around it their results, and the run
// its usual status.
TEST(EvalTool, ALineTooLongGetsItsMessage) {
    std::string ones = "1";
    // The length grows by two from 1, so the loop ends at 1,048,577 bytes, one more than 2^20.
    while (ones.size() <= 1u << 20)
        ones += "+1";
    const Outcome r = Eval({"--results"}, "2+2\n" + ones + "\n3+3\n");
    EXPECT_EQ(r.out, "4\nLine too long\n6\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(EvalTool, FilesShareOneInterpreter) {
    char a[] = "/tmp/lintrel-eval-a-XXXXXX", b[] = "/tmp/lintrel-eval-b-XXXXXX";
    close(mkstemp(a));
    close(mkstemp(b));
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the program reads it.
    std::ofstream(a) << "x = 4\n";
    std::ofstream(b) << "x * # + 1\n";
    Outcome r = Eval({"--results", a, "-", b}, "# + 1\n");
    // The assignment in the first file gives the blank line, and # + 1 then counts # as 0. The
    // last file needs both earlier inputs: x = 4 and # = 1 give 4 * 1 + 1 = 5.
    EXPECT_EQ(r.out, "\n1\n5\n");
    unlink(a);
    unlink(b);
}

TEST(EvalTool, UnreadableFileFailsWithStatus2) {
    Outcome r = Eval({"/nonexistent/file", "-"}, "1+1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "lintrel-eval: /nonexistent/file: No such file or directory\n");
    EXPECT_EQ(r.out, "1+1\n2\n") << "the readable inputs are still evaluated";

    Outcome dir = Eval({"/tmp"}, "");
    EXPECT_EQ(dir.status, 2);
    // Only the start of the message is compared, so the wording of the reason may vary.
    EXPECT_NE(dir.err.find("lintrel-eval: /tmp: "), std::string::npos);
}

TEST(EvalTool, HelpVersionAndUnknownOptions) {
    Outcome help = Eval({"--help"}, "");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(help.out.rfind("Usage: lintrel-eval", 0), 0u);
    Outcome version = Eval({"--version"}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("lintrel-eval (Lintrel) ", 0), 0u);
    Outcome bad = Eval({"--bogus"}, "");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown option '--bogus'"), std::string::npos);
}

// The explanation of sum() sees the results above the line, as Enter does.
TEST(EvalTool, ExplainedSumSeesTheBlockAbove) {
    Outcome r = Eval({"--explain"}, "4\n6\nsum()\n");
    EXPECT_NE(r.out.find("line:       sum()\ntree:       sum()\nresult:     10\n"),
              std::string::npos)
        << r.out;
}

// --explain: a block per line, and the lines still act on the session.
TEST(EvalTool, ExplainShowsTreeAndResult) {
    Outcome r = Eval({"--explain"}, "8/2*2\nx = 5\nx * 2\n");
    EXPECT_EQ(r.out,
              "line:       8/2*2\n"
              "tree:       div(8, mul(2, 2))\n"
              "result:     2\n"
              "hint:       usual grouping gives 8\n"
              "usual:      mul(div(8, 2), 2)\n"
              "\n"
              "line:       x = 5\n"
              "tree:       assign(x, 5)\n"
              "nothing:    the line gives no result\n"
              "\n"
              "line:       x * 2\n"
              "tree:       mul(x, 2)\n"
              "result:     10\n"
              "\n");
    EXPECT_EQ(r.status, 0);
    Outcome program = Eval({"--explain", "--program"}, "# + 1\n");
    EXPECT_EQ(program.out,
              "line:       # + 1\n"
              "tree:       add(#, 1)\n"
              "program:    num 1; var #; call add\n"
              "error:      Unknown variable #.0 vars: at Op 1/3\n"
              "\n");
    Outcome both = Eval({"--explain", "--results"}, "1\n");
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.out, "");
}

// --hints: each line's hint on standard error, by its number in the input (over every file);
// standard output as without it. A hint is worked out before the line acts: y below reads
// the x of the line above.
TEST(EvalTool, HintsGoToStandardError) {
    const std::string input = "1200-450+300-75\nx = 2\n1 2\ny = x * 3\n'Ada' + 'b'\n2^64\n";
    const Outcome plain = Eval({"--results"}, input);
    const Outcome hinted = Eval({"--results", "--hints"}, input);
    EXPECT_EQ(hinted.out, plain.out);
    EXPECT_EQ(hinted.status, 0);
    EXPECT_EQ(hinted.err,
              "1: usual grouping gives 975\n"
              "3: not evaluated: 2\n"
              "5: an operator lower-cased 'Ada' (operators read strings in lower case)\n"
              "6: the number is 1.8446744e+19 (Precise Numbers write every digit)\n");
    EXPECT_EQ(Eval({"-h", "-u"}, input).err.rfind("3: not evaluated: 2\n", 0), 0u);
    const Outcome explained = Eval({"--explain"}, "5*\n");
    EXPECT_NE(explained.out.find("\nhint:       not evaluated: *\n"), std::string::npos)
        << explained.out;
}

TEST(EvalTool, UsualPrecedence) {
    Outcome r = Eval({"--usual-precedence", "--results"},
                     "8/2*2\n1-2+3\n1 < 2 && 5 < 4\n1e-3\n2^3^2\nmax(1, -2)\n");
    EXPECT_EQ(r.out, "8\n2\n0\n0.001\n512\n1\n");
    // The same lines without the option: 1-(2+3) is -4, 1e-3 is 1e minus 3, and (2^3)^2 is 64
    // where the usual order gives 2^9 = 512.
    Outcome own = Eval({"-r"}, "8/2*2\n1-2+3\n1 < 2 && 5 < 4\n1e-3\n2^3^2\n");
    EXPECT_EQ(own.out, "2\n-4\n1\n-2\n64\n");
    Outcome explained = Eval({"-u", "-e"}, "1e-3\n");
    EXPECT_EQ(explained.out,
              "line:       1e-3\n"
              "precedence: usual\n"
              "tree:       1e-3\n"
              "result:     0.001\n"
              "lintrel:    sub(1e, 3)\n"
              "\n");
}

TEST(EvalTool, PreciseNumbers) {
    Outcome r = Eval({"-p", "--results"}, "0.1+0.2\n1/3\n");
    EXPECT_EQ(r.out, "0.3\n0.33333333333333333333\n");
    EXPECT_EQ(r.status, 0);
    // Without -p, results show six significant digits, so 16777217 loses its last ones.
    Outcome single = Eval({"--results"}, "0.1+0.2\n1/3\n16777217\n");
    EXPECT_EQ(single.out, "0.3\n0.333333\n1.67772e+07\n");
    // The two choices combine.
    Outcome both = Eval({"--precise-numbers", "-u", "-r"}, "8/2*2\n1e-3 * 3\n2^3^2 + 0.1\n");
    EXPECT_EQ(both.out, "8\n0.003\n512.1\n");
    // 2^64 is one more than the largest unsigned 64-bit integer, and all twenty digits must
    // appear.
    Outcome explained = Eval({"-p", "-e"}, "2^64\n");
    EXPECT_EQ(explained.out,
              "line:       2^64\n"
              "numbers:    precise\n"
              "tree:       pow(2, 64)\n"
              "result:     18446744073709551616\n"
              "\n");
    Outcome help = Eval({"--help"}, "");
    EXPECT_NE(help.out.find("  -p, --precise-numbers\n"), std::string::npos);
    Outcome reference = Eval({"--reference", "-p"}, "");
    EXPECT_EQ(reference.out.rfind("LINTREL LANGUAGE REFERENCE (PRECISE NUMBERS)\n", 0), 0u);
}

TEST(EvalTool, Reference) {
    Outcome r = Eval({"--reference"}, "");
    EXPECT_EQ(r.status, 0);
    // The line feed right after the title matters: with -p the title continues with "(PRECISE
    // NUMBERS)".
    EXPECT_EQ(r.out.rfind("LINTREL LANGUAGE REFERENCE\n", 0), 0u);
    EXPECT_NE(r.out.find("\nhex2int(text)\n"), std::string::npos);
    // The examples in the reference follow the chosen precedence, so this one must show 8 and not
    // 2.
    Outcome usual = Eval({"--reference", "--usual-precedence"}, "");
    EXPECT_NE(usual.out.find("    8/2*2  =>  8\n"), std::string::npos);
}

// Pad files, with the window's settings in a folder of the test's own: what is read of them is
// this test's, and what must stay unwritten can be watched.
class PadFiles : public ::testing::Test {
protected:
    // Who a file is and when it was written last; what must stay the same for a file left
    // alone.
    struct Stamp {
        ino_t inode = 0;
        timespec modified{};
        bool operator==(const Stamp& o) const {
            return inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
                   modified.tv_nsec == o.modified.tv_nsec;
        }
    };
    static std::optional<Stamp> StampOf(const std::string& path) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return std::nullopt;
        return Stamp{st.st_ino, st.st_mtim};
    }
    // The pad window's settings: the store at its locations (under this test's folder).
    static void WindowLocations(KString (&locations)[KConfig::kLayerCount]) {
        LayerLocations(KString(VendorName()), KString("lintrel"), locations);
    }

    TempFolder folder;
    ScopedEnv home{"XDG_CONFIG_HOME", folder / "config"};
    ScopedEnv dirs{"XDG_CONFIG_DIRS", folder / "etc"};
};

// --update FILE: each file as the pad's F5 leaves it, written back only when that changed it;
// what is no pad, or is not there, stays byte for byte as it was.
TEST_F(PadFiles, UpdateBringsEachFileUpToDate) {
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    struct Row {
        const char* what;
        std::optional<std::string> before;  // none: no file there
        std::string after;
        int status;
        const char* message;  // on standard error, after "lintrel-eval: " and the file's name
    } rows[] = {
        {"up to date already", "rent = 900\nrent\n900\n\n2+2\n4\n",
         "rent = 900\nrent\n900\n\n2+2\n4\n", 0, ""},
        {"typed lines get their results, sum() those above", "900\n300\nsum()\n",
         "900\n900\n300\n300\nsum()\n1200\n", 0, ""},
        {"results are worked out again from the top", "x = 3\nx*2\n6\nx = 5\nx*2\n6\n",
         "x = 3\nx*2\n6\nx = 5\nx*2\n10\n6\n6\n", 0, ""},
        {"an error line", "2+2\n4\nfoo\n",
         "2+2\n4\nfoo\nUnknown variable foo.1 vars:(#=4.000000)  at Op 0/1\n", 1, ""},
        {"an error line up to date", "foo\nUnknown variable foo.0 vars: at Op 0/1\n",
         "foo\nUnknown variable foo.0 vars: at Op 0/1\n", 1, ""},
        {"CR LF", "2*3\r\n\r\n1+1\r\n", "2*3\r\n6\r\n\r\n1+1\r\n2\r\n", 0, ""},
        {"no line break at the end", "2*3\n6", "2*3\n6", 0, ""},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "1+1\n",
         "\xEF\xBB\xBF"
         "1+1\n2\n",
         0, ""},
        {"an empty file", "", "", 0, ""},
        {"no file", std::nullopt, "", 2, " could not be read: No such file or directory.\n"},
        {"a binary file", png, png, 2, " is not a pad: it is not UTF-8 text.\n"},
        {"Latin-1 text", "caf\xe9 = 3\ncaf\xe9\n", "caf\xe9 = 3\ncaf\xe9\n", 2,
         " is not a pad: it is not UTF-8 text.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = folder / "budget.lintrel";
        std::remove(path.c_str());
        if (row.before) WriteFile(path, *row.before);
        const std::optional<Stamp> before = StampOf(path);
        const Outcome r = Eval({"--update", path}, "");
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, *row.message ? "lintrel-eval: " + path + row.message : "");
        EXPECT_EQ(Exists(path), row.before.has_value()) << "a missing file is not made";
        if (!row.before) continue;
        EXPECT_EQ(ReadFile(path), row.after);
        if (row.after == *row.before) {
            EXPECT_TRUE(StampOf(path) == before) << "a file that stays the same is not written";
        }
    }
    EXPECT_EQ(folder.Listing(), "budget.lintrel") << "no settings written, no temporary left";
}

// A result that no longer reads as what its line gives, after an edit made outside the pad, is
// taken for a typed line: the pad keeps it and writes its result under it, as the window does
// for such a file. Nothing typed is lost.
TEST_F(PadFiles, UpdateKeepsAResultChangedElsewhereAsTyped) {
    const std::string path = folder / "budget.lintrel";
    WriteFile(path, "900\n900\n350\n350\nsum()\n1200\n");  // 300 edited to 350 twice
    const Outcome r = Eval({"--update", path}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(path), "900\n900\n350\n350\nsum()\n1250\n1200\n1200\n");
}

TEST_F(PadFiles, UpdateRefusesWhatItCannotDo) {
    const std::string path = folder / "a.lintrel";
    WriteFile(path, "1+1\n");
    struct Row {
        std::vector<std::string> args;
        std::string message;
    } rows[] = {
        {{"--update", folder.path},
         "lintrel-eval: " + folder.path + " is not a pad: it is not a file.\n"},
        {{"--update"}, "lintrel-eval: --update needs a FILE\n"},
        {{"--update", path, "-"}, "lintrel-eval: --update cannot write standard input\n"},
        {{"--update", "--results", path},
         "lintrel-eval: --update and --results cannot be combined\n"},
        {{"--explain", "--update", path},
         "lintrel-eval: --update and --explain cannot be combined\n"},
        {{"-h", "--update", path}, "lintrel-eval: --update and --hints cannot be combined\n"},
    };
    for (const Row& row : rows) {
        const Outcome r = Eval(row.args, "1+1\n");
        EXPECT_EQ(r.status, 2) << row.message;
        EXPECT_EQ(r.out, "") << row.message;
        EXPECT_EQ(r.err.rfind(row.message, 0), 0u) << r.err;
    }
    EXPECT_EQ(ReadFile(path), "1+1\n") << "a refused run changes no file";
}

// Several files: each on a pad and variables of its own; one that fails stops none of the
// others, and the status is the worst.
TEST_F(PadFiles, UpdateGoesOnAfterAFailure) {
    const std::string a = folder / "a.lintrel", b = folder / "b.txt", bad = folder / "bad.lintrel";
    WriteFile(a, "x = 5\nx\n");
    WriteFile(b, "x\n");  // x is a's
    WriteFile(bad, "\xff\n");
    const Outcome r = Eval({"--update", a, bad, folder / "gone.lintrel", b}, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "lintrel-eval: " + bad + " is not a pad: it is not UTF-8 text.\n" +
                         "lintrel-eval: " + folder.path +
                         "/gone.lintrel could not be read: No such file or directory.\n");
    EXPECT_EQ(ReadFile(a), "x = 5\nx\n5\n");
    EXPECT_EQ(ReadFile(b), "x\nUnknown variable x.0 vars: at Op 0/1\n");
    EXPECT_EQ(ReadFile(bad), "\xff\n");

    const Outcome errors = Eval({"--update", a, b}, "");
    EXPECT_EQ(errors.status, 1) << "an error line in one file";
    const Outcome done = Eval({"--update", a}, "");
    EXPECT_EQ(done.status, 0);
}

// A file that cannot be written keeps its old text whole; the others are still written.
TEST_F(PadFiles, UpdateThatCannotWriteLeavesTheFile) {
    const std::string a = folder / "a.lintrel", b = folder / "b.lintrel";
    WriteFile(a, "1+1\n");
    WriteFile(b, "2+2\n4\n");
    // No file may grow past 0 bytes (a limit root is held to as well); the messages go through a
    // pipe, which the limit does not cover.
    const std::string command = "{ trap '' XFSZ; ulimit -f 0; " + std::string(LINTREL_EVAL_PATH) +
                                " --update '" + a + "' '" + b + "'; echo \"status $?\"; } 2>&1";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    pclose(p);
    EXPECT_EQ(out, "lintrel-eval: " + a + " could not be written: File too large.\nstatus 2\n");
    EXPECT_EQ(ReadFile(a), "1+1\n");
    EXPECT_EQ(folder.Listing(), "a.lintrel b.lintrel") << "no temporary left";
}

// FILE.lintrel without --update: the text --update would write, on standard output; the file
// stays as it is. Its pad is its own: the plain files around it share theirs.
TEST_F(PadFiles, PrintsAPadFileUpToDate) {
    const std::string pad = folder / "budget.lintrel", before = folder / "before.txt",
                      after = folder / "after.txt";
    WriteFile(pad, "rent = 900\r\nrent\r\n800\r\nx\r\n");
    WriteFile(before, "x = 2\n");
    WriteFile(after, "x*3\n");
    const std::optional<Stamp> stamp = StampOf(pad);
    const Outcome r = Eval({before, pad, after}, "");
    EXPECT_EQ(r.out,
              "x = 2\n"
              "rent = 900\r\nrent\r\n900\r\n800\r\n800\r\nx\r\nUnknown variable x.2 vars:"
              "(rent=900.000000) (#=800.000000)  at Op 0/1\r\n"
              "x*3\n6\n");
    EXPECT_EQ(r.status, 1) << "an error line in the pad file";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(pad), "rent = 900\r\nrent\r\n800\r\nx\r\n");
    EXPECT_TRUE(StampOf(pad) == stamp);

    WriteFile(pad, "2*3\n6\n7");
    const Outcome printed = Eval({pad}, "");
    EXPECT_EQ(printed.out, "2*3\n6\n7\n7\n");
    EXPECT_EQ(printed.status, 0);

    struct Row {
        std::vector<std::string> args;
        std::string message;
    } rows[] = {
        {{folder / "gone.lintrel"},
         "lintrel-eval: " + folder / "gone.lintrel" +
             " could not be read: No such file or directory.\n"},
        {{"--results", pad},
         "lintrel-eval: --results does not take a pad file (*.lintrel); read its lines with < "
         "FILE\n"},
        {{pad, "--explain"},
         "lintrel-eval: --explain does not take a pad file (*.lintrel); read its lines with < "
         "FILE\n"},
        {{"--hints", pad},
         "lintrel-eval: --hints does not take a pad file (*.lintrel); read its lines with < "
         "FILE\n"},
    };
    for (const Row& row : rows) {
        const Outcome refused = Eval(row.args, "");
        EXPECT_EQ(refused.status, 2) << row.message;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, row.message);
    }
    // Its lines on standard input are read one by one, as any input's.
    EXPECT_EQ(Eval({"--results"}, "2*3\n6\n").out, "6\n6\n");
}

// The marks the window keeps for a file it saved are read: a note stays a note, and a result
// out of date is rewritten. The window's settings are not written, not even touched.
TEST_F(PadFiles, TheWindowsMarksAreReadNeverWritten) {
    const std::string text = "price = 4\nprice*3\n11\n7*6\n";
    const std::string saved = folder / "saved.lintrel", other = folder / "other.lintrel";
    WriteFile(saved, text);
    WriteFile(other, text);  // the same text, without marks
    KString locations[KConfig::kLayerCount];
    WindowLocations(locations);
    {
        const std::vector<std::string> lines{"price = 4", "price*3", "11", "7*6"};
        KMemoryTextBox box;
        box.SetLines(4, [&](int i) -> std::string_view { return lines[static_cast<size_t>(i)]; });
        box.SetLineKind(2, KLineKind::Result);
        box.SetLineKind(3, KLineKind::Note);
        KConfig config(locations);
        StoreFileMarks(config, RealFilePath(saved.c_str()), PadTextHash(text), box, lines);
    }  // written now
    const std::string settings = locations[KConfig::kUserLayer].CStr();
    const std::string settingsText = ReadFile(settings);
    ASSERT_NE(settingsText.find("NoteLines"), std::string::npos) << settings;
    const std::optional<Stamp> settingsStamp = StampOf(settings);
    const std::string settingsFolder = settings.substr(0, settings.rfind('/'));
    const std::string listing = folder.Listing(settingsFolder.substr(folder.path.size() + 1));

    EXPECT_EQ(Eval({saved}, "").out, "price = 4\nprice*3\n12\n7*6\n");
    const Outcome r = Eval({"--update", saved, other}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(saved), "price = 4\nprice*3\n12\n7*6\n");
    EXPECT_EQ(ReadFile(other), "price = 4\nprice*3\n12\n11\n11\n7*6\n42\n");

    EXPECT_EQ(ReadFile(settings), settingsText);
    EXPECT_TRUE(StampOf(settings) == settingsStamp);
    EXPECT_EQ(folder.Listing(settingsFolder.substr(folder.path.size() + 1)), listing);
}

}  // namespace
