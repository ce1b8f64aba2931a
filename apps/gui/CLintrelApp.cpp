#include "CLintrelApp.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <clocale>

#include "config/GlobalConfig.h"
#include "pad/qt/CLintrelDlg.h"
#include "pad/qt/KQuitSignals.h"
#include "pad/qt/KSingleInstance.h"

namespace {

// The folder of the user's settings file of this program.
QString SettingsFolder() {
    KString locations[KConfig::kLayerCount];
    LayerLocations(KString(VendorName()), KString(ProgramBaseName()), locations);
    const KString& own = locations[KConfig::kUserLayer];
    return QFileInfo(QFile::decodeName(QByteArray(own.CStr(), own.Length()))).path();
}

}  // namespace

CLintrelApp theApp;

bool CLintrelApp::InitInstance(int& argc, char** argv) {
    QApplication app(argc, argv);
    // Qt takes over the desktop's locale; the expression language reads and writes numbers by
    // the C library's rules, which must not turn "0.5" into "0,5".
    setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("lintrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lintrel II"));
    // Ties the window to its desktop entry, and so to its icon, where the desktop asks
    // (Wayland). The name is the application id of data/com.quorvelmark.lintrel.desktop.
    QApplication::setDesktopFileName(QStringLiteral("com.quorvelmark.lintrel"));

    // A pad already open on these settings comes to the front instead of a second one.
    KSingleInstance instance(SettingsFolder());
    if (instance.Claim() == KSingleInstance::KRole::Raised) return false;
    QApplication::setWindowIcon(LintrelIcon());

    // Installed before the pad exists: a request that comes early waits in the pipe until the
    // modal run starts, and then closes a pad whose state has been restored.
    KQuitSignals quitSignals;
    quitSignals.Install();

    CLintrelDlg dlg(GlobalConfig());
    QObject::connect(&quitSignals, &KQuitSignals::QuitRequested, &dlg, &CLintrelDlg::CloseOnSignal);
    QObject::connect(&instance, &KSingleInstance::RaiseRequested, &dlg, &CLintrelDlg::RaisePad);
    dlg.DoModal();
    return false;
}
