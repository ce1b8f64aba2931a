// KSingleInstance: one pad per user and settings folder. Two pads on one settings file would
// each write their own text over the other's, so a second start hands over to the pad that
// is open: it asks it to come to the front and ends.
//
// The pad that is open holds an exclusive lock (flock) on a lock file and listens on a local
// stream socket, both named from the user id and a hash of the settings folder's path, in
// $XDG_RUNTIME_DIR when set (else the system's temporary folder); only the user may connect.
// The lock dies with its process, so a pad that crashed never blocks a start, and a socket
// it left behind is removed by the next pad that takes the lock. The exchange is one line
// each way: "raise" from the later start, "ok" from the pad once it has come forward; any
// other request is dropped.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

class KSingleInstance : public QObject {
    Q_OBJECT

public:
    enum class KRole {
        First,   // this process is the pad for the folder now; later starts reach it
        Raised,  // a pad was open and has been asked to come forward: this process ends
        Alone,   // no channel could be made: the pad opens as it would without one
    };

    // For the settings folder at settingsFolder. Gives up on reaching an open pad after
    // waitMs milliseconds: the pad holding the lock is alive, but answers only once its
    // window runs, which a long pad on a slow machine can take seconds to reach.
    explicit KSingleInstance(const QString& settingsFolder, int waitMs = 20000);
    ~KSingleInstance() override;
    KSingleInstance(const KSingleInstance&) = delete;
    KSingleInstance& operator=(const KSingleInstance&) = delete;

    // Takes the folder for this process, or hands over to the pad that has it.
    KRole Claim();
    // The socket's path.
    QString ServerName() const { return name; }

signals:
    // A later start asked this pad to come to the front.
    void RaiseRequested();

private:
    bool Listen();
    bool AskOpenPad() const;
    void OnConnection();

    QString name;      // the socket's path
    QString lockPath;  // of the lock file
    int waitMs;
    int lockFd = -1;                            // held while this process is the pad
    std::unique_ptr<QSocketNotifier> listener;  // owns the listening socket
};
