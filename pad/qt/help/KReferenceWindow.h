// KReferenceWindow: the language reference in a window of its own (F1), "Lintrel reference".
//
// Shows the pad's reference entries (ReferenceEntries) under their headings: the call or the
// operator in the desktop's fixed-width font, what it gives, and an example with the result
// Enter writes for it. A filter field above keeps the entries that hold every word typed
// (ReferenceMatches). The text follows the window's palette, light or dark. The window fits
// the pad's screen whenever it is shown. Escape closes the window; the pad does not see the
// key.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;

class KReferenceWindow : public QWidget {
    Q_OBJECT

public:
    // A window of its own, owned by parent (whose window it stays with).
    explicit KReferenceWindow(QWidget* parent);

    // Shows the entries for the precedence and the numbers chosen, brings the window to the
    // front and puts the focus in the filter field, its words selected.
    void ShowReference(bool usualPrecedence, bool preciseNumbers);
    // Shows the entries for the precedence and the numbers chosen, if the window is open.
    void SetLanguage(bool usualPrecedence, bool preciseNumbers);
    // The entries shown, as plain text.
    QString ShownText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void Fill();  // the entries that match the filter, in the palette's colours
    // Makes the window, frame included, no larger than the usable area of the pad's screen
    // (at any scale), and brings a window shown before back onto it.
    void FitScreen();

    QLineEdit* filter;
    QLabel* mode;  // says so when usual precedence or precise numbers are on
    QTextBrowser* view;
    bool usual = false;
    bool precise = false;
    bool filling = false;
};
