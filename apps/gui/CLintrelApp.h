// CLintrelApp: the lintrel program, the pad window on the Linux desktop.
//
// One global instance. InitInstance starts Qt, runs the pad modally until it closes (Escape,
// the close box, or SIGTERM, SIGINT or SIGHUP, which close it the same way) and returns false:
// the program then ends, and the settings store writes its changed files at exit.
#pragma once

class CLintrelApp {
public:
    // argc and argv go to Qt (display options such as -platform); they must outlive the call.
    bool InitInstance(int& argc, char** argv);
};

extern CLintrelApp theApp;
