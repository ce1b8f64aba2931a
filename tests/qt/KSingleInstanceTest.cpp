// The hand-over between a pad that is open and a later start, and what the open pad does
// with callers that are not a later start.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <thread>

#include "pad/qt/KSingleInstance.h"

namespace {

using KRole = KSingleInstance::KRole;

// A later start, run on a thread of its own while the open pad's event loop runs here.
KRole LaterStart(const QString& folder, int waitMs = 5000) {
    std::atomic<bool> done = false;
    KRole role = KRole::Alone;
    std::thread start([&] {
        KSingleInstance later(folder, waitMs);
        role = later.Claim();
        done = true;
    });
    // The thread's own wait is bounded by waitMs; the pad answers from this event loop.
    while (!done)
        QTest::qWait(5);
    start.join();
    return role;
}

// A connected socket to the open pad, or -1.
int Connect(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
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

}  // namespace

class KSingleInstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir runtime;

private slots:
    void initTestCase() {
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }

    // A later start brings the open pad forward and ends; the socket is for the user alone;
    // once the pad has gone, the next start has the folder, socket file left behind or not.
    void LaterStartHandsOver() {
        QString socketPath;
        {
            KSingleInstance open(QStringLiteral("/home/a/.config/x"));
            QCOMPARE(open.Claim(), KRole::First);
            socketPath = open.ServerName();
            QVERIFY(socketPath.startsWith(runtime.path()));
            struct stat info {};
            QCOMPARE(lstat(QFile::encodeName(socketPath).constData(), &info), 0);
            QVERIFY(S_ISSOCK(info.st_mode));
            QCOMPARE(info.st_mode & 077, 0u);
            QSignalSpy raised(&open, &KSingleInstance::RaiseRequested);
            QCOMPARE(LaterStart(QStringLiteral("/home/a/.config/x")), KRole::Raised);
            QCOMPARE(raised.count(), 1);
            // Another folder is another pad.
            KSingleInstance other(QStringLiteral("/home/a/.config/y"));
            QCOMPARE(other.Claim(), KRole::First);
        }
        QVERIFY(!QFile::exists(socketPath));
        // A pad killed on the spot leaves its socket file: it must not stop the next start.
        const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, QFile::encodeName(socketPath).constData());
        QCOMPARE(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        close(stale);
        KSingleInstance next(QStringLiteral("/home/a/.config/x"));
        QCOMPARE(next.Claim(), KRole::First);
        QSignalSpy nextRaised(&next, &KSingleInstance::RaiseRequested);
        QCOMPARE(LaterStart(QStringLiteral("/home/a/.config/x")), KRole::Raised);
        QCOMPARE(nextRaised.count(), 1);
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
        KSingleInstance open(QStringLiteral("/home/b/.config/x"));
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
        QCOMPARE(LaterStart(QStringLiteral("/home/b/.config/x")), KRole::Raised);
        QCOMPARE(raised.count(), 1);
        close(caller);
        close(silent);
    }

    // A runtime folder too long for a socket's name: the pad opens alone.
    void NoSocketMeansAlone() {
        QTemporaryDir deep(runtime.path() + "/" + QString(100, 'd') + "XXXXXX");
        QVERIFY(deep.isValid());
        qputenv("XDG_RUNTIME_DIR", deep.path().toUtf8());
        KSingleInstance open(QStringLiteral("/home/c/.config/x"));
        QCOMPARE(open.Claim(), KRole::Alone);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
};

QTEST_GUILESS_MAIN(KSingleInstanceTest)
#include "KSingleInstanceTest.moc"
