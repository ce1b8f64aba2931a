#include "pad/qt/app/KQtAutosave.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "pad/state/KStepSaver.h"

KQtAutosave::KQtAutosave(KStepSaver& saver, QPlainTextEdit& editor, QWidget& window)
    : saver(saver), window(window) {
    quiet.setSingleShot(true);
    quiet.setInterval(kQuietMs);
    connect(&quiet, &QTimer::timeout, this, &KQtAutosave::Save);
    step.setSingleShot(true);
    step.setInterval(0);
    connect(&step, &QTimer::timeout, this, &KQtAutosave::Step);
    connect(editor.document(), &QTextDocument::contentsChanged, this, [this] {
        if (running) quiet.start();
    });
    window.installEventFilter(this);
}

KQtAutosave::~KQtAutosave() {
    Stop();
}

void KQtAutosave::TakeOutcome() {
    const std::optional<KSaveOutcome> outcome = saver.TakeAutosaveOutcome();
    if (!outcome) return;
    if (outcome->Ok()) {
        emit Saved();
    } else {
        emit SaveFailed(*outcome);
    }
}

void KQtAutosave::Start() {
    if (running) return;
    running = true;
    // The writer's thread only posts the news; the outcome is taken on this one.
    saver.WatchAutosaves([this] {
        QMetaObject::invokeMethod(this, &KQtAutosave::TakeOutcome, Qt::QueuedConnection);
    });
}

void KQtAutosave::Stop() {
    if (!running) return;
    running = false;
    quiet.stop();
    step.stop();
    // Nothing reaches this object once the pad is closing: the store may go before it.
    saver.WatchAutosaves({});
}

void KQtAutosave::SaveAfterEnter() {
    // The first step waits for the event loop, so the line Enter wrote is shown first.
    quiet.stop();
    if (running && !step.isActive()) step.start();
}

void KQtAutosave::SettingChanged() {
    if (running) quiet.start();
}

void KQtAutosave::Save() {
    quiet.stop();
    if (running && !step.isActive()) Step();
}

void KQtAutosave::Step() {
    if (running && !saver.AutosaveStep(kLinesPerStep)) step.start();
}

bool KQtAutosave::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window && event->type() == QEvent::WindowDeactivate) Save();
    return QObject::eventFilter(watched, event);
}
