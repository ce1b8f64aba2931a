#include "pad/qt/process/KSingleInstance.h"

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
#include <iterator>

#include "support/Paths.h"

namespace {

constexpr char kRaise[] = "raise\n";
constexpr char kOpen[] = "open ";   // a path follows, then a line end
constexpr char kOpened[] = "done";  // ends the open lines
constexpr char kDone[] = "ok\n";
constexpr int kStepMs = 100;              // between two attempts to reach the open pad
constexpr int kLongestRequest = 1 << 16;  // a caller that sends more without its end is dropped
constexpr int kLongestLockText = 4096;

// What a caller's bytes so far ask for: more to come, nothing (they can become no request), to
// raise the pad, or to open the files of the "open" lines.
enum class KVerdict { More, Drop, Raise, Open };

constexpr qsizetype kLongestLine = 4200;  // "open " and a path of PATH_MAX bytes

// Whether a line not yet ended can still become one of the lines allowed.
bool MayBecome(const QByteArray& rest, std::initializer_list<const char*> lines) {
    if (rest.size() > kLongestLine || rest.contains('\0')) return false;
    for (const char* line : lines) {
        const QByteArray whole(line);
        if (whole.startsWith(rest) || (whole.endsWith('/') && rest.startsWith(whole))) return true;
    }
    return false;
}

KVerdict Judge(const QByteArray& sent, QStringList* paths) {
    if (sent.size() > kLongestRequest) return KVerdict::Drop;
    QList<QByteArray> lines = sent.split('\n');
    const QByteArray rest = lines.takeLast();  // after the last line end
    const QByteArray openPrefix = QByteArray(kOpen) + '/';
    if (lines.isEmpty())
        return MayBecome(rest, {"raise", openPrefix.constData()}) ? KVerdict::More : KVerdict::Drop;
    if (lines.first() + '\n' == kRaise) return KVerdict::Raise;
    for (const QByteArray& line : lines) {
        if (line == kOpened && !paths->isEmpty()) return KVerdict::Open;
        if (!line.startsWith(openPrefix) || line.contains('\0') || line.size() > kLongestLine)
            return KVerdict::Drop;
        paths->append(QFile::decodeName(line.mid(sizeof kOpen - 1)));
    }
    return MayBecome(rest, {kOpened, openPrefix.constData()}) ? KVerdict::More : KVerdict::Drop;
}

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

// The folder at path, made for this user alone when missing; true when it is such a folder.
// Anything else at that name (a link, a folder of another owner or open to others) is left as
// it is and never used.
bool MakePrivateFolder(const QByteArray& path) {
    if (mkdir(path.constData(), 0700) == 0) {
        // The umask may have taken some of the owner's own rights. Whatever another user might
        // put in its place meanwhile fails the check below.
        if (chmod(path.constData(), 0700) != 0) return false;
    } else if (errno != EEXIST) {
        return false;
    }
    return IsPrivateFolder(path);
}

// The user's private folder for sockets of nameLength bytes and lock files: $XDG_RUNTIME_DIR when
// it is one, else lintrel-<uid> in $TMPDIR (or /tmp), else lintrel in $XDG_CACHE_HOME (or
// ~/.cache); the last two are made when missing. A candidate whose name is taken, or too long
// for the socket, is passed over; empty when none is left. Always the same folder for the same
// environment: no name of chance is ever made.
QByteArray PrivateFolder(qsizetype nameLength) {
    auto fits = [nameLength](const QByteArray& folder) {
        return static_cast<size_t>(folder.size() + 1 + nameLength) < sizeof sockaddr_un::sun_path;
    };
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && fits(runtime) && IsPrivateFolder(runtime)) return runtime;
    QByteArray temp = qgetenv("TMPDIR");
    if (!temp.startsWith('/')) temp = "/tmp";
    const QByteArray own = temp + "/lintrel-" + QByteArray::number(geteuid());
    if (fits(own) && MakePrivateFolder(own)) return own;
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/')) return QByteArray();
        cache = home + "/.cache";
    }
    const QByteArray fallback = cache + "/lintrel";
    if (fits(fallback) && MakeDirectories(cache.constData()) && MakePrivateFolder(fallback))
        return fallback;
    return QByteArray();
}

// The name of the pad's socket, and of its lock file in the private folder: the same for every
// start on the file at realPath.
QByteArray PadName(const QString& realPath) {
    return "lintrel-" +
           QCryptographicHash::hash(QFile::encodeName(realPath), QCryptographicHash::Sha1)
               .toHex()
               .left(16);
}

// Opens the lock file as this user's own regular file, for writing where it can be written.
// One of another owner, or anything that is not a regular file, is never used: it is taken
// away and a file of this user's made in its place. -1 when none can be had (a folder this
// user cannot write, with no lock file of the user's in it).
int OpenOwnLockFile(const QByteArray& path, bool* writable) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        *writable = true;
        int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && (errno == EROFS || errno == EACCES)) {
            // A lock file already there locks as well when it cannot be written.
            *writable = false;
            fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        }
        struct stat st;
        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            return fd;
        if (fd >= 0) close(fd);
        if (unlink(path.constData()) != 0) return -1;
    }
    return -1;
}

// What the lock file says of the pad that holds it: its process and its socket's path.
struct KHolder {
    qint64 pid = 0;
    QByteArray socket;
};

