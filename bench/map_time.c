/* map_time: how long a program takes from its start to its first window being mapped and
 * viewable, and its resident memory then. A measuring tool for the start-up benchmark
 * (bench/startup.sh), not a test; it needs an X display (Xvfb), with or without a window
 * manager.
 *
 *   map_time [-s SETTLE_MS] [-t TIMEOUT_MS] [-q] PROGRAM [ARG...]
 *
 * Starts PROGRAM and prints one line "MS CPU_MS RSS_KB HWM_KB": the milliseconds until a
 * top-level window of PROGRAM's process (its _NET_WM_PID) was viewable, the processor time
 * its threads had used by then (a steadier figure than the first on a busy machine), then,
 * SETTLE_MS later (default 300), the process's resident and peak resident memory. With -q it
 * then waits until the program is quiet, for work it does after its window shows (a second
 * of samples in which it used less than 10% of a processor), and adds "QUIET_MS QUIET_CPU_MS
 * QUIET_HWM_KB": when the quiet second began, the processor time by then and the peak resident
 * memory (-1 each when it was not quiet within TIMEOUT_MS of its start). Then it sends SIGTERM
 * and waits for the program to end. Exit status 1 when no window showed within TIMEOUT_MS
 * (default 30000), 2 for a usage error.
 *
 * Override-redirect windows (menus, tooltips) do not count, and neither does a window
 * manager's frame: a client window counts once it and all its ancestors are mapped. */
#define _DEFAULT_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxWindows = 256 };

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* The kB figure of one "Name:" line of /proc/PID/status; -1 when missing. */
static long StatusKb(pid_t pid, const char* name) {
    char path[64], line[256];
    size_t n = strlen(name);
    long kb = -1;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, name, n) == 0) kb = strtol(line + n, NULL, 10);
    fclose(f);
    return kb;
}

/* Milliseconds on a processor of all the process's threads so far (schedstat's first field,
 * in nanoseconds); -1 when unknown. */
static double CpuMs(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    if (!tasks) return -1;
    double ns = 0;
    for (struct dirent* t; (t = readdir(tasks));) {
        if (t->d_name[0] == '.') continue;
        char stat[sizeof path + sizeof t->d_name + 16];
        snprintf(stat, sizeof stat, "%s/%s/schedstat", path, t->d_name);
        FILE* f = fopen(stat, "r");
        unsigned long long run = 0;
        if (f && fscanf(f, "%llu", &run) == 1) ns += (double)run;
        if (f) fclose(f);
    }
    closedir(tasks);
    return ns / 1e6;
}

/* Windows go away under our feet (a program's hidden helpers, a frame): ignore the errors. */
static int IgnoreXError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static long WindowPid(Display* display, Window w, Atom pidAtom) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && items == 1)
        pid = (long)*(unsigned long*)data;
    if (data) XFree(data);
    return pid;
}

static int Viewable(Display* display, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
}

/* Waits for the program's end after SIGTERM; a program that saves a large state may take a
 * while, one that hangs is killed. */
static void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 600; ++i) {
        if (waitpid(pid, NULL, WNOHANG) == pid) return;
        usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

static int Usage(void) {
    fprintf(stderr, "usage: map_time [-s SETTLE_MS] [-t TIMEOUT_MS] [-q] PROGRAM [ARG...]\n");
    return 2;
}

/* Samples the program every 100 ms until ten samples in a row (a second) add less than 100 ms
 * of processor time; gives the time from start and the processor time at the first of them,
 * or -1 for both when that does not happen before deadline (a time from start). */
static void WaitQuiet(pid_t pid, double start, double deadline, double* quietMs, double* quietCpu) {
    enum { kSamples = 10 };
    double times[kSamples + 1], cpus[kSamples + 1];
    int n = 0;
    *quietMs = *quietCpu = -1;
    while (Now() - start < deadline) {
        if (n == kSamples + 1) {
            memmove(times, times + 1, sizeof times[0] * kSamples);
            memmove(cpus, cpus + 1, sizeof cpus[0] * kSamples);
            n = kSamples;
        }
        times[n] = Now() - start;
        cpus[n] = CpuMs(pid);
        ++n;
        if (n == kSamples + 1 && cpus[kSamples] - cpus[0] < 100) {
            *quietMs = times[0];
            *quietCpu = cpus[0];
            return;
        }
        usleep(100000);
    }
}

int main(int argc, char** argv) {
    int settleMs = 300, timeoutMs = 30000, quiet = 0, opt;
    while ((opt = getopt(argc, argv, "+s:t:q")) != -1) {
        if (opt == 's')
            settleMs = atoi(optarg);
        else if (opt == 't')
            timeoutMs = atoi(optarg);
        else if (opt == 'q')
            quiet = 1;
        else
            return Usage();
    }
    if (optind >= argc || settleMs < 0 || timeoutMs <= 0) return Usage();

    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "map_time: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    const double start = Now();
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[optind], argv + optind);
        _exit(127);
    }

    /* Every top-level window created since the start; each one is watched itself as well,
     * since under a window manager its own map is reported to its frame, not to the root. */
    Window windows[kMaxWindows];
    int count = 0;
    double mapped = -1, cpu = -1;
    while (mapped < 0) {
        const double left = start + timeoutMs - Now();
        if (left <= 0 || waitpid(pid, NULL, WNOHANG) == pid) break;
        if (!XPending(display)) {
            struct pollfd p = {ConnectionNumber(display), POLLIN, 0};
            poll(&p, 1, left < 100 ? (int)left + 1 : 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
            !event.xcreatewindow.override_redirect && count < kMaxWindows) {
            windows[count++] = event.xcreatewindow.window;
            XSelectInput(display, event.xcreatewindow.window, StructureNotifyMask);
        } else if (event.type != MapNotify && event.type != ReparentNotify) {
            continue;
        }
        for (int i = 0; i < count && mapped < 0; ++i)
            if (Viewable(display, windows[i]) && WindowPid(display, windows[i], pidAtom) == pid)
                mapped = Now() - start;
        if (mapped >= 0) cpu = CpuMs(pid);
    }
    if (mapped < 0) {
        fprintf(stderr, "map_time: no window of %s showed\n", argv[optind]);
        Stop(pid);
        return 1;
    }
    usleep((useconds_t)settleMs * 1000);
    const long rss = StatusKb(pid, "VmRSS:"), hwm = StatusKb(pid, "VmHWM:");
    if (quiet) {
        double quietMs = -1, quietCpu = -1;
        WaitQuiet(pid, start, timeoutMs, &quietMs, &quietCpu);
        const long peak = quietMs < 0 ? -1 : StatusKb(pid, "VmHWM:");
        Stop(pid);
        printf("%.1f %.1f %ld %ld %.1f %.1f %ld\n", mapped, cpu, rss, hwm, quietMs, quietCpu, peak);
    } else {
        Stop(pid);
        printf("%.1f %.1f %ld %ld\n", mapped, cpu, rss, hwm);
    }
    XCloseDisplay(display);
    return 0;
}
