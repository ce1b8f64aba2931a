#include "pad/qt/app/KSingleInstance.h"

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
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/Paths.h"

namespace {

constexpr char kRaise[] = "raise\n";
constexpr char kDone[] = "ok\n";
constexpr int kStepMs = 100;         // between two attempts to reach the open pad
constexpr int kLongestRequest = 64;  // a caller that sends more without a line end is dropped
constexpr int kLongestLockText = 4096;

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
bool SocketAddress(const QByteArray& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.contains('\0') ||
        static_cast<size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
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

// Whether the other end of a local socket runs as this user.
bool PeerIsUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// Whether path is a folder (not a link to one) of this user's that nobody else may enter.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat st;
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

// A folder for a socket of nameLength bytes that only this user can reach: $XDG_RUNTIME_DIR when
// it is one, else /tmp/lintrel-<uid> (in $TMPDIR when set), made when missing. Where that name is
// taken by anything else (a link, another owner's folder, a folder others may enter), a folder
// of a random name is made beside it; the lock file tells later starts where the socket is.
// Empty when none can be had.
QByteArray SocketFolder(qsizetype nameLength) {
    auto fits = [nameLength](const QByteArray& folder) {
        return static_cast<size_t>(folder.size() + 1 + nameLength) < sizeof sockaddr_un::sun_path;
    };
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && fits(runtime) && IsPrivateFolder(runtime)) return runtime;
    QByteArray temp = qgetenv("TMPDIR");
    if (!temp.startsWith('/') ||
        !fits(temp + "/lintrel-" + QByteArray::number(geteuid()) + "-XXXXXX"))
        temp = "/tmp";
    const QByteArray own = temp + "/lintrel-" + QByteArray::number(geteuid());
    if ((mkdir(own.constData(), 0700) == 0 || errno == EEXIST) && IsPrivateFolder(own)) return own;
    QByteArray pattern = own + "-XXXXXX";
    if (mkdtemp(pattern.data())) return pattern;
    return QByteArray();
}

// The lock file's path: the settings file's name with ".lock", in the real path of its folder,
// which is made when missing.
QString LockPathFor(const QString& settingsFile) {
    const QFileInfo file(settingsFile);
    const QByteArray folder = QFile::encodeName(file.path());
    MakeDirectories(folder.constData());
    char* real = realpath(folder.constData(), nullptr);
    const QString resolved = real ? QFile::decodeName(real) : QDir::cleanPath(file.path());
    std::free(real);
    return resolved + QLatin1Char('/') + file.fileName() + QStringLiteral(".lock");
}

// Opens the lock file as this user's own regular file. One of another owner, or anything that
// is not a regular file, is never used: it is taken away and a file of this user's made in its
// place. -1 when that cannot be done.
int OpenOwnLockFile(const QByteArray& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        struct stat st;
        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            return fd;
        if (fd >= 0) close(fd);
        if (unlink(path.constData()) != 0 && errno != ENOENT) return -1;
    }
    return -1;
}

// What the lock file says of the pad that holds it: its process and its socket's path.
struct KHolder {
    qint64 pid = 0;
    QByteArray socket;
};

KHolder ReadHolder(int fd) {
    char text[kLongestLockText];
    const ssize_t n = pread(fd, text, sizeof text, 0);
    KHolder holder;
    if (n <= 0) return holder;
    const QList<QByteArray> lines = QByteArray(text, static_cast<qsizetype>(n)).split('\n');
    if (lines.size() >= 2) {
        holder.pid = lines[0].toLongLong();
        holder.socket = lines[1];
    }
    return holder;
}

// Whether the socket at path is one this user made in a folder only this user can reach: a
// link or a file of another owner there is never believed.
bool IsOwnSocket(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0 || !IsPrivateFolder(path.left(slash))) return false;
    struct stat st;
    return lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid();
}

