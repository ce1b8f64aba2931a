#include "pad/qt/KSingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstring>

namespace {

constexpr char kRaise[] = "raise\n";
constexpr char kDone[] = "ok\n";
constexpr int kStepMs = 500;         // one attempt to reach the open pad
constexpr int kLongestRequest = 64;  // a caller that sends more without a line end is dropped

// A socket notifier that owns its descriptor: destroying it closes the socket.
class KOwnedSocket : public QSocketNotifier {
public:
    explicit KOwnedSocket(int fd, QObject* parent = nullptr) : QSocketNotifier(fd, Read, parent) {}
    ~KOwnedSocket() override {
        setEnabled(false);
        close(static_cast<int>(socket()));
    }
    QByteArray request;  // what a caller has sent so far
};

// Closes a descriptor at the end of a scope.
struct KFdCloser {
    int fd;
    ~KFdCloser() {
        if (fd >= 0) close(fd);
    }
};

// The address of the socket at path; false when the path does not fit one.
bool SocketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray bytes = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || bytes.contains('\0') ||
        static_cast<size_t>(bytes.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

// Waits until fd can be read, at most ms milliseconds.
bool WaitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    int n;
    do
        n = poll(&p, 1, ms);
    while (n < 0 && errno == EINTR);
    return n > 0;
}

}  // namespace

KSingleInstance::KSingleInstance(const QString& settingsFolder, int waitMs) : waitMs(waitMs) {
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(settingsFolder).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    const QString base =
        QStringLiteral("lintrel-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QDir folder(!runtime.isEmpty() && QDir::isAbsolutePath(runtime) ? runtime
                                                                          : QDir::tempPath());
    name = folder.filePath(base);
    lockPath = folder.filePath(base + QStringLiteral(".lock"));
}

KSingleInstance::~KSingleInstance() {
    if (listener) {
        listener.reset();
        // Still under the lock: the socket is this pad's own.
        unlink(QFile::encodeName(name).constData());
    }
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
            return Listen() ? KRole::First : KRole::Alone;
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

bool KSingleInstance::Listen() {
    sockaddr_un address;
    if (!SocketAddress(name, address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    KFdCloser closer{fd};
    // Whatever socket is there was left by a pad that no longer holds the lock.
    unlink(address.sun_path);
    // The socket file gets its permissions from the mask: for the user alone. Nothing else
    // in the process makes files while the pad starts.
    const mode_t mask = umask(077);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(mask);
    if (!bound || listen(fd, 8) != 0) return false;
    closer.fd = -1;
    listener = std::make_unique<KOwnedSocket>(fd);
    connect(listener.get(), &QSocketNotifier::activated, this, &KSingleInstance::OnConnection);
    return true;
}

bool KSingleInstance::AskOpenPad() const {
    sockaddr_un address;
    if (!SocketAddress(name, address)) return false;
    KFdCloser socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0) return false;
    // A local stream connection is made or refused at once (a full queue refuses too).
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    const size_t length = sizeof kRaise - 1;
    if (send(socket.fd, kRaise, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length)) return false;
    // The answer tells that the pad took the request; a pad that is closing may not answer.
    char answer[sizeof kDone];
    size_t got = 0;
    while (got < sizeof answer - 1) {
        if (!WaitReadable(socket.fd, kStepMs)) return false;
        const ssize_t n = recv(socket.fd, answer + got, sizeof answer - 1 - got, 0);
        if (n <= 0) {
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return std::memcmp(answer, kDone, sizeof kDone - 1) == 0;
}

void KSingleInstance::OnConnection() {
    const int listening = static_cast<int>(listener->socket());
    for (;;) {
        const int fd = accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // none left (or none to be had now: the next one wakes us again)
        }
        auto* caller = new KOwnedSocket(fd, this);
        connect(caller, &QSocketNotifier::activated, this, [this, caller, fd] {
            char bytes[kLongestRequest];
            const ssize_t n = recv(fd, bytes, sizeof bytes, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
            if (n > 0) caller->request.append(bytes, n);
            const qsizetype end = caller->request.indexOf('\n');
            if (end < 0 && n > 0 && caller->request.size() < kLongestRequest) return;
            if (end >= 0 && caller->request.left(end + 1) == kRaise) {
                emit RaiseRequested();
                send(fd, kDone, sizeof kDone - 1, MSG_NOSIGNAL);
            }
            caller->setEnabled(false);
            caller->deleteLater();  // closes the connection
        });
    }
}
