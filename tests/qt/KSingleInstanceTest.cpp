// The hand-over between a pad that is open and a later start: one pad per settings file however
// the file is reached, a pad that does not answer, and what the open pad and a later start do
// with files, sockets and callers that are not their own user's.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <thread>

#include "pad/qt/process/KSingleInstance.h"

namespace {

using KRole = KSingleInstance::KRole;

constexpr uid_t kOtherUser = 54321;  // a user id of nobody here; taken on only as root

// A later start, run on a thread of its own while the open pad's event loop runs here.
KRole LaterStart(const QString& file, int waitMs = 5000, qint64* holder = nullptr,
                 const QStringList& open = {}) {
    std::atomic<bool> done = false;
    KRole role = KRole::Alone;
    std::thread start([&] {
        KSingleInstance later(file, waitMs);
        if (!open.isEmpty()) later.AskToOpen(open);
        role = later.Claim();
        if (holder) *holder = later.HolderPid();
        done = true;
    });
    // The thread's own wait is bounded by waitMs; the pad answers from this event loop.
    while (!done)
        QTest::qWait(5);
    start.join();
    return role;
}

sockaddr_un Address(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    return address;
}

// A connected socket to the open pad, or -1.
int Connect(const QString& path) {
    const sockaddr_un address = Address(path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A socket listening at path, or -1.
int ListenAt(const QString& path) {
    const sockaddr_un address = Address(path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// True when the pad has closed the connection (after the event loop ran a while).
bool ClosedByPad(int fd) {
    return QTest::qWaitFor([fd] {
        char byte;
        return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    });
}

// Runs body in a child process as another user while this process's event loop runs; true
// when it exited with status 0 within a few seconds.
template <typename Body>
bool AsOtherUser(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        _exit(setgid(kOtherUser) == 0 && setuid(kOtherUser) == 0 && body() ? 0 : 1);
    }
    int status = 0;
    const bool ended = QTest::qWaitFor([&] { return waitpid(child, &status, WNOHANG) == child; });
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

uid_t OwnerOf(const QString& path) {
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st.st_uid;
}

}  // namespace

class KSingleInstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir folders;
    QString runtime;
    QString temp;  // the test's own $TMPDIR
    QString home;  // the test's own $HOME
    int tests = 0;

    QString Settings(const QString& user) const {
        return folders.filePath(
            QStringLiteral("%1/.config/Quorvelmark/lintrel/Settings.cfg").arg(user));
    }
    QString Settings(const char* user) const { return Settings(QString::fromLatin1(user)); }

private slots:
    void init() {
        QVERIFY(folders.isValid());
        runtime = folders.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        temp = folders.filePath(QStringLiteral("tmp%1").arg(++tests));
        QDir().mkpath(temp);
        qputenv("TMPDIR", temp.toUtf8());
        // The last private folder lies in the home's cache; never the real one.
        home = folders.filePath(QStringLiteral("home%1").arg(tests));
        qputenv("HOME", home.toUtf8());
        qunsetenv("XDG_CACHE_HOME");
    }

    // A later start brings the open pad forward and ends; the lock lies beside the settings file
    // and the socket in the private runtime folder, for the user alone; once the pad has gone,
    // the next start has the file, socket file left behind or not.
    // A later start with files hands them over: the pad that is open opens them, and does not
    // come forward for itself.
    void LaterStartHandsOverItsFiles() {
        KSingleInstance open(Settings("files"));
        QCOMPARE(open.Claim(), KRole::First);
        QSignalSpy raised(&open, &KSingleInstance::RaiseRequested);
        QSignalSpy opened(&open, &KSingleInstance::OpenRequested);
        const QStringList files{"/home/ada/budget.lintrel", "/tmp/a b\u00e9.lintrel"};
        QCOMPARE(LaterStart(Settings("files"), 5000, nullptr, files), KRole::Raised);
        QCOMPARE(raised.count(), 0);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toStringList(), files);
        // A list that does not end, or names a relative path, opens nothing.
        for (const QByteArray& request : {QByteArray("open /a.lintrel\nopen /b.lintrel\n"),
                                          QByteArray("open a.lintrel\ndone\n"),
                                          QByteArray("open /a\nraise\n"), QByteArray("done\n")}) {
            const int caller = Connect(open.ServerName());
            QVERIFY(caller >= 0);
            QCOMPARE(send(caller, request.constData(), static_cast<size_t>(request.size()), 0),
                     static_cast<ssize_t>(request.size()));
            if (request.endsWith("lintrel\n")) shutdown(caller, SHUT_WR);  // no more to come
            QVERIFY2(ClosedByPad(caller), request.constData());
            close(caller);
        }
        QCOMPARE(opened.count(), 1);
        QCOMPARE(raised.count(), 0);
    }

    void LaterStartHandsOver() {
        QString socketPath;
        {
            KSingleInstance open(Settings("a"));
            QCOMPARE(open.Claim(), KRole::First);
            QCOMPARE(QFileInfo(open.LockPath()).fileName(), QStringLiteral("Settings.cfg.lock"));
            socketPath = open.ServerName();
            QVERIFY(socketPath.startsWith(runtime + "/"));
            struct stat info {};
            QCOMPARE(lstat(QFile::encodeName(socketPath).constData(), &info), 0);
            QVERIFY(S_ISSOCK(info.st_mode));
            QCOMPARE(info.st_mode & 077, 0u);
            QSignalSpy raised(&open, &KSingleInstance::RaiseRequested);
            QCOMPARE(LaterStart(Settings("a")), KRole::Raised);
            QCOMPARE(raised.count(), 1);
            // Another settings file is another pad.
            KSingleInstance other(Settings("b"));
            QCOMPARE(other.Claim(), KRole::First);
        }
        QVERIFY(!QFile::exists(socketPath));
        // A pad killed on the spot leaves its socket file: it must not stop the next start.
        const int stale = ListenAt(socketPath);
        QVERIFY(stale >= 0);
        close(stale);
        KSingleInstance next(Settings("a"));
        QCOMPARE(next.Claim(), KRole::First);
        QSignalSpy nextRaised(&next, &KSingleInstance::RaiseRequested);
        QCOMPARE(LaterStart(Settings("a")), KRole::Raised);
        QCOMPARE(nextRaised.count(), 1);
    }

    // However a later start reaches the settings file (another runtime folder, none at all, a
    // symlinked folder, a link on the file itself from another folder), and where the lock beside
    // the file cannot be had (a folder the pad cannot write), it finds the one pad that is open on
    // it.
    void OnePadPerFile_data() {
        QTest::addColumn<QByteArray>("laterRuntime");
        QTest::addColumn<QString>("reach");  // "", "folder link", "file link"
        QTest::addColumn<bool>("besideOutOfReach");
        QTest::newRow("another runtime folder") << QByteArray("other") << QString() << false;
        QTest::newRow("no runtime folder") << QByteArray() << QString() << false;
        QTest::newRow("folder reached through a link")
            << QByteArray("runtime") << QStringLiteral("folder link") << false;
        QTest::newRow("file reached through a link")
            << QByteArray("runtime") << QStringLiteral("file link") << false;
        QTest::newRow("file through a link, another runtime folder")
            << QByteArray("other") << QStringLiteral("file link") << false;
        QTest::newRow("no lock beside the file") << QByteArray("runtime") << QString() << true;
        QTest::newRow("no lock beside the file, file through a link")
            << QByteArray("runtime") << QStringLiteral("file link") << true;
    }
    void OnePadPerFile() {
        QFETCH(QByteArray, laterRuntime);
        QFETCH(QString, reach);
        QFETCH(bool, besideOutOfReach);
        // A folder at the lock's name: no lock file can be made there, as in a folder the pad may
        // not write (which does not bind root).
        const QString c = QStringLiteral("c%1").arg(tests);  // a file of the row's own
        if (besideOutOfReach) QVERIFY(QDir().mkpath(Settings(c) + ".lock"));
        KSingleInstance open(Settings(c));
        QCOMPARE(open.Claim(), KRole::First);
        QCOMPARE(open.HoldsLockBeside(), !besideOutOfReach);
        QSignalSpy raised(&open, &KSingleInstance::RaiseRequested);
        QString later = Settings(c);
        if (reach == QLatin1String("folder link")) {
            const QString link = folders.filePath(QStringLiteral("link-to-") + c);
            QVERIFY(QFile::link(QFileInfo(Settings(c)).path(), link));
            later = link + QStringLiteral("/Settings.cfg");
        } else if (reach == QLatin1String("file link")) {
            // Another settings folder whose file is a link to the pad's file (not made yet).
            later = Settings(c + "-2");
            QVERIFY(QDir().mkpath(QFileInfo(later).path()));
            QVERIFY(QFile::link(Settings(c), later));
        }
        if (laterRuntime.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            const QString other = folders.filePath(QString::fromLatin1(laterRuntime));
            QDir().mkpath(other);
            QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", other.toUtf8());
        }
        QCOMPARE(LaterStart(later), KRole::Raised);
        QCOMPARE(raised.count(), 1);
    }

    // A pad that holds the file but does not answer (stopped, busy) is not joined by a second
    // one: the later start gives up, naming the process that holds it.
    void PadThatDoesNotAnswer() {
        KSingleInstance open(Settings("d"));
        QCOMPARE(open.Claim(), KRole::First);
        // No event loop runs here while the later start waits.
        KSingleInstance later(Settings("d"), 300);
        QCOMPARE(later.Claim(), KRole::Held);
        QCOMPARE(later.HolderPid(), static_cast<qint64>(getpid()));
    }

    // Callers that do not send "raise" are dropped without bringing the pad forward, and a
    // caller that sends nothing does not keep a later start from reaching the pad.
    void OtherCallersAreDropped_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("another line") << QByteArray("quit\n");
        QTest::newRow("raise with more after it") << QByteArray("raise now\n");
        QTest::newRow("long, no line end") << QByteArray(200, 'r');
        QTest::newRow("a null byte") << QByteArray("rai\0se\n", 7);
    }
    void OtherCallersAreDropped() {
        QFETCH(QByteArray, request);
        KSingleInstance open(Settings("e"));
        QCOMPARE(open.Claim(), KRole::First);
        QSignalSpy raised(&open, &KSingleInstance::RaiseRequested);
        const int silent = Connect(open.ServerName());
        QVERIFY(silent >= 0);
        const int caller = Connect(open.ServerName());
        QVERIFY(caller >= 0);
        QCOMPARE(send(caller, request.constData(), static_cast<size_t>(request.size()), 0),
                 static_cast<ssize_t>(request.size()));
        QVERIFY(ClosedByPad(caller));
        QCOMPARE(raised.count(), 0);
        QCOMPARE(LaterStart(Settings("e")), KRole::Raised);
        QCOMPARE(raised.count(), 1);
        close(caller);
        close(silent);
    }

    // A runtime folder too long for a socket's name, or none: the socket goes to a folder of the
    // user's own in the temporary folder, made for the user alone.
    void SocketWithoutRuntimeFolder_data() {
        QTest::addColumn<bool>("tooLong");
        QTest::newRow("runtime folder too long") << true;
        QTest::newRow("no runtime folder") << false;
    }
    void SocketWithoutRuntimeFolder() {
        QFETCH(bool, tooLong);
        if (tooLong) {
            const QString deep = runtime + "/" + QString(100, 'd');
            QVERIFY(QDir().mkpath(deep));
            QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", deep.toUtf8());
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        KSingleInstance open(Settings("f"));
        QCOMPARE(open.Claim(), KRole::First);
        const QString own = temp + QStringLiteral("/lintrel-%1").arg(geteuid());
        QCOMPARE(QFileInfo(open.ServerName()).path(), own);
        QCOMPARE(ModeOf(own), mode_t{0700});
        QCOMPARE(LaterStart(Settings("f")), KRole::Raised);
    }

    // The private folder's name in the temporary folder taken by someone else (a link, a folder
    // others may enter, another user's folder): it is never used, and no other name is made
    // there; the socket and lock go to the one fallback in the user's cache, made for the user
    // alone, and every start finds them there.
    void TakenNameIsNeverUsed_data() {
        QTest::addColumn<QString>("taken");
        QTest::newRow("a link") << QStringLiteral("link");
        QTest::newRow("a folder open to others") << QStringLiteral("open");
        QTest::newRow("another user's folder") << QStringLiteral("theirs");
    }
    void TakenNameIsNeverUsed() {
        QFETCH(QString, taken);
        if (taken == QLatin1String("theirs") && geteuid() != 0)
            QSKIP("needs root to make another user's folder");
        qunsetenv("XDG_RUNTIME_DIR");
        const QString own = temp + QStringLiteral("/lintrel-%1").arg(geteuid());
        const QString elsewhere = temp + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        if (taken == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, own));
        } else {
            QVERIFY(QDir().mkpath(own));
            QCOMPARE(chmod(QFile::encodeName(own).constData(), taken == "open" ? 0777 : 0700), 0);
            if (taken == QLatin1String("theirs"))
                QCOMPARE(chown(QFile::encodeName(own).constData(), kOtherUser, kOtherUser), 0);
        }
        const QStringList before = QDir(temp).entryList(QDir::AllEntries | QDir::System |
                                                        QDir::Hidden | QDir::NoDotAndDotDot);
        const QString fallback = home + QStringLiteral("/.cache/lintrel");
        for (int start = 0; start < 3; ++start) {
            KSingleInstance open(Settings("g"));
            QCOMPARE(open.Claim(), KRole::First);
            QCOMPARE(QFileInfo(open.ServerName()).path(), fallback);
            QCOMPARE(QFileInfo(open.PrivateLockPath()).path(), fallback);
            QCOMPARE(LaterStart(Settings("g")), KRole::Raised);
        }
        QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                      QDir::NoDotAndDotDot),
                 before);
        QVERIFY(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot));
        QCOMPARE(ModeOf(fallback), mode_t{0700});
        QCOMPARE(ModeOf(home + QStringLiteral("/.cache")), mode_t{0700});
        // One lock file for the one settings file; the sockets went with their pads.
        QCOMPARE(
            QDir(fallback)
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                .size(),
            1);
    }

    // A link planted at the socket's path is never followed: the later start does not send its
    // request there, and does not open a second pad either.
    void LinkAtSocketPathIsNotFollowed() {
        KSingleInstance open(Settings("h"));
        QCOMPARE(open.Claim(), KRole::First);
        const QString decoyPath = folders.filePath(QStringLiteral("decoy"));
        const int decoy = ListenAt(decoyPath);
        QVERIFY(decoy >= 0);
        QVERIFY(QFile::remove(open.ServerName()));
        QVERIFY(QFile::link(decoyPath, open.ServerName()));
        QCOMPARE(LaterStart(Settings("h"), 300), KRole::Held);
        QCOMPARE(fcntl(decoy, F_SETFL, O_NONBLOCK), 0);
        QCOMPARE(accept(decoy, nullptr, nullptr), -1);  // nobody came
        close(decoy);
    }

    // Files and callers of another user (made as root, so run only as root): a lock file of
    // theirs is replaced by one of this user's; their caller does not raise the pad, and their
    // "ok" is not believed.
    void AnotherUsersFilesAndCallers() {
        if (geteuid() != 0) QSKIP("needs root to act as another user");
        const QString lock = QFileInfo(Settings("i")).path() + "/Settings.cfg.lock";
        QVERIFY(QDir().mkpath(QFileInfo(lock).path()));
        QFile planted(lock);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        QCOMPARE(chown(QFile::encodeName(lock).constData(), kOtherUser, kOtherUser), 0);
        QCOMPARE(chmod(QFile::encodeName(lock).constData(), 0666), 0);

        KSingleInstance open(Settings("i"));
        QCOMPARE(open.Claim(), KRole::First);
        QCOMPARE(OwnerOf(lock), geteuid());
        QSignalSpy raised(&open, &KSingleInstance::RaiseRequested);

        // Their caller, let through a folder and socket opened up for the test.
        const QByteArray socketPath = QFile::encodeName(open.ServerName());
        QCOMPARE(chmod(QFile::encodeName(folders.path()).constData(), 0711), 0);
        QCOMPARE(chmod(QFile::encodeName(runtime).constData(), 0711), 0);
        QCOMPARE(chmod(socketPath.constData(), 0777), 0);
        QVERIFY(AsOtherUser([&] {
            const int fd = Connect(QFile::decodeName(socketPath));
            if (fd < 0) return false;  // the test could not reach the pad at all
            send(fd, "raise\n", 6, MSG_NOSIGNAL);
            // The pad hangs up without an answer.
            char byte;
            return recv(fd, &byte, 1, 0) <= 0;
        }));
        // The pad hangs up only once it has dealt with the request: a raise would have come.
        QCOMPARE(raised.count(), 0);
        QCOMPARE(chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        QCOMPARE(chmod(QFile::encodeName(folders.path()).constData(), 0700), 0);
    }

    void TheirAnswerIsNotBelieved() {
        if (geteuid() != 0) QSKIP("needs root to act as another user");
        KSingleInstance open(Settings("j"));
        QCOMPARE(open.Claim(), KRole::First);
        // The pad's socket file replaced by one of this user's name but listened on by another
        // user, who answers "ok" to anything.
        const QString path = open.ServerName();
        QVERIFY(QFile::remove(path));
        const sockaddr_un address = Address(path);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QCOMPARE(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        int ready[2];
        QCOMPARE(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            alarm(10);  // whatever becomes of the test
            if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0 || listen(fd, 4) != 0) _exit(1);
            if (write(ready[1], "l", 1) != 1) _exit(1);
            for (;;) {
                const int caller = accept(fd, nullptr, nullptr);
                if (caller >= 0) send(caller, "ok\n", 3, MSG_NOSIGNAL);
            }
        }
        close(ready[1]);
        // The later start comes once their socket listens, so that it is their answer that is
        // not believed rather than a refused connection.
        char listening = 0;
        const bool listens = read(ready[0], &listening, 1) == 1;
        close(ready[0]);
        const KRole role = listens ? LaterStart(Settings("j"), 300) : KRole::First;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(fd);
        QVERIFY2(listens, "their socket did not listen");
        QCOMPARE(role, KRole::Held);
    }
};

QTEST_GUILESS_MAIN(KSingleInstanceTest)
#include "KSingleInstanceTest.moc"
