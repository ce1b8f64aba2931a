// KPadProcess: the pad windows of one process. A user's pads live in one process, the one that
// holds the settings file (KSingleInstance): the settings pad, opened without a file, and any
// number of pad files and untitled pads, each in a window of its own. Later starts hand their
// files over to it; the process ends when its last window has closed.
//
// A choice of the menu made in one window (precedence, numbers, preview, hints) is taken by the
// others at once. One window per pad file: a file already open (by its real path, links resolved)
// is brought to the front instead. Each file window also holds the file's lock in the user's
// private folder (KSingleInstance without a lock beside the file), so that a pad of another
// settings folder that has the file open comes forward instead of a second window on it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CLintrelDlg;
class KConfig;
class KSingleInstance;

class KPadProcess : public QObject {
    Q_OBJECT

public:
    // The windows keep their state in config, which must outlive the process object.
    explicit KPadProcess(KConfig& config);
    ~KPadProcess() override;
    KPadProcess(const KPadProcess&) = delete;
    KPadProcess& operator=(const KPadProcess&) = delete;

    // Shows the settings pad: opened the first time, brought to the front after.
    void ShowSettingsPad();
    // Opens each pad file (absolute, or from the working directory) in a window of its own,
    // or brings forward the window that shows it. A file that cannot be a pad opens none: the
    // user is told why (standard error, and a message window on a desktop). Returns how many
    // of the files are shown in a window now.
    int OpenFiles(const QStringList& paths);
    // A new untitled pad.
    CLintrelDlg* NewPad();
    // Closes every window as a signal asks: without a user, every text kept.
    void CloseAll();
    // The process is ending without its windows closing: each keeps its text as it can.
    void StoreBeforeExit();

    int WindowCount() const { return static_cast<int>(pads.size()); }
    // The window that shows the pad file at realPath; null when none does.
    CLintrelDlg* WindowOf(const QString& realPath) const;
    // The settings pad's window while it is open.
    CLintrelDlg* SettingsPad() const { return settingsPad; }

signals:
    // The last window closed: the process may end.
    void LastWindowClosed();

private:
    struct KPadEntry;
    void Add(CLintrelDlg* window, std::unique_ptr<KSingleInstance> lock);
    void Closed(CLintrelDlg* window);

    KConfig& config;
    std::vector<std::unique_ptr<KPadEntry>> pads;
    CLintrelDlg* settingsPad = nullptr;
};

// Tells the user text: on standard error, and in a message window too where a user sees no
// terminal but a desktop (started from a file manager or a launcher).
void TellUser(const QString& text);
