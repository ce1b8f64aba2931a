// KSingleInstance: one pad per file. Two pads on one file would each write their own text over
// the other's, so a second start hands over to the pad that is open: it asks it to come to the
// front and ends.
//
// A pad is keyed by its file's real path (RealFilePath: the links on the file and on every
// folder resolved), the very path its saves write. The pad that is open holds an exclusive lock
// (flock) on each of two lock files, taken in this order: "<real path>.lock" beside the file,
// which every way of reaching the file meets whatever runtime folder a start sees, and
// "lintrel-<hash of the real path>.lock" in the user's private folder, which a start can take
// where the file's folder cannot be written. A start takes every lock it can reach; where one
// is held, it lets go of those it took and hands over to the pad that holds it. A lock dies
// with its process, so a pad that crashed never blocks a start.
//
// The private folder is $XDG_RUNTIME_DIR when it is one, else "lintrel-<uid>" in the temporary
// folder, else "lintrel" in $XDG_CACHE_HOME (or ~/.cache): made for the user alone where
// missing, checked with lstat for owner, type and mode and never followed through a link. A
// name taken by anything else is passed over and nothing else is made, so every start finds
// the same place. Each lock file names the holder's process and the local stream socket it
// listens on in the private folder. Files of another owner are never used, and both ends check
// the other's user id (SO_PEERCRED) before they act on or believe a message. The exchange is
// one line each way: "raise" from the later start, "ok" from the pad once it has come forward;
// any other request is dropped. A start with files to open sends "open <absolute path>" for each
// and then "done" instead of "raise", and the pad that is open opens them.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QSocketNotifier;

class KSingleInstance : public QObject {
    Q_OBJECT

public:
    enum class KRole {
        First,   // this process is the pad for the file now; later starts reach it
        Raised,  // a pad was open and has been asked to come forward: this process ends
        Held,    // a pad holds the file but did not answer: this process must not open one
        Alone,   // no lock could be had (neither beside the file nor in a private folder)
    };

    // For the file at path (the settings file, or any other). A pad holding a lock that has not
    // answered within waitMs milliseconds counts as not answering (stopped, or busy). The
    // file's folder is made when missing, for the lock beside it. Without lockBeside only the
    // lock in the private folder is taken (a pad file's: nothing is ever made beside it).
    explicit KSingleInstance(const QString& path, int waitMs = 5000, bool lockBeside = true);
    ~KSingleInstance() override;
    KSingleInstance(const KSingleInstance&) = delete;
    KSingleInstance& operator=(const KSingleInstance&) = delete;

    // Takes the file for this process, or hands over to the pad that has it.
    KRole Claim();
    // What Claim asks of a pad that holds the file: to open these files (absolute paths), each
    // in a window of its own, rather than to come to the front.
    void AskToOpen(const QStringList& paths);
    // Keeps the locks until the process ends, whatever becomes of this object: the settings
    // are still written at exit, after the pad's window has gone.
    void HoldLockUntilExit();

    // The socket's path (First), empty when the pad could not listen.
    QString ServerName() const { return name; }
    // The lock file beside the file.
    QString LockPath() const { return locks[0].path; }
    // The lock file in the private folder; empty when there is no private folder.
    QString PrivateLockPath() const { return locks[1].path; }
    // Whether this process holds the lock at LockPath (First).
    bool HoldsLockBeside() const { return locks[0].fd >= 0; }
    // Held: the process a lock file names as the pad's (0 when none names one).
    qint64 HolderPid() const { return holderPid; }

signals:
    // A later start asked this pad to come to the front.
    void RaiseRequested();
    // A later start asked this process to open the pad files at paths (absolute).
    void OpenRequested(const QStringList& paths);

private:
    // A lock file and, while this process holds it, its descriptor.
    struct KLock {
        QString path;  // empty: none to be had
        int fd = -1;
        bool writable = false;  // the holder's name can be written into it
    };

    // Takes every lock within reach, in order; true when it took one at least and none was
    // held. Where one is held, lets go of those taken and sets *blocked to its index.
    bool TakeLocks(int* blocked);
    void ReleaseLocks();
    // Asks the pad named in the lock files (the blocking one first) to come forward within
    // waitMs; true once one did. Sets holderPid.
    bool AskHolder(int blocked, int waitMs);
    bool Listen();
    void Announce();
    void OnConnection();

    QString realPath;
    QByteArray privateFolder;  // empty: none
    QString name;              // the socket's path once listening
    int waitMs;
    QByteArray request;  // what Claim sends a pad that holds the file
    KLock locks[2];      // beside the file, in the private folder: the order they are taken in
    qint64 holderPid = 0;
    std::unique_ptr<QSocketNotifier> listener;  // owns the listening socket
};
