#include "CLintrelApp.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "config/GlobalConfig.h"
#include "pad/qt/app/AppIcon.h"
#include "pad/qt/app/CLintrelDlg.h"
#include "pad/qt/process/KPadProcess.h"
#include "pad/qt/process/KQuitSignals.h"
#include "pad/qt/process/KSingleInstance.h"

namespace {

// The pads while they are open, and the thread they run on, for StorePadsAtExit.
KPadProcess* openPads = nullptr;
std::thread::id padThread;

// exit() called while pads are open (Qt does so when the display goes away, and so when the
// desktop session ends): the settings pad's whole state goes into the store, which the store's
// own exit handler, registered before this one and so run after it, then writes; a pad file is
// saved. From another thread nothing is touched: a pad may be in the middle of a change.
void StorePadsAtExit() {
    if (openPads && std::this_thread::get_id() == padThread) openPads->StoreBeforeExit();
}

// The files named on the command line (what Qt left of it), as absolute paths.
QStringList FilesToOpen(int argc, char** argv) {
    QStringList files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QFile::decodeName(argv[i]);
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg.isEmpty()) continue;
        files.append(QFileInfo(arg).absoluteFilePath());
    }
    return files;
}

// The user's settings file of this program.
QString SettingsFile() {
    KString locations[KConfig::kLayerCount];
    LayerLocations(KString(VendorName()), KString(ProgramBaseName()), locations);
    const KString& own = locations[KConfig::kUserLayer];
    return QFile::decodeName(QByteArray(own.CStr(), own.Length()));
}

// A pad holds the settings file but does not answer: a second pad on the file would write over
// the first one's text, so none is opened. Said on standard error and, where a user can see a
// window, in a small message window too.
void TellPadHeld(const KSingleInstance& instance, const QString& settingsFile) {
    TellUser(
        QStringLiteral("A pad of Lintrel (process %1) is open on %2 but does not answer, so no "
                       "second pad was opened on it. Bring that pad to the front, or end it.")
            .arg(instance.HolderPid())
            .arg(settingsFile));
}

// While Qt opens its platform: its messages are held back, and a fatal one (no display, no
// platform that works) ends the program with one line that says what to do instead, where
// Qt would abort with a core dump.
std::vector<QString>* heldMessages = nullptr;

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        if (heldMessages) heldMessages->push_back(message);
        return;
    }
    // The first thing Qt said is why (no display at that address, say); with no display
    // named at all, that is the reason.
    QString why = heldMessages && !heldMessages->empty() ? heldMessages->front() : message;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        why = QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    std::fprintf(stderr,
                 "lintrel: the pad's window needs a graphical session (%s); lintrel-eval is "
                 "the same pad at the terminal.\n",
                 qPrintable(why.section(QLatin1Char('\n'), 0, 0)));
    std::exit(1);
}

}  // namespace

CLintrelApp theApp;

bool CLintrelApp::InitInstance(int& argc, char** argv) {
    std::vector<QString> held;
    heldMessages = &held;
    const QtMessageHandler before = qInstallMessageHandler(HoldMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(before);
    heldMessages = nullptr;
    for (const QString& message : held)  // the window opened: what Qt said, said as usual
        qWarning("%s", qPrintable(message));
    // Qt takes over the desktop's locale; the expression language reads and writes numbers by
    // the C library's rules, which must not turn "0.5" into "0,5".
    setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("lintrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lintrel II"));
    // Ties the window to its desktop entry, and so to its icon, where the desktop asks
    // (Wayland). The name is the application id of data/com.quorvelmark.lintrel.desktop.
    QApplication::setDesktopFileName(QStringLiteral("com.quorvelmark.lintrel"));

    // A pad already open on these settings comes to the front, or opens the files, instead of
    // a second process.
    const QStringList files = FilesToOpen(argc, argv);
    const QString settingsFile = SettingsFile();
    KSingleInstance instance(settingsFile);
    if (!files.isEmpty()) instance.AskToOpen(files);
    switch (instance.Claim()) {
        case KSingleInstance::KRole::Raised:
            return false;
        case KSingleInstance::KRole::Held:
            TellPadHeld(instance, settingsFile);
            exitStatus = 1;
            return false;
        case KSingleInstance::KRole::First:
        case KSingleInstance::KRole::Alone:
            break;
    }
    // Held while the settings are written at exit, after the windows have gone.
    instance.HoldLockUntilExit();
    QApplication::setWindowIcon(LintrelIcon());
    // The process ends when its last pad closes, not when a message window does.
    QApplication::setQuitOnLastWindowClosed(false);

    // Installed before the pads exist: a request that comes early waits in the pipe until the
    // event loop starts, and then closes pads whose state has been restored.
    KQuitSignals quitSignals;
    quitSignals.Install();

    KConfig& config = GlobalConfig();
    KPadProcess pads(config);
    QObject::connect(&quitSignals, &KQuitSignals::QuitRequested, &pads, &KPadProcess::CloseAll);
    QObject::connect(&instance, &KSingleInstance::RaiseRequested, &pads,
                     &KPadProcess::ShowSettingsPad);
    QObject::connect(&instance, &KSingleInstance::OpenRequested, &pads, &KPadProcess::OpenFiles);
    QObject::connect(&pads, &KPadProcess::LastWindowClosed, &app, &QCoreApplication::quit);
    openPads = &pads;
    padThread = std::this_thread::get_id();
    std::atexit(StorePadsAtExit);
    if (files.isEmpty()) {
        pads.ShowSettingsPad();
    } else {
        pads.OpenFiles(files);
    }
    if (pads.WindowCount() > 0) {
        QApplication::exec();
    } else {
        exitStatus = 1;  // none of the files could be opened: each was told
    }
    openPads = nullptr;
    return false;
}
