// KSingleInstance: one pad per settings file. Two pads on one settings file would each write
// their own text over the other's, so a second start hands over to the pad that is open: it
// asks it to come to the front and ends.
//
// The pad that is open holds an exclusive lock (flock) on "<settings file>.lock" beside the
// settings file, found through the folder's real path, so every way of reaching the file (a
// symlinked folder, another $XDG_CONFIG_HOME spelling, another runtime folder) meets the same
// lock. The lock dies with its process, so a pad that crashed never blocks a start. The lock
// file names the holder's process and the local stream socket it listens on, in a folder only
// this user can reach ($XDG_RUNTIME_DIR, else a folder of the user's own in /tmp, checked with
// lstat for owner, type and mode, never followed through a link). Files of another owner are
// never used, and both ends check the other's user id (SO_PEERCRED) before they act on or
// believe a message. The exchange is one line each way: "raise" from the later start, "ok" from
// the pad once it has come forward; any other request is dropped.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

class KSingleInstance : public QObject {
    Q_OBJECT

public:
    enum class KRole {
        First,   // this process is the pad for the file now; later starts reach it
        Raised,  // a pad was open and has been asked to come forward: this process ends
        Held,    // a pad holds the file but did not answer: this process must not open one
        Alone,   // no lock could be had (no folder of the user's there): opens without one
    };

    // For the settings file at settingsFile. A pad holding the lock that has not answered
    // within waitMs milliseconds counts as not answering (stopped, or busy).
    explicit KSingleInstance(const QString& settingsFile, int waitMs = 5000);
    ~KSingleInstance() override;
    KSingleInstance(const KSingleInstance&) = delete;
    KSingleInstance& operator=(const KSingleInstance&) = delete;

    // Takes the file for this process, or hands over to the pad that has it.
    KRole Claim();
    // Keeps the lock until the process ends, whatever becomes of this object: the settings
    // are still written at exit, after the pad's window has gone.
    void HoldLockUntilExit();

    // The socket's path (First), empty when the pad could not listen.
    QString ServerName() const { return name; }
    // The lock file's path.
    QString LockPath() const { return lockPath; }
    // Held: the process the lock file names as the pad's (0 when it names none).
    qint64 HolderPid() const { return holderPid; }

signals:
    // A later start asked this pad to come to the front.
    void RaiseRequested();

private:
    bool Listen();
    void Announce();
    bool AskOpenPad();
    void OnConnection();

    QString lockPath;
    QString name;  // the socket's path once listening
    int waitMs;
    int lockFd = -1;  // held while this process is the pad
    qint64 holderPid = 0;
    std::unique_ptr<QSocketNotifier> listener;  // owns the listening socket
};
