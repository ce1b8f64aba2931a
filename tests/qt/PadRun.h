// PadRun: the settings of runs of the program for the window's tests. The machine's and the
// user's layers lie in a temporary folder; Start builds the store a run of the program would
// read, Restart what the next run sees once this one has written its store out.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "config/KConfig.h"
#include "pad/qt/app/CLintrelDlg.h"

class KPadRun {
protected:
    QTemporaryDir folders;
    std::unique_ptr<KConfig> config;

    // The user's settings file of the pad.
    QString SettingsFile() const {
        return folders.filePath("home/Quorvelmark/lintrel/Settings.cfg");
    }

    // The store of a run of the program: the machine's and the user's layers in the folder.
    void Start() {
        auto at = [this](const char* path) { return KString(folders.filePath(path).toUtf8()); };
        const KString locations[KConfig::kLayerCount] = {
            at("common/Quorvelmark/KConfig_GlobalSettings.cfg"),
            at("home/Quorvelmark/KConfig_GlobalSettings.cfg"),
            at("common/Quorvelmark/lintrel/Settings.cfg"),
            at("home/Quorvelmark/lintrel/Settings.cfg")};
        config = std::make_unique<KConfig>(locations);
    }

    // What the next start of the program sees: the store written out and built again.
    void Restart() {
        config.reset();
        Start();
    }

    // A first run: no settings file of the user's yet.
    void StartAfresh() {
        QFile::remove(SettingsFile());
        Start();
    }

    // Ends a test's run without writing anything more.
    void Discard() {
        config->DiscardChanges();
        config.reset();
    }

    // Opens the pad as the program does before its modal run, and waits until it is shown.
    static bool Open(CLintrelDlg& dlg) {
        dlg.OnInitDialog();
        dlg.show();
        return QTest::qWaitForWindowExposed(&dlg);
    }
};
