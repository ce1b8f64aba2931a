/* MapTime: how long lintrel takes from its start to its window being mapped, and its
 * resident memory then. Not a test: a measuring tool for a display such as Xvfb.
 *
 *   MapTime PROGRAM [RUNS]   prints one line per run and the medians; needs DISPLAY.
 *
 * Watches the root window for the first MapNotify after starting PROGRAM (no window manager
 * must be running, or the frame's map is seen), reads VmRSS from /proc, then sends SIGTERM. */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static long ResidentKb(pid_t pid) {
    char path[64], line[256];
    long kb = -1;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, "VmRSS:", 6) == 0) kb = strtol(line + 6, NULL, 10);
    fclose(f);
    return kb;
}

static int Compare(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: MapTime PROGRAM [RUNS]\n");
        return 2;
    }
    int runs = argc > 2 ? atoi(argv[2]) : 10;
    if (runs < 1 || runs > 100) runs = 10;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "MapTime: no display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    double ms[100], rss[100];
    for (int i = 0; i < runs; ++i) {
        XSync(display, True);
        double start = Now();
        pid_t pid = fork();
        if (pid == 0) {
            execl(argv[1], argv[1], (char*)NULL);
            _exit(127);
        }
        XEvent event;
        do
            XNextEvent(display, &event);
        while (event.type != MapNotify);
        ms[i] = Now() - start;
        usleep(200000); /* let it settle before reading its memory */
        rss[i] = (double)ResidentKb(pid);
        kill(pid, SIGTERM);
        waitpid(pid, NULL, 0);
        printf("run %d: mapped after %.1f ms, resident %.0f kB\n", i + 1, ms[i], rss[i]);
    }
    qsort(ms, (size_t)runs, sizeof ms[0], Compare);
    qsort(rss, (size_t)runs, sizeof rss[0], Compare);
    printf("median: mapped after %.1f ms, resident %.0f kB\n", ms[runs / 2], rss[runs / 2]);
    XCloseDisplay(display);
    return 0;
}
