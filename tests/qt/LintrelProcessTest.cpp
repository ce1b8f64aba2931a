// The lintrel program as a process: SIGTERM, SIGINT and SIGHUP close the pad the way its close
// box does, so the text is saved and the settings file written at exit. Each run gets its own
// settings folders; the program runs on the offscreen platform.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "pad/qt/process/KQuitSignals.h"

namespace {

// Whether signal number sig is in the mask of process pid named by field ("SigCgt:", the
// signals it has handlers for; "SigIgn:", those it ignores), from /proc.
bool InMask(qint64 pid, int sig, const char* field = "SigCgt:") {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            const qulonglong mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return (mask >> (sig - 1)) & 1u;
        }
    }
    return false;
}

bool Catches(qint64 pid, int sig) {
    return InMask(pid, sig);
}

// Waits until the pad in process pad has put its handlers in place (it is then running).
// Started first: before its exec the child shows the handlers of this test process.
bool WaitUntilRunning(QProcess& pad) {
    if (!pad.waitForStarted(30000)) return false;
    QElapsedTimer waited;
    waited.start();
    while (!Catches(pad.processId(), SIGTERM) && waited.elapsed() < 30000)
        QTest::qWait(10);
    return Catches(pad.processId(), SIGTERM);
}

// The environment of a run of the pad whose settings live in folders.
QProcessEnvironment PadEnvironment(const QTemporaryDir& folders) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", folders.path());
    env.insert("XDG_CONFIG_HOME", folders.filePath("home"));
    env.insert("XDG_CONFIG_DIRS", folders.filePath("common"));
    env.insert("XDG_RUNTIME_DIR", folders.path());
    return env;
}