// What the lock file at path says, when it is a regular file of this user's.
KHolder ReadHolder(const QString& path) {
    KHolder holder;
    if (path.isEmpty()) return holder;
    KFdCloser fd{open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    struct stat st;
    if (fd.fd < 0 || fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
        return holder;
    char text[kLongestLockText];
    const ssize_t n = pread(fd.fd, text, sizeof text, 0);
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
bool Ask(const QByteArray& path, const QByteArray& request, int waitMs) {
    sockaddr_un address;
    if (!IsOwnSocket(path) || !SocketAddress(path, address)) return false;
    KFdCloser socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0) return false;
    // A local stream connection is made or refused at once (a full queue refuses too).
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    if (!PeerIsUser(socket.fd)) return false;
    const auto length = static_cast<ssize_t>(request.size());
    if (send(socket.fd, request.constData(), static_cast<size_t>(length), MSG_NOSIGNAL) != length)
        return false;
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

KSingleInstance::KSingleInstance(const QString& path, int waitMs, bool lockBeside)
    : realPath(QFile::decodeName(RealFilePath(QFile::encodeName(path).constData()).c_str())),
      waitMs(waitMs),
      request(kRaise) {
    const QByteArray padName = PadName(realPath);
    privateFolder = PrivateFolder(padName.size());
    if (!realPath.isEmpty() && lockBeside) {
        MakeDirectories(QFile::encodeName(QFileInfo(realPath).path()).constData());
        locks[0].path = realPath + QStringLiteral(".lock");
    }
    if (!privateFolder.isEmpty())
        locks[1].path = QFile::decodeName(privateFolder + '/' + padName + ".lock");
}

KSingleInstance::~KSingleInstance() {
    if (listener) {
        listener.reset();
        // Still under the lock: the socket is this pad's own.
        unlink(QFile::encodeName(name).constData());
    }
    ReleaseLocks();  // a lock goes with its descriptor
}

void KSingleInstance::HoldLockUntilExit() {
    // Never closed: the system drops the locks when the process has ended, after every exit
    // handler has run.
    for (KLock& lock : locks)
        lock.fd = -1;
}

void KSingleInstance::ReleaseLocks() {
    for (KLock& lock : locks) {
        if (lock.fd >= 0) close(lock.fd);
        lock.fd = -1;
    }
}

bool KSingleInstance::TakeLocks(int* blocked) {
    *blocked = -1;
    bool any = false;
    for (int i = 0; i < static_cast<int>(std::size(locks)); ++i) {
        KLock& lock = locks[i];
        if (lock.path.isEmpty()) continue;
        const int fd = OpenOwnLockFile(QFile::encodeName(lock.path), &lock.writable);
        if (fd < 0) continue;  // out of reach: the other lock stands for it
        int taken;
        do
            taken = flock(fd, LOCK_EX | LOCK_NB);
        while (taken != 0 && errno == EINTR);
        if (taken == 0) {
            lock.fd = fd;
            any = true;
            continue;
        }
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        if (held) {
            *blocked = i;
            ReleaseLocks();
            return false;
        }
    }
    return any;
}

bool KSingleInstance::AskHolder(int blocked, int ms) {
    // The pad names itself in every lock file it could write; the one that blocked comes first.
    holderPid = 0;
    const int count = static_cast<int>(std::size(locks));
    for (int k = 0; k < count; ++k) {
        const KHolder holder = ReadHolder(locks[(blocked + k) % count].path);
        if (holderPid == 0) holderPid = holder.pid;
        if (!holder.socket.isEmpty() && Ask(holder.socket, request, ms)) return true;
    }
    return false;
}

void KSingleInstance::AskToOpen(const QStringList& paths) {
    request.clear();
    for (const QString& path : paths)
        request += kOpen + QFile::encodeName(path) + '\n';
    request += QByteArray(kOpened) + '\n';
}

KSingleInstance::KRole KSingleInstance::Claim() {
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        int blocked = -1;
        if (TakeLocks(&blocked)) {
            if (Listen()) Announce();
            return KRole::First;
        }
        if (blocked < 0) return KRole::Alone;
        // Another pad holds the file. It names its socket once it listens, and answers once its
        // window runs; a pad that is ending still holds the lock a moment after its socket went.
        if (AskHolder(blocked, std::max<int>(static_cast<int>(deadline.remainingTime()), 0)))
            return KRole::Raised;
        if (deadline.hasExpired()) break;
        QThread::msleep(kStepMs);
    }
    return KRole::Held;
}

bool KSingleInstance::Listen() {
    if (privateFolder.isEmpty()) return false;
    const QByteArray path = privateFolder + '/' + PadName(realPath);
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
    for (const KLock& lock : locks) {
        if (lock.fd < 0 || !lock.writable || ftruncate(lock.fd, 0) != 0) continue;
        // A lock file that cannot be written only leaves later starts to find the pad through
        // the other one.
        [[maybe_unused]] const ssize_t written =
            pwrite(lock.fd, text.constData(), static_cast<size_t>(text.size()), 0);
    }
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
            char bytes[kLongestLine];
            const ssize_t n = recv(fd, bytes, sizeof bytes, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
            if (n > 0) caller->request.append(bytes, n);
            QStringList paths;
            const KVerdict verdict = Judge(caller->request, &paths);
            if (verdict == KVerdict::More && n > 0) return;
            const bool valid = verdict == KVerdict::Raise || verdict == KVerdict::Open;
            const bool raise = verdict == KVerdict::Raise;
            if (valid) {
                if (raise) {
                    emit RaiseRequested();
                } else {
                    emit OpenRequested(paths);
                }
                send(fd, kDone, sizeof kDone - 1, MSG_NOSIGNAL);
            }
            caller->setEnabled(false);
            caller->deleteLater();  // closes the connection
        });
    }
}
