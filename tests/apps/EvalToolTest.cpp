// lintrel-eval as a user runs it: input lines in, the pad's text or the results out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    std::string out, err;
    int status = -1;
};

// Runs lintrel-eval with args, feeding input on standard input.
Outcome Eval(const std::vector<std::string>& args, const std::string& input) {
    char inName[] = "/tmp/lintrel-eval-in-XXXXXX";
    char errName[] = "/tmp/lintrel-eval-err-XXXXXX";
    close(mkstemp(inName));
    close(mkstemp(errName));
    std::ofstream(inName, std::ios::binary) << input;
    std::string command = LINTREL_EVAL_PATH;
    for (const std::string& a : args)
        command += " '" + a + "'";
    command += std::string(" < ") + inName + " 2> " + errName;
    Outcome run;
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        run.out.append(buffer, n);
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

TEST(EvalTool, ResultsGiveOneLinePerInputLine) {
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
    for (auto c : cases)
        EXPECT_EQ(Eval({"--results"}, c.input).out, c.output) << c.input;
}

TEST(EvalTool, BytesPassThroughTheText) {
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
    std::ofstream(a) << "x = 4\n";
    std::ofstream(b) << "x * # + 1\n";
    Outcome r = Eval({"--results", a, "-", b}, "# + 1\n");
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
    EXPECT_NE(dir.err.find("lintrel-eval: /tmp: "), std::string::npos);
}

TEST(EvalTool, HelpVersionAndUnknownOptions) {
    Outcome help = Eval({"--help"}, "");
    EXPECT_EQ(help.status, 0);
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
    Outcome single = Eval({"--results"}, "0.1+0.2\n1/3\n16777217\n");
    EXPECT_EQ(single.out, "0.3\n0.333333\n1.67772e+07\n");
    // The two choices combine.
    Outcome both = Eval({"--precise-numbers", "-u", "-r"}, "8/2*2\n1e-3 * 3\n2^3^2 + 0.1\n");
    EXPECT_EQ(both.out, "8\n0.003\n512.1\n");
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
    EXPECT_EQ(r.out.rfind("LINTREL LANGUAGE REFERENCE\n", 0), 0u);
    EXPECT_NE(r.out.find("\nhex2int(text)\n"), std::string::npos);
    Outcome usual = Eval({"--reference", "--usual-precedence"}, "");
    EXPECT_NE(usual.out.find("    8/2*2  =>  8\n"), std::string::npos);
}

}  // namespace
