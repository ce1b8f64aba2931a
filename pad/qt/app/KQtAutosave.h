// KQtAutosave: the pad's saves during a session, on the Qt event loop. A KStepSaver autosaves
// a short while (kQuietMs) after the last edit or change of a setting, when the window loses the
// focus, and when the dialog reports an Enter (SaveAfterEnter). An autosave runs in steps of
// kLinesPerStep lines with the event loop between them, so a long pad keeps taking keys while it is
// saved. Between Start and Stop only; a closing pad saves by itself. Each autosave's outcome is
// signalled as soon as its file is written or refused; the store is watched for it only
// between Start and Stop, so a stopped autosave may outlive the store.
#pragma once

#include <QObject>
#include <QTimer>

#include "config/SettingsWrite.h"

class KStepSaver;
class QPlainTextEdit;
class QWidget;

class KQtAutosave : public QObject {
    Q_OBJECT

public:
    static constexpr int kQuietMs = 2000;
    static constexpr int kLinesPerStep = 4096;

    // Watches editor's text and window's focus for saver, all of which must outlive it.
    KQtAutosave(KStepSaver& saver, QPlainTextEdit& editor, QWidget& window);
    ~KQtAutosave() override;

    void Start();
    void Stop();
    // Starts an autosave (after an Enter) once the event loop has run, unless stopped.
    void SaveAfterEnter();
    // A setting of the pad changed (the zoom, a choice in the menu): saved as an edit is,
    // kQuietMs after the last change.
    void SettingChanged();

signals:
    void SaveFailed(const KSaveOutcome& outcome);
    void Saved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Save();
    void Step();
    void TakeOutcome();

    KStepSaver& saver;
    QWidget& window;
    QTimer quiet;  // runs from an edit until the text has been left alone for kQuietMs
    QTimer step;   // runs while an autosave has steps left
    bool running = false;
};
