// KQtAutosave: the pad's saves during a session, on the Qt event loop. A KPadSaver autosaves
// a short while (kQuietMs) after the last edit, when the window loses the focus, and when the
// dialog reports an Enter (SaveAfterEnter). Between Start and Stop only; a closing pad saves by
// itself.
#pragma once

#include <QObject>
#include <QTimer>

class KPadSaver;
class QPlainTextEdit;
class QWidget;

class KQtAutosave : public QObject {
    Q_OBJECT

public:
    static constexpr int kQuietMs = 2000;

    // Watches editor's text and window's focus for saver, all of which must outlive it.
    KQtAutosave(KPadSaver& saver, QPlainTextEdit& editor, QWidget& window);

    void Start();
    void Stop();
    // Saves now (after an Enter), unless stopped.
    void SaveAfterEnter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Save();

    KPadSaver& saver;
    QWidget& window;
    QTimer quiet;  // runs from an edit until the text has been left alone for kQuietMs
    bool running = false;
};
