// lintrel-eval: the pad without a window.
//
// Every input line acts as if it were typed on the empty last line of one pad and Enter
// pressed at its end; one interpreter serves the whole run, so variables and "#" carry
// over from line to line and from file to file. Prints the pad's text (LF line ends), or
// with --results only what Enter wrote under each line, or with --explain how each line is
// read and what it gives. Interactive at a terminal. --reference prints the language
// reference.
//
// A pad file (pad/file/) is a pad of its own instead: a FILE named *.lintrel is read whole,
// recalculated as F5 does on a fresh interpreter, and its text printed as a save would write
// it; --update writes that text back into each FILE, whatever its name. The marks the window
// keeps for the file in its settings are read, so that its notes stay notes; those settings are
// never written.
#include <editline/readline.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigLocations.h"
#include "config/KConfig.h"
#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "pad/file/KFilePad.h"
#include "pad/file/PadFile.h"
#include "pad/help/Explain.h"
#include "pad/help/Hints.h"
#include "pad/help/Reference.h"
#include "vm/KInterpreter.h"

namespace {

const char kUsage[] =
    "Usage: lintrel-eval [OPTION]... [FILE]...\n"
    "  or:  lintrel-eval [-u] [-p] --update FILE...\n"
    "Evaluate each line of the FILEs (or of standard input) as the Lintrel pad does when\n"
    "Enter is pressed at the end of the line, and print the pad's text: every line\n"
    "followed by the result or message that Enter wrote under it. Variables and the\n"
    "last result # carry over from line to line and from file to file.\n"
    "With no FILE, or when FILE is -, read standard input; at a terminal the pad is\n"
    "interactive and Ctrl-D ends it.\n"
    "\n"
    "A FILE whose name ends in .lintrel is a pad file, a pad of its own: its typed\n"
    "lines are evaluated again from the top as F5 does in the pad, on variables of\n"
    "their own, what Enter wrote under each is brought up to date, and the text is\n"
    "printed as --update would write it; the file is left as it is. The lines that\n"
    "the pad window keeps as notes for a file it saved stay notes (its settings are\n"
    "read, never written). --results, --explain and --hints do not take pad files\n"
    "(read one's lines with < FILE).\n"
    "\n"
    "      --update    read each FILE as a pad file, whatever its name, bring it up\n"
    "                  to date as above and write it back in place when that\n"
    "                  changed it (the old text or the new, whole; mode kept)\n"
    "  -r, --results   print only what Enter wrote: one line per input line, empty\n"
    "                  when the line wrote nothing\n"
    "  -e, --explain   print how each line is read and what it gives (see below)\n"
    "      --program   with --explain, also print the op codes of each line\n"
    "  -h, --hints     print on standard error, as LINE: hint, each line whose\n"
    "                  result is not what it looks (LINE counts the input's lines\n"
    "                  from 1, over every FILE); standard output is unchanged\n"
    "  -u, --usual-precedence\n"
    "                  group operators as C does (^ right to left; * / %; + -;\n"
    "                  < > <= >=; == !=; &; |; &&; ||; assignments right to left),\n"
    "                  read 1e-3 as one number, and a minus after a comma as a sign\n"
    "  -p, --precise-numbers\n"
    "                  compute with IEEE 754 decimal128 numbers of 34 significant\n"
    "                  digits (0.1 is one tenth) and write results with up to 20\n"
    "                  (\"%.20g\")\n"
    "      --reference print the language reference and exit\n"
    "      --help      display this help and exit\n"
    "      --version   output version information and exit\n"
    "\n"
    "With --explain, each input line gives a block of \"key: value\" lines, the value\n"
    "starting in column 13, and a blank line after it:\n"
    "  line:       the line as evaluated (trimmed)\n"
    "  precedence: usual       (only with --usual-precedence)\n"
    "  numbers:    precise     (only with --precise-numbers)\n"
    "  tree:       how it was read: operators as the functions they call,\n"
    "              8/2*2 as div(8, mul(2, 2)); group(...) for parentheses; a tree\n"
    "              is a line itself, and evaluates as the line does\n"
    "  program:    the op codes (only with --program), separated by \"; \":\n"
    "              num N pushes the number N, str S the string S, call F calls the\n"
    "              function F on the values pushed, var V pushes the variable V\n"
    "  result:     what Enter writes; or  error: the message;  or  nothing: ...\n"
    "  hint:       what the line means when it is not what it looks: usual\n"
    "              grouping gives another value, part of it is not evaluated, the\n"
    "              number has digits the result does not show, or an operator\n"
    "              lower-cased a string (only when there is one)\n"
    "  usual:      the tree under usual precedence, when it differs (lintrel: the\n"
    "              tree without it, under --usual-precedence)\n"
    "The lines still act on the session: variables and # carry over.\n"
    "\n"
    "Exit status: 0 when every file was read (and, with --update, written); 1 when\n"
    "that is so but a line of a pad file gives an error; 2 when a file could not be\n"
    "read, is not a pad file (a folder, not UTF-8 text, larger than 64 MiB) or could\n"
    "not be written, or an option is unknown. The other files are still done.\n";

// What the output shows of each line.
enum class Output { Pad, Results, Explain, ExplainWithProgram };

class Session {
public:
    Session(Output output, bool usualPrecedence, bool preciseNumbers, bool hints)
        : output(output), hints(hints), pad(box, interpreter) {
        interpreter.RegisterBuiltins();
        RegisterPadFunctions(interpreter);
        interpreter.usualPrecedence = usualPrecedence;
        interpreter.preciseNumbers = preciseNumbers;
        pad.UseBlock(&above);
    }

