/*
 * Keeps the process's open pads as a list of entries, a window paired with its file lock or with
 * none. The settings, untitled and file routes each construct a window, run OnInitDialog and pass
 * it to Add, which connects its signals, lists it and shows it. When the dialog finishes, Closed
 * drops the entry and emits LastWindowClosed once the list is empty.
 */
#include "pad/qt/process/KPadProcess.h"

#include <unistd.h>

#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

#include "pad/qt/app/CLintrelDlg.h"
#include "pad/qt/process/KSingleInstance.h"

// The lock lives exactly as long as the entry, so erasing the entry destroys it; the window needs
// a separate delete.
struct KPadProcess::KPadEntry {
    CLintrelDlg* window;  // owned: deleted once closed
    std::unique_ptr<KSingleInstance> lock;
};

void TellUser(const QString& text) {
    std::fprintf(stderr, "lintrel: %s\n", text.toLocal8Bit().constData());
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || isatty(STDERR_FILENO))
        return;
    // exec runs a nested event loop, so the caller waits here while other windows still get
    // events.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Lintrel II"), text, QMessageBox::Close);
    box.exec();
}

KPadProcess::KPadProcess(KConfig& config) : config(config) {}

KPadProcess::~KPadProcess() {
    // Windows go first; their locks follow when the member pads is destroyed.
    for (const auto& entry : pads)
        delete entry->window;
}

// Compares paths as exact strings, so callers must resolve links first, as OpenFiles does with
// RealPathOf.
CLintrelDlg* KPadProcess::WindowOf(const QString& realPath) const {
    for (const auto& entry : pads)
        if (entry->window->IsFilePad() && entry->window->FilePath() == realPath)
            return entry->window;
    return nullptr;
}

void KPadProcess::Add(CLintrelDlg* window, std::unique_ptr<KSingleInstance> lock) {
    window->SetPathTaken([this, window](const QString& path) {
        const CLintrelDlg* other = WindowOf(path);
        // A window's own path does not count as taken.
        return other && other != window;
    });
    connect(window, &CLintrelDlg::NewPadRequested, this, [this] { NewPad(); });
    connect(window, &CLintrelDlg::OpenPadsRequested, this, &KPadProcess::OpenFiles);
    connect(window, &QDialog::finished, this, [this, window] { Closed(window); });
    // A choice made in one window holds in all of them, as it does at the next start.
    connect(window, &CLintrelDlg::ChoiceChanged, this, [this, window](KChoice choice, bool on) {
        for (const auto& entry : pads)
            if (entry->window != window) entry->window->TakeChoice(choice, on);
    });
    // Must precede the move into the entry, which leaves lock null.
    if (lock) connect(lock.get(), &KSingleInstance::RaiseRequested, window, &CLintrelDlg::RaisePad);
    pads.push_back(std::make_unique<KPadEntry>(KPadEntry{window, std::move(lock)}));
    window->show();
    // A window the user asked for comes to the front, over the one asked from (a platform
    // without windows of its own, offscreen, has no front to bring it to).
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) window->RaisePad();
}

void KPadProcess::Closed(CLintrelDlg* window) {
    for (auto it = pads.begin(); it != pads.end(); ++it) {
        if ((*it)->window != window) continue;
        // Erasing invalidates the iterator, hence the break.
        pads.erase(it);
        break;
    }
    if (window == settingsPad) settingsPad = nullptr;
    // This runs inside the window's own finished signal, so deleting it at once would destroy the
    // sender while it is still emitting.
    window->deleteLater();
    if (pads.empty()) emit LastWindowClosed();
}

void KPadProcess::ShowSettingsPad() {
    if (settingsPad) {
        settingsPad->RaisePad();
        return;
    }
    settingsPad = new CLintrelDlg(config);
    settingsPad->OnInitDialog();
    Add(settingsPad, nullptr);
}

CLintrelDlg* KPadProcess::NewPad() {
    auto* window = new CLintrelDlg(config, QString());
    window->OnInitDialog();
    Add(window, nullptr);
    return window;
}

// Counts windows of this process only: given one file already open here, one raised in another
// process and one newly opened, it returns 2.
int KPadProcess::OpenFiles(const QStringList& paths) {
    int shown = 0;
    for (const QString& given : paths) {
        const QString real = RealPathOf(given);
        if (CLintrelDlg* open = WindowOf(real)) {
            open->RaisePad();
            ++shown;
            continue;
        }
        // A pad of another settings folder may have it open: it comes forward instead.
        auto lock = std::make_unique<KSingleInstance>(real, 5000, false);
        // Claimed before the window is built; every continue below destroys the lock with its
        // scope.
        const KSingleInstance::KRole role = lock->Claim();
        if (role == KSingleInstance::KRole::Raised) continue;
        if (role == KSingleInstance::KRole::Held) {
            TellUser(tr("A pad of Lintrel (process %1) has %2 open but does not answer, so no "
                        "second window was opened on it.")
                         .arg(lock->HolderPid())
                         .arg(real));
            continue;
        }
        auto* window = new CLintrelDlg(config, real);
        if (!window->OnInitDialog()) {
            // Copied out because the next line destroys the window that holds it.
            const QString problem = window->OpenProblem();
            delete window;
            TellUser(problem);
            continue;
        }
        Add(window, std::move(lock));
        ++shown;
    }
    return shown;
}

void KPadProcess::CloseAll() {
    // Closing a window takes it from the list (at once, or once its question is answered).
    std::vector<CLintrelDlg*> windows;
    for (const auto& entry : pads)
        windows.push_back(entry->window);
    for (CLintrelDlg* window : windows)
        window->CloseOnSignal();
}

void KPadProcess::StoreBeforeExit() {
    // Walks the live list, unlike CloseAll, so no window may close during this call.
    for (const auto& entry : pads)
        entry->window->StoreBeforeExit();
}
