#include "pad/qt/KSingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

namespace {

constexpr char kRaise[] = "raise\n";
constexpr char kDone[] = "ok\n";
constexpr int kStepMs = 500;  // one attempt to reach the open pad

}  // namespace

KSingleInstance::KSingleInstance(const QString& settingsFolder, int waitMs) : waitMs(waitMs) {
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(settingsFolder).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    const QString base =
        QStringLiteral("lintrel-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool useRuntime = !runtime.isEmpty() && QDir::isAbsolutePath(runtime);
    name = useRuntime ? QDir(runtime).filePath(base) : base;
    lockPath =
        QDir(useRuntime ? runtime : QDir::tempPath()).filePath(base + QStringLiteral(".lock"));
    connect(&server, &QLocalServer::newConnection, this, &KSingleInstance::OnConnection);
}

KSingleInstance::~KSingleInstance() {
    server.close();
    if (lockFd >= 0) close(lockFd);  // the lock goes with its descriptor
}

KSingleInstance::KRole KSingleInstance::Claim() {
    const QByteArray path = QFile::encodeName(lockPath);
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return KRole::Alone;
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lockFd = fd;
            // Whatever socket is there was left by a pad that no longer holds the lock.
            QLocalServer::removeServer(name);
            server.setSocketOptions(QLocalServer::UserAccessOption);
            return server.listen(name) ? KRole::First : KRole::Alone;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        // Another pad holds the folder; it listens as soon as it has the lock.
        if (AskOpenPad()) {
            close(fd);
            return KRole::Raised;
        }
        if (deadline.hasExpired()) break;
        QThread::msleep(50);
    }
    close(fd);
    return KRole::Alone;
}

bool KSingleInstance::AskOpenPad() {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kStepMs)) return false;
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(kStepMs)) return false;
    // The answer tells that the pad took the request; a pad that is closing may not answer.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kStepMs)) return false;
    return socket.readLine() == kDone;
}

void KSingleInstance::OnConnection() {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) return;
            if (socket->readLine() == kRaise) {
                emit RaiseRequested();
                socket->write(kDone);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}