    // Types line (without its line break) and presses Enter; gives what Enter wrote under it,
    // valid until the next line, and whether it wrote anything.
    bool Enter(std::string_view line, std::string_view& written) {
        box.SetBytes(line);
        const int end = static_cast<int>(box.text.size());
        box.SetSelection(end, end);
        pad.OnEnter();
        // The box now holds the line, CR LF, and what was written (ending in CR LF). The box
        // holds one line at a time; the pad's text lives on in the block sum() reads.
        above.Line(std::string_view(box.text).substr(0, static_cast<size_t>(end)),
                   KLineKind::Input);
        written = std::string_view(box.text).substr(static_cast<size_t>(end) + 2);
        if (written.empty()) return false;
        written.remove_suffix(2);
        above.Line(written, interpreter.errorText.IsEmpty() ? KLineKind::Result : KLineKind::Error);
        return true;
    }

    // Feeds one stream line by line to the pad and prints as the options say. Each line is
    // handed on where getline put it, without a copy, and the output of many lines is handed
    // to the stream in one piece: a call of the stream per line costs more than the
    // evaluation of a short line.
    void Feed(FILE* in, FILE* out) {
        constexpr size_t kPiece = 1 << 16;
        std::string pending;
        auto print = [&](std::string_view text) {
            if (text.size() >= kPiece) {  // a long line goes out as it is, not copied first
                std::fwrite(pending.data(), 1, pending.size(), out);
                pending.clear();
                std::fwrite(text.data(), 1, text.size(), out);
                std::fputc('\n', out);
                return;
            }
            pending.append(text);
            pending += '\n';
            if (pending.size() >= kPiece) {
                std::fwrite(pending.data(), 1, pending.size(), out);
                pending.clear();
            }
        };
        std::string_view written;
        char* line = nullptr;
        size_t capacity = 0;
        ssize_t read;
        while ((read = getline(&line, &capacity, in)) >= 0) {
            size_t n = static_cast<size_t>(read);
            if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
            if (n > 0 && line[n - 1] == '\r') line[--n] = 0;
            const std::string_view typed(line, n);
            ++lineNumber;
            // Worked out before the line acts on the session: its readings start from there.
            if (hints && output != Output::Explain && output != Output::ExplainWithProgram) {
                const KHint hint = hintMaker.For(typed, &above);
                if (hint.kind != KHint::None)
                    std::fprintf(stderr, "%ld: %s\n", lineNumber, hint.text.c_str());
            }
            if (output == Output::Explain || output == Output::ExplainWithProgram) {
                const KExplanation e = ExplainLine(interpreter, typed, &above);
                print(ExplanationText(e, output == Output::ExplainWithProgram));
                Enter(typed, written);  // the line still acts on the session
                continue;
            }
            const bool resultsOnly = output == Output::Results;
            const bool wrote = Enter(typed, written);
            if (!resultsOnly) print(typed);
            if (wrote || resultsOnly) print(written);
        }
        std::fwrite(pending.data(), 1, pending.size(), out);
        std::free(line);
    }