// Asks the pad listening at path to come forward; true once it said it did.
bool Ask(const QByteArray& path, int waitMs) {
    sockaddr_un address;
    if (!IsOwnSocket(path) || !SocketAddress(path, address)) return false;
    KFdCloser socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0) return false;
    // A local stream connection is made or refused at once (a full queue refuses too).
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    if (!PeerIsUser(socket.fd)) return false;
    const size_t length = sizeof kRaise - 1;
    if (send(socket.fd, kRaise, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length)) return false;
    // The answer tells that the pad took the request; it comes once the pad's event loop runs.
    char answer[sizeof kDone];
    size_t got = 0;
    QDeadlineTimer deadline(waitMs);
    while (got < sizeof answer - 1) {
        if (!WaitReadable(socket.fd, static_cast<int>(deadline.remainingTime()))) return false;
        const ssize_t n = recv(socket.fd, answer + got, sizeof answer - 1 - got, 0);
        if (n <= 0) {
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return std::memcmp(answer, kDone, sizeof kDone - 1) == 0;
}

}  // namespace

KSingleInstance::KSingleInstance(const QString& settingsFile, int waitMs)
    : lockPath(LockPathFor(settingsFile)), waitMs(waitMs) {}

KSingleInstance::~KSingleInstance() {
    if (listener) {
        listener.reset();
        // Still under the lock: the socket is this pad's own.
        unlink(QFile::encodeName(name).constData());
    }
    if (lockFd >= 0) close(lockFd);  // the lock goes with its descriptor
}

void KSingleInstance::HoldLockUntilExit() {
    // Never closed: the system drops the lock when the process has ended, after every exit
    // handler has run.
    lockFd = -1;
}

KSingleInstance::KRole KSingleInstance::Claim() {
    const int fd = OpenOwnLockFile(QFile::encodeName(lockPath));
    if (fd < 0) return KRole::Alone;
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lockFd = fd;
            if (Listen()) Announce();
            return KRole::First;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            close(fd);
            return KRole::Alone;
        }
        // Another pad holds the file. It names its socket once it listens, and answers once its
        // window runs; a pad that is ending still holds the lock a moment after its socket went.
        const KHolder holder = ReadHolder(fd);
        holderPid = holder.pid;
        if (Ask(holder.socket, std::max<int>(static_cast<int>(deadline.remainingTime()), 0))) {
            close(fd);
            return KRole::Raised;
        }
        if (deadline.hasExpired()) break;
        QThread::msleep(kStepMs);
    }
    close(fd);
    return KRole::Held;
}

bool KSingleInstance::Listen() {
    const QByteArray socketName =
        "lintrel-" +
        QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QByteArray folder = SocketFolder(socketName.size());
    if (folder.isEmpty()) return false;
    const QByteArray path = folder + '/' + socketName;
    sockaddr_un address;
    if (!SocketAddress(path, address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    KFdCloser closer{fd};
    // Whatever is there, in a folder of this user's alone, was left by a pad that no longer
    // holds the lock.
    unlink(address.sun_path);
    // The socket file gets its permissions from the mask: for the user alone. Nothing else
    // in the process makes files while the pad starts.
    const mode_t mask = umask(077);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(mask);
    if (!bound || listen(fd, 8) != 0) return false;
    closer.fd = -1;
    name = QFile::decodeName(path);
    listener = std::make_unique<KOwnedSocket>(fd);
    connect(listener.get(), &QSocketNotifier::activated, this, &KSingleInstance::OnConnection);
    return true;
}

void KSingleInstance::Announce() {
    const QByteArray text =
        QByteArray::number(static_cast<qint64>(getpid())) + '\n' + QFile::encodeName(name) + '\n';
    if (ftruncate(lockFd, 0) != 0) return;
    // A lock file that cannot be written only leaves later starts unable to reach the pad.
    [[maybe_unused]] const ssize_t written = pwrite(lockFd, text.constData(), text.size(), 0);
}

void KSingleInstance::OnConnection() {
    const int listening = static_cast<int>(listener->socket());
    for (;;) {
        const int fd = accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // none left (or none to be had now: the next one wakes us again)
        }
        // Only this user's own later starts are heard; the folder keeps others out already.
        if (!PeerIsUser(fd)) {
            close(fd);
            continue;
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
