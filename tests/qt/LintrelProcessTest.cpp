// The lintrel program as a process: SIGTERM, SIGINT and SIGHUP close the pad the way its close
// box does, so the text is saved and the settings file written at exit. Each run gets its own
// settings folders; the program runs on the offscreen platform.
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "pad/qt/KQuitSignals.h"

namespace {

// Whether process pid has a handler of its own for signal number sig (from /proc).
bool Catches(qint64 pid, int sig) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            const qulonglong mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return (mask >> (sig - 1)) & 1u;
        }
    }
    return false;
}

// The settings file of an earlier run: three stored lines of which the pad shows two, and
// no selection. A saving close adds the selection and drops the third line's key.
const char* const kEarlierRun =
    "Root {\r\n"
    "\tWindow {\r\n\t\tX = '10'\r\n\t\tY = '20'\r\n\t\tW = '300'\r\n\t\tH = '200'\r\n\t}\r\n"
    "\tText {\r\n\t\tLines = '2'\r\n\t\tLine_0 = '1+2'\r\n\t\tLine_1 = '\xc3\xa9'\r\n"
    "\t\tLine_2 = 'stale'\r\n\t}\r\n"
    "}\r\n";

}  // namespace

class LintrelProcessTest : public QObject {
    Q_OBJECT

private slots:
    void SignalClosesAndSaves_data() {
        QTest::addColumn<int>("sig");
        QTest::addColumn<bool>("earlierRun");
        QTest::addColumn<QByteArrayList>("expected");
        QTest::newRow("SIGTERM, first run")
            << int(SIGTERM) << false
            << QByteArrayList{"Root {\r\n", "\t\tW = '400'\r\n", "\t\tLines = '1'\r\n",
                              "\t\tLine_0 = ''\r\n", "\t\tEnd = '0'\r\n"};
        const QByteArrayList restored = {"\t\tW = '300'\r\n", "\t\tLines = '2'\r\n",
                                         "\t\tLine_0 = '1+2'\r\n", "\t\tLine_1 = '\xc3\xa9'\r\n",
                                         "\t\tStart = '"};
        QTest::newRow("SIGTERM") << int(SIGTERM) << true << restored;
        QTest::newRow("SIGINT") << int(SIGINT) << true << restored;
        QTest::newRow("SIGHUP") << int(SIGHUP) << true << restored;
    }

    void SignalClosesAndSaves() {
        QFETCH(int, sig);
        QFETCH(bool, earlierRun);
        QFETCH(QByteArrayList, expected);
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        const QString settings = folders.filePath("home/Quorvelmark/lintrel/Settings.cfg");
        if (earlierRun) {
            QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kEarlierRun);
        }

        QProcess pad;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", folders.path());
        env.insert("XDG_CONFIG_HOME", folders.filePath("home"));
        env.insert("XDG_CONFIG_DIRS", folders.filePath("common"));
        env.insert("XDG_RUNTIME_DIR", folders.path());
        pad.setProcessEnvironment(env);
        pad.setProcessChannelMode(QProcess::ForwardedChannels);
        pad.start(QStringLiteral(LINTREL_PROGRAM), {});
        QVERIFY(pad.waitForStarted());

        QElapsedTimer waited;
        waited.start();
        while (!Catches(pad.processId(), sig) && waited.elapsed() < 30000)
            QTest::qWait(10);
        QVERIFY2(Catches(pad.processId(), sig), "the pad installed no handler");
        QCOMPARE(kill(static_cast<pid_t>(pad.processId()), sig), 0);

        QVERIFY(pad.waitForFinished(30000));
        QCOMPARE(pad.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pad.exitCode(), 0);
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        for (const QByteArray& line : expected) {
            QVERIFY2(saved.contains(line), line.constData());
        }
        QVERIFY(!saved.contains("Line_2"));
        QVERIFY(saved.contains("\t\tEnd = '"));
    }

    // In this process: the handler only writes to the pipe; the notice arrives in the event
    // loop, and removing the handlers puts the previous ones back.
    void SignalBecomesQtSignal() {
        struct sigaction before = {};
        sigaction(SIGHUP, nullptr, &before);
        {
            KQuitSignals quit;
            QVERIFY(quit.Install());
            KQuitSignals second;
            QVERIFY(!second.Install());  // one at a time
            QSignalSpy spy(&quit, &KQuitSignals::QuitRequested);
            raise(SIGHUP);
            raise(SIGHUP);
            QVERIFY(spy.wait(5000));
            QCOMPARE(spy.count(), 1);  // several signals ask for one close
            QCOMPARE(spy.at(0).at(0).toInt(), int(SIGHUP));
        }
        struct sigaction after = {};
        sigaction(SIGHUP, nullptr, &after);
        QVERIFY(after.sa_handler == before.sa_handler);
    }
};

QTEST_GUILESS_MAIN(LintrelProcessTest)
#include "LintrelProcessTest.moc"
