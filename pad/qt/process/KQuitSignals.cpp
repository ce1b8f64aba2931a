#include "pad/qt/process/KQuitSignals.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace {

// The pipe's ends while an instance is installed, -1 otherwise. The handler reads only
// quitWrite, which is set before the handlers are in place and cleared after they are gone; it
// counts itself in handlersRunning meanwhile, so that the pipe is closed only once no handler
// (on any thread) may still write to the number. Lock-free atomics are safe in a handler.
std::atomic<int> quitWrite{-1};
std::atomic<int> handlersRunning{0};
static_assert(std::atomic<int>::is_always_lock_free);
int quitRead = -1;

void OnQuitSignal(int signalNumber) {
    const int savedErrno = errno;
    ++handlersRunning;
    const int fd = quitWrite.load();
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request to quit; losing this one changes nothing.
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    --handlersRunning;
    errno = savedErrno;
}

}  // namespace

KQuitSignals::KQuitSignals(QObject* parent) : QObject(parent) {}

KQuitSignals::~KQuitSignals() {
    Uninstall();
}

bool KQuitSignals::Install() {
    if (installed || quitWrite != -1) return false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    quitRead = ends[0];
    quitWrite = ends[1];

    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], nullptr, &previous[i]);
        // A signal ignored when the pad started (nohup, a parent that wants it so) stays
        // ignored.
        if (previous[i].sa_handler == SIG_IGN) continue;
        sigaction(kSignals[i], &action, nullptr);
    }
    installed = true;

    notifier = std::make_unique<QSocketNotifier>(quitRead, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &KQuitSignals::OnReadable);
    return true;
}

void KQuitSignals::Uninstall() {
    if (!installed) return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
    installed = false;
    notifier.reset();  // before its descriptor closes
    // The handlers are gone, but one may still be running on another thread: the number is
    // cleared, and closed only once no handler can hold it, so that none writes into a
    // descriptor the process opens next under the same number.
    const int writeEnd = quitWrite.exchange(-1);
    while (handlersRunning.load() != 0)
        sched_yield();
    close(writeEnd);
    close(quitRead);
    quitRead = -1;
}

void KQuitSignals::OnReadable() {
    unsigned char byte = 0;
    int last = 0;
    while (read(quitRead, &byte, 1) == 1)
        last = byte;  // several signals ask for one close
    if (last != 0) emit QuitRequested(last);
}