    // At a terminal: a prompt, the result under each line, Ctrl-D ends.
    void Interactive() {
        std::string_view written;
        while (char* typed = readline("> ")) {
            std::string line(typed);
            std::free(typed);
            if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
            if (output == Output::Explain || output == Output::ExplainWithProgram) {
                const KExplanation e = ExplainLine(interpreter, line, &above);
                std::fputs(ExplanationText(e, output == Output::ExplainWithProgram).c_str(),
                           stdout);
                Enter(line, written);
                continue;
            }
            if (Enter(line, written))
                std::printf("%.*s\n", static_cast<int>(written.size()), written.data());
            std::fflush(stdout);
        }
        std::putchar('\n');
    }

private:
    Output output;
    bool hints;
    long lineNumber = 0;  // of the input, over every file
    KMemoryTextBox box;
    KInterpreter interpreter;
    KBlockTracker above;  // the results of the block above the next line
    KPad pad;
    KHintMaker hintMaker{interpreter};  // reads the function table at its first line
};

// Whether the file named name is a pad file by its name.
bool IsPadFileName(std::string_view name) {
    return name.ends_with(kPadFileExtension);
}

// The pad window's settings, read for the marks it keeps of pad files and never written: what
// reading them left changed in the store is dropped before the store's destruction would save
// it.
class KWindowSettings {
public:
    KWindowSettings() = default;
    ~KWindowSettings() { config.DiscardChanges(); }
    KWindowSettings(const KWindowSettings&) = delete;
    KWindowSettings& operator=(const KWindowSettings&) = delete;

    KConfig& Config() { return config; }

private:
    struct KLocations {
        KLocations() { LayerLocations(KString(VendorName()), KString("lintrel"), at); }
        KString at[KConfig::kLayerCount];
    };
    KLocations locations;
    KConfig config{locations.at};
};

// What became of one pad file; the exit status is the worst of them.
enum PadFileStatus { kPadDone = 0, kPadHasErrors = 1, kPadFailed = 2 };

// Reads the pad file name on a pad and an interpreter of its own, recalculates it as F5 does,
// and writes it back when update is set (a text that stays the same is not written), else
// prints the bytes it would write to out. settings (may be null) gives the window's marks.
PadFileStatus UpdatePadFile(const char* name, bool update, bool usualPrecedence,
                            bool preciseNumbers, KConfig* settings, FILE* out) {
    auto fail = [](const std::string& why) {
        std::fflush(stdout);
        std::fprintf(stderr, "lintrel-eval: %s\n", why.c_str());
        return kPadFailed;
    };
    KMemoryTextBox box;
    KInterpreter interpreter;
    interpreter.RegisterBuiltins();
    RegisterPadFunctions(interpreter);
    interpreter.usualPrecedence = usualPrecedence;
    interpreter.preciseNumbers = preciseNumbers;
    KPad pad(box, interpreter);
    KFilePad file(name);
    const KPadFileText text = file.Open(box, pad, settings);
    // A pad that is not there is not made: an update of a file that is gone is a mistake.
    if (text.status == KPadFileStatus::Missing)
        return fail(std::string(name) + " could not be read: " + std::strerror(ENOENT) + ".");
    if (!text.Usable()) return fail(PadFileProblem(text, name));
    pad.Recalculate();
    if (update) {
        const KSaveOutcome saved = file.Save(box, nullptr);
        if (!saved.Ok())
            return fail(std::string(name) +
                        " could not be written: " + PadSaveErrorText(saved.error) + ".");
    } else {
        const std::string bytes = file.BytesOf(box);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    }
    for (const KLineKind kind : box.LineKinds())
        if (kind == KLineKind::Error) return kPadHasErrors;
    return kPadDone;
}

}  // namespace