void Start(QProcess& pad, const QTemporaryDir& folders, const QStringList& arguments = {}) {
    pad.setProcessEnvironment(PadEnvironment(folders));
    pad.setProcessChannelMode(QProcess::ForwardedChannels);
    pad.start(QStringLiteral(LINTREL_PROGRAM), arguments);
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file's content with its inode and time stamp.
QString Identity(const QString& path) {
    struct stat st = {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) return QString();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QStringLiteral("%1 %2.%3 %4")
        .arg(st.st_ino)
        .arg(st.st_mtim.tv_sec)
        .arg(st.st_mtim.tv_nsec)
        .arg(QString::fromLatin1(file.readAll().toHex()));
}

// Run as root, the pad runs as nobody, whom file permissions bind; run as anyone else, as that
// user. BecomePadUser is the child's part; AsPadUser hands the test's folder over first.
constexpr uid_t kPadUser = 65534;

void BecomePadUser() {
    if (geteuid() == 0 && (setgid(kPadUser) != 0 || setuid(kPadUser) != 0)) _exit(2);
}

bool AsPadUser(const QString& folder) {
    if (geteuid() != 0) return true;
    const QByteArray top = QFile::encodeName(folder);
    if (lchown(top.constData(), kPadUser, kPadUser) != 0) return false;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (lchown(QFile::encodeName(it.next()).constData(), kPadUser, kPadUser) != 0) return false;
    return true;
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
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
        Start(pad, folders);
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

    // A second start while a pad is open brings that pad forward and ends with status 0; a
    // socket left by a pad that died does not stop the next start.
    void SecondStartHandsOver() {
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        QProcess first;
        Start(first, folders);
        QVERIFY(WaitUntilRunning(first));
        QProcess second;
        Start(second, folders);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(kill(static_cast<pid_t>(first.processId()), 0),
                 0);  // the first pad is still there

        QCOMPARE(kill(static_cast<pid_t>(first.processId()), SIGKILL), 0);
        QVERIFY(first.waitForFinished(30000));
        QProcess after;
        Start(after, folders);
        QVERIFY(WaitUntilRunning(after));
        QCOMPARE(kill(static_cast<pid_t>(after.processId()), SIGTERM), 0);
        QVERIFY(after.waitForFinished(30000));
        QCOMPARE(after.exitStatus(), QProcess::NormalExit);
        QCOMPARE(after.exitCode(), 0);
    }

    // A start with pad files while Lintrel runs hands them over: the running program opens
    // them (it names them among the pads opened lately when it ends), and the start ends.
    void FilesAreHandedToTheRunningPad() {
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        const QString a = folders.filePath("pads/a.lintrel"),
                      b = folders.filePath("pads/b.lintrel");
        QVERIFY(WriteFile(a, "1+1\n2\n"));
        QVERIFY(WriteFile(b, "2+2\n4\n"));
        QVERIFY(QFile::link(a, folders.filePath("link.lintrel")));
        QProcess first;
        Start(first, folders, {a});
        QVERIFY(WaitUntilRunning(first));
        QProcess second;
        second.setWorkingDirectory(folders.path());
        Start(second, folders, {"link.lintrel", "pads/../pads/b.lintrel"});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(kill(static_cast<pid_t>(first.processId()), 0), 0);
        QCOMPARE(kill(static_cast<pid_t>(first.processId()), SIGTERM), 0);
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        QFile settings(folders.filePath("home/Quorvelmark/lintrel/Settings.cfg"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray text = settings.readAll();
        QVERIFY(text.contains("Recent_0 = '" + QFileInfo(b).canonicalFilePath().toUtf8() + "'"));
        QVERIFY(text.contains("Recent_1 = '" + QFileInfo(a).canonicalFilePath().toUtf8() + "'"));
        QVERIFY(!text.contains("Recent_2"));
        QCOMPARE(QFile(a).size(), 6);  // opened, not changed
    }

    // A file that is no pad opens no window: the program says why and ends with status 1.
    void WhatIsNoPadEndsTheStart() {
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        const QString png = folders.filePath("picture.lintrel");
        const QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QVERIFY(WriteFile(png, bytes));
        QProcess pad;
        pad.setProcessEnvironment(PadEnvironment(folders));
        pad.start(QStringLiteral(LINTREL_PROGRAM), {png});
        QVERIFY(pad.waitForFinished(30000));
        QCOMPARE(pad.exitCode(), 1);
        QVERIFY(pad.readAllStandardError().contains(
            "picture.lintrel is not a pad: it is not UTF-8 text."));
        QFile file(png);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    // However a second start reaches the settings (another runtime folder, none, the settings
    // folder through a link, a settings file of another folder that links to the pad's), it
    // finds the pad that is open on them: one pad per file.
    void SecondStartFindsThePadWhateverItsFolders_data() {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("reach");  // "", "folder link", "file link"
        QTest::newRow("another runtime folder") << QStringLiteral("other-runtime") << QString();
        QTest::newRow("no runtime folder") << QString() << QString();
        QTest::newRow("settings folder through a link")
            << QStringLiteral(".") << QStringLiteral("folder link");
        QTest::newRow("settings file through a link, another runtime folder")
            << QStringLiteral("other-runtime") << QStringLiteral("file link");
    }
    void SecondStartFindsThePadWhateverItsFolders() {
        QFETCH(QString, runtime);
        QFETCH(QString, reach);
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        QProcess first;
        Start(first, folders);
        QVERIFY(WaitUntilRunning(first));

        QProcessEnvironment env = PadEnvironment(folders);
        if (runtime.isEmpty()) {
            env.remove("XDG_RUNTIME_DIR");
            env.insert("TMPDIR", folders.path());
        } else {
            const QString folder = folders.filePath(runtime);
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            env.insert("XDG_RUNTIME_DIR", folder);
        }
        if (reach == QLatin1String("folder link")) {
            QVERIFY(QFile::link(folders.filePath("home"), folders.filePath("linked-home")));
            env.insert("XDG_CONFIG_HOME", folders.filePath("linked-home"));
        } else if (reach == QLatin1String("file link")) {
            const QString other = folders.filePath("other-home/Quorvelmark/lintrel");
            QVERIFY(QDir().mkpath(other));
            QVERIFY(QFile::link(folders.filePath("home/Quorvelmark/lintrel/Settings.cfg"),
                                other + "/Settings.cfg"));
            env.insert("XDG_CONFIG_HOME", folders.filePath("other-home"));
        }
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(LINTREL_PROGRAM), {});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(kill(static_cast<pid_t>(first.processId()), 0), 0);  // still the one pad
        QCOMPARE(kill(static_cast<pid_t>(first.processId()), SIGTERM), 0);
        QVERIFY(first.waitForFinished(30000));
    }

    // A settings folder the pad may not write (no lock file beside the settings file can be made
    // there) still gets one pad: the second start hands over to the first. Run as a user whom
    // file permissions bind.
    void ReadOnlySettingsFolderHasOnePad() {
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        const QString settings = folders.filePath("home/Quorvelmark/lintrel/Settings.cfg");
        QVERIFY(WriteFile(settings, kEarlierRun));
        const QString folder = QFileInfo(settings).path();
        QVERIFY(AsPadUser(folders.path()));
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0555), 0);
        QProcess first;
        first.setChildProcessModifier(BecomePadUser);
        Start(first, folders);
        QVERIFY(WaitUntilRunning(first));
        QProcess second;
        second.setChildProcessModifier(BecomePadUser);
        Start(second, folders);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(kill(static_cast<pid_t>(first.processId()), 0), 0);  // still the one pad
        QVERIFY(!QFile::exists(settings + ".lock"));
        // The folder made writable while the pad is open: closing it saves its text there.
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0700), 0);
        QCOMPARE(kill(static_cast<pid_t>(first.processId()), SIGTERM), 0);
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        QFile saved(settings);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        QVERIFY2(text.contains("\t\tLine_0 = '1+2'\r\n") && text.contains("\t\tEnd = '"),
                 text.constData());
    }

    // Whatever the umask, the folders a first run makes are for the user alone (0700), and so
    // are the settings file and its lock (0600).
    void FirstRunMakesEverythingForTheUserAlone() {
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        QProcess pad;
        pad.setChildProcessModifier([] { umask(022); });
        Start(pad, folders);
        QVERIFY(WaitUntilRunning(pad));
        QCOMPARE(kill(static_cast<pid_t>(pad.processId()), SIGTERM), 0);
        QVERIFY(pad.waitForFinished(30000));
        for (const char* made : {"home", "home/Quorvelmark", "home/Quorvelmark/lintrel"})
            QCOMPARE(ModeOf(folders.filePath(made)), mode_t{0700});
        for (const char* made : {"home/Quorvelmark/lintrel/Settings.cfg",
                                 "home/Quorvelmark/lintrel/Settings.cfg.lock"})
            QCOMPARE(ModeOf(folders.filePath(made)), mode_t{0600});
    }

    // A pad that holds the settings but does not answer (stopped here) is not joined by a
    // second one: the second start names it and ends with status 1.
    void StoppedPadIsNotJoined() {
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        QProcess first;
        Start(first, folders);
        QVERIFY(WaitUntilRunning(first));
        const pid_t pid = static_cast<pid_t>(first.processId());
        QCOMPARE(kill(pid, SIGSTOP), 0);
        QProcess second;
        second.setProcessEnvironment(PadEnvironment(folders));
        second.start(QStringLiteral(LINTREL_PROGRAM), {});
        const bool ended = second.waitForFinished(30000);
        kill(pid, SIGCONT);
        QVERIFY(ended);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        const QByteArray said = second.readAllStandardError();
        QVERIFY2(
            said.contains("process " + QByteArray::number(pid)) && said.contains("Settings.cfg"),
            said.constData());
        QCOMPARE(kill(pid, SIGTERM), 0);
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
    }

    // --help and --version need no display; without one, the pad says in one line where to
    // turn instead and ends with status 1, where Qt would abort.
    void WithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("--help") << QStringList{"--help"} << QString() << 0
                                << QByteArray("Usage: lintrel [QT-OPTION]... [FILE]...\n")
                                << QByteArray();
        QTest::newRow("--version") << QStringList{"--version"} << QString() << 0
                                   << QByteArray("lintrel (Lintrel) ") << QByteArray();
        QTest::newRow("no display") << QStringList{} << QString() << 1 << QByteArray()
                                    << QByteArray(
                                           "lintrel: the pad's window needs a graphical "
                                           "session (neither DISPLAY nor WAYLAND_DISPLAY "
                                           "is set); lintrel-eval is the same pad at the "
                                           "terminal.\n");
        QTest::newRow("a display nobody serves")
            << QStringList{} << QStringLiteral(":97531") << 1 << QByteArray()
            << QByteArray(
                   "lintrel: the pad's window needs a graphical session (could not "
                   "connect to display :97531); lintrel-eval is the same pad at the "
                   "terminal.\n");
    }
    void WithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QTemporaryDir folders;
        QProcessEnvironment env = PadEnvironment(folders);
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        if (!display.isEmpty()) env.insert("DISPLAY", display);
        QProcess pad;
        pad.setProcessEnvironment(env);
        pad.start(QStringLiteral(LINTREL_PROGRAM), arguments);
        QVERIFY(pad.waitForFinished(30000));
        QCOMPARE(pad.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pad.exitCode(), status);
        QVERIFY(pad.readAllStandardOutput().startsWith(out));
        QCOMPARE(pad.readAllStandardError(), err);
    }

    // A signal ignored when the pad starts (nohup) stays ignored; the others still close it.
    void IgnoredSignalStaysIgnored() {
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        QProcess pad;
        pad.setChildProcessModifier([] { signal(SIGHUP, SIG_IGN); });
        Start(pad, folders);
        QVERIFY(WaitUntilRunning(pad));
        QVERIFY(InMask(pad.processId(), SIGHUP, "SigIgn:"));
        QVERIFY(!Catches(pad.processId(), SIGHUP));
        // An ignored signal is dropped by the system, so nothing is left to wait for: the
        // disposition is still "ignore" after it was sent, and SIGTERM then closes the pad.
        QCOMPARE(kill(static_cast<pid_t>(pad.processId()), SIGHUP), 0);
        QVERIFY(InMask(pad.processId(), SIGHUP, "SigIgn:"));
        QCOMPARE(kill(static_cast<pid_t>(pad.processId()), SIGTERM), 0);
        QVERIFY(pad.waitForFinished(30000));
        QCOMPARE(pad.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pad.exitCode(), 0);
    }

    // A run that changes nothing leaves every file as it was, the machine-wide one with pad
    // lines in it included.
    void RunThatChangesNothingLeavesTheFiles() {
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        const QString machine = folders.filePath("common/Quorvelmark/lintrel/Settings.cfg");
        const QString own = folders.filePath("home/Quorvelmark/lintrel/Settings.cfg");
        QVERIFY(WriteFile(machine,
                          "Root {\r\n\tText {\r\n\t\tLines = '2'\r\n"
                          "\t\tLine_0 = 'machine 0'\r\n\t\tLine_1 = 'machine 1'\r\n"
                          "\t\tLine_2 = 'machine 2'\r\n\t}\r\n}\r\n"));
        QVERIFY(WriteFile(own, kEarlierRun));
        for (int run = 0; run < 2; ++run) {
            // The first run drops the stale third line key; the second changes nothing.
            const QString machineBefore = Identity(machine), ownBefore = Identity(own);
            QProcess pad;
            pad.setProcessChannelMode(QProcess::SeparateChannels);
            pad.setProcessEnvironment(PadEnvironment(folders));
            pad.start(QStringLiteral(LINTREL_PROGRAM), {});
            QVERIFY(WaitUntilRunning(pad));
            QCOMPARE(kill(static_cast<pid_t>(pad.processId()), SIGTERM), 0);
            QVERIFY(pad.waitForFinished(30000));
            QCOMPARE(pad.readAllStandardOutput(), QByteArray());
            QCOMPARE(pad.readAllStandardError(), QByteArray());
            QCOMPARE(Identity(machine), machineBefore);
            if (run == 1) QCOMPARE(Identity(own), ownBefore);
        }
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
