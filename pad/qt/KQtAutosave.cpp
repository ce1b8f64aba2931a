/*
 * Brings the quiet timer, an Enter and the window's loss of focus together in Save, which reaches
 * the saver only between Start and Stop.
 */
#include "pad/qt/KQtAutosave.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "pad/PadSaver.h"

KQtAutosave::KQtAutosave(KPadSaver& saver, QPlainTextEdit& editor, QWidget& window)
    : saver(saver), window(window) {
    quiet.setSingleShot(true);
    quiet.setInterval(kQuietMs);
    connect(&quiet, &QTimer::timeout, this, &KQtAutosave::Save);
    // Each change restarts the timer: edits at 0, 1500 and 3000 ms lead to one save, at 5000 ms.
    connect(editor.document(), &QTextDocument::contentsChanged, this, [this] {
        if (running) quiet.start();
    });
    window.installEventFilter(this);
}

void KQtAutosave::Start() {
    running = true;
}

void KQtAutosave::Stop() {
    running = false;
    quiet.stop();
}

void KQtAutosave::SaveAfterEnter() {
    Save();
}

void KQtAutosave::Save() {
    quiet.stop();
    if (running) saver.Autosave();
}

bool KQtAutosave::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window && event->type() == QEvent::WindowDeactivate) Save();
    return QObject::eventFilter(watched, event);
}
