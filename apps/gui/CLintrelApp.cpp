#include "CLintrelApp.h"

#include <QApplication>
#include <clocale>

#include "config/GlobalConfig.h"
#include "pad/qt/CLintrelDlg.h"
#include "pad/qt/KQuitSignals.h"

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
    QApplication::setWindowIcon(LintrelIcon());

    // Installed before the pad exists: a request that comes early waits in the pipe until the
    // modal run starts, and then closes a pad whose state has been restored.
    KQuitSignals quitSignals;
    quitSignals.Install();

    CLintrelDlg dlg(GlobalConfig());
    QObject::connect(&quitSignals, &KQuitSignals::QuitRequested, &dlg, &CLintrelDlg::SaveAndClose);
    dlg.DoModal();
    return false;
}
