// KQuitSignals: SIGTERM, SIGINT and SIGHUP turned into a Qt signal on the event loop.
//
// The handler only writes the signal's number into a pipe (async-signal-safe); a socket
// notifier reads it in the event loop and emits QuitRequested, so the pad can close the way
// its close box does. A signal that is ignored when Install runs (nohup) stays ignored. One
// instance at a time; destruction puts the previous handlers back.
#pragma once

#include <QObject>
#include <csignal>
#include <iterator>
#include <memory>

class QSocketNotifier;

class KQuitSignals : public QObject {
    Q_OBJECT

public:
    explicit KQuitSignals(QObject* parent = nullptr);
    ~KQuitSignals() override;

    // Installs the handlers; false (and nothing installed) when the pipe cannot be made or
    // another instance is installed already.
    bool Install();

signals:
    void QuitRequested(int signalNumber);

private:
    void Uninstall();
    void OnReadable();

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    std::unique_ptr<QSocketNotifier> notifier;            // watches the pipe while installed
    struct sigaction previous[std::size(kSignals)] = {};  // the handlers before, by signal
    bool installed = false;
};
