// lintrel: the calculator pad's window. Everything happens in CLintrelApp::InitInstance, but
// --help and --version, which need no window and so no display.
#include <cstdio>
#include <cstring>

#include "CLintrelApp.h"

namespace {

// The exit statuses listed at the end come from exitStatus in CLintrelApp and from HoldMessage's
// exit(1), so a change there needs a change here.
const char kUsage[] =
    "Usage: lintrel [QT-OPTION]... [FILE]...\n"
    "Open the Lintrel calculator pad: type an expression on a line and press Enter, and its\n"
    "result is written under it. The pad keeps its text between runs; starting lintrel\n"
    "again while a pad is open brings that pad to the front. F1 in the pad shows the\n"
    "language reference, and lintrel-eval is the same pad at the terminal.\n"
    "\n"
    "With FILEs, each is opened as a pad file in a window of its own instead: plain text,\n"
    "one pad line per line (a missing FILE is made on the first save). Ctrl+S saves a\n"
    "pad file, Ctrl+Shift+S saves it under another name, Ctrl+N opens a new pad and\n"
    "Ctrl+O opens pad files; a file already open comes to the front.\n"
    "\n"
    "      --help      display this help and exit\n"
    "      --version   output version information and exit\n"
    "The options of the Qt toolkit are accepted too, such as -platform NAME and\n"
    "-display DISPLAY.\n"
    "\n"
    "Exit status: 0 when the pads have closed or a pad that was open came to the front;\n"
    "1 when no window could be opened (none of the FILEs is a pad), or a pad that holds\n"
    "the settings did not answer.\n";

}  // namespace

// The first match ends the scan: "lintrel a.lintrel --version --help" prints the version and opens
// no pad.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("lintrel (Lintrel) %s\n", LINTREL_VERSION);
            return 0;
        }
    }
    // The result is ignored because InitInstance returns false on every path; the outcome is in
    // exitStatus. argc goes by reference since QApplication takes its own options out of argc and
    // argv, and FilesToOpen then reads what is left as files.
    theApp.InitInstance(argc, argv);
    // Returning runs the exit handlers; openPads is null again by now, so StorePadsAtExit does
    // nothing.
    return theApp.exitStatus;
}