int main(int argc, char** argv) {
    bool resultsOnly = false, explain = false, program = false, usual = false, precise = false;
    bool reference = false, hints = false, update = false;
    std::vector<const char*> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (optionsEnded || a[0] != '-' || std::strcmp(a, "-") == 0) {
            files.push_back(a);
        } else if (std::strcmp(a, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(a, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(a, "--version") == 0) {
            std::printf("lintrel-eval (Lintrel) %s\n", LINTREL_VERSION);
            return 0;
        } else if (std::strcmp(a, "--results") == 0 || std::strcmp(a, "-r") == 0) {
            resultsOnly = true;
        } else if (std::strcmp(a, "--explain") == 0 || std::strcmp(a, "-e") == 0) {
            explain = true;
        } else if (std::strcmp(a, "--program") == 0) {
            program = true;
        } else if (std::strcmp(a, "--hints") == 0 || std::strcmp(a, "-h") == 0) {
            hints = true;
        } else if (std::strcmp(a, "--usual-precedence") == 0 || std::strcmp(a, "-u") == 0) {
            usual = true;
        } else if (std::strcmp(a, "--precise-numbers") == 0 || std::strcmp(a, "-p") == 0) {
            precise = true;
        } else if (std::strcmp(a, "--update") == 0) {
            update = true;
        } else if (std::strcmp(a, "--reference") == 0) {
            reference = true;
        } else {
            std::fprintf(stderr, "lintrel-eval: unknown option '%s'\n", a);
            std::fprintf(stderr, "Try 'lintrel-eval --help' for more information.\n");
            return 2;
        }
    }

    if (reference) {
        std::fputs(ReferenceText(usual, precise).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    if (resultsOnly && explain) {
        std::fprintf(stderr, "lintrel-eval: --results and --explain cannot be combined\n");
        return 2;
    }
    bool padFiles = update;  // whether some FILE is read as a pad file
    for (const char* name : files)
        padFiles = padFiles || IsPadFileName(name);
    if (padFiles && (resultsOnly || explain || hints)) {
        const char* option = resultsOnly ? "--results" : explain ? "--explain" : "--hints";
        if (update) {
            std::fprintf(stderr, "lintrel-eval: --update and %s cannot be combined\n", option);
        } else {
            std::fprintf(stderr,
                         "lintrel-eval: %s does not take a pad file (*%s); read its lines with "
                         "< FILE\n",
                         option, kPadFileExtension);
        }
        return 2;
    }
    if (update) {
        if (files.empty()) {
            std::fprintf(stderr, "lintrel-eval: --update needs a FILE\n");
            std::fprintf(stderr, "Try 'lintrel-eval --help' for more information.\n");
            return 2;
        }
        for (const char* name : files) {
            if (std::strcmp(name, "-") == 0) {
                std::fprintf(stderr, "lintrel-eval: --update cannot write standard input\n");
                return 2;
            }
        }
    }
    Output output = Output::Pad;
    if (resultsOnly) output = Output::Results;
    if (explain) output = program ? Output::ExplainWithProgram : Output::Explain;

    // Read once, before the first pad file, and only when there is one.
    std::unique_ptr<KWindowSettings> settings;
    if (padFiles) settings = std::make_unique<KWindowSettings>();
    if (update) {
        int status = 0;
        for (const char* name : files)
            status = std::max<int>(
                status, UpdatePadFile(name, true, usual, precise, &settings->Config(), stdout));
        return status;
    }

    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    Session session(output, usual, precise, hints);
    if (files.empty() && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        session.Interactive();
        return 0;
    }
    if (files.empty()) files.push_back("-");

    int status = 0;
    for (const char* name : files) {
        const bool standardInput = std::strcmp(name, "-") == 0;
        if (!standardInput && IsPadFileName(name)) {
            status = std::max<int>(
                status, UpdatePadFile(name, false, usual, precise, &settings->Config(), stdout));
            continue;
        }
        FILE* in = standardInput ? stdin : std::fopen(name, "rb");
        if (!in) {
            std::fflush(stdout);
            std::fprintf(stderr, "lintrel-eval: %s: %s\n", name, std::strerror(errno));
            status = 2;
            continue;
        }
        session.Feed(in, stdout);
        if (std::ferror(in)) {
            std::fflush(stdout);
            std::fprintf(stderr, "lintrel-eval: %s: %s\n", name, std::strerror(errno));
            status = 2;
        }
        if (!standardInput) std::fclose(in);
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "lintrel-eval: write error: %s\n", std::strerror(errno));
        return 2;
    }
    return status;
}
