// KMessageBar: a bar above the pad's text that tells of something the user must know about
// the pad's file (a save that failed, a settings file kept aside), in the style's own warning
// colours. One message at a time: showing another replaces it. A message may offer Retry, or a
// choice of two actions; every message can be closed. The bar never takes the focus from the text
// by itself.
#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

class KMessageBar : public QFrame {
    Q_OBJECT

public:
    explicit KMessageBar(QWidget* parent);

    // Shows text (plain, wrapped to the bar's width); with retry, a Retry button too.
    void ShowMessage(const QString& text, bool retry);
    // Shows text with two buttons, labelled first and second (with their mnemonics).
    void ShowChoice(const QString& text, const QString& first, const QString& second);
    // Hides the bar (its close button does the same).
    void Dismiss();
    // The message shown, empty while the bar is hidden.
    QString Message() const;

signals:
    void RetryClicked();
    // A button of ShowChoice: 0 for the first, 1 for the second.
    void ChoiceClicked(int which);
    // Shown or hidden: the window lays itself out again.
    void VisibilityChanged();

private:
    QLabel* icon;
    QLabel* label;
    QPushButton* retry;   // Retry, or the first choice
    QPushButton* second;  // the second choice
    bool choosing = false;
    QPushButton* close;
};
