#include "pad/qt/KQuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {

// The pipe's ends while an instance is installed, -1 otherwise. The handler reads only
// quitWrite, which is set before and cleared after the handlers are in place.
volatile sig_atomic_t quitWrite = -1;
int quitRead = -1;

void OnQuitSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request to quit; losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = write(quitWrite, &byte, 1);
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
    close(quitWrite);
    close(quitRead);
    quitWrite = -1;
    quitRead = -1;
}

void KQuitSignals::OnReadable() {
    unsigned char byte = 0;
    int last = 0;
    while (read(quitRead, &byte, 1) == 1)
        last = byte;  // several signals ask for one close
    if (last != 0) emit QuitRequested(last);
}
