// CLintrelApp: the lintrel program, the pad window on the Linux desktop.
//
// One global instance. InitInstance starts Qt and, when a process of the same user and settings
// runs already, asks it to bring its settings pad to the front, or to open the files named on
// the command line, and returns (a pad that does not answer is named, and the program ends with
// status 1). Otherwise it opens the settings pad, or a window for each file (KPadProcess), and
// runs until the last window closes (Escape, the close box, or SIGTERM, SIGINT or SIGHUP, which
// close every window the same way); it returns false: the program then ends, and the settings
// store writes any changed files left at exit.
#pragma once

class CLintrelApp {
public:
    // argc and argv go to Qt (display options such as -platform); they must outlive the call.
    bool InitInstance(int& argc, char** argv);

    // The program's exit status once InitInstance has returned: 1 when a pad that holds the
    // settings did not answer and none was opened, or no file named could be opened; else 0.
    int exitStatus = 0;
};

extern CLintrelApp theApp;
