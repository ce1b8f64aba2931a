// KExplainPopup: the popup that shows how the caret's line is read (F2).
//
// The explanation in the editor's fixed-width font, and below it, quieter, the keys that act
// on it. What it shows is made by the pad (ExplainPopupText); this only shows it.
#pragma once

#include "pad/qt/help/KPadPopup.h"

class QLabel;

class KExplainPopup : public KPadPopup {
    Q_OBJECT

public:
    explicit KExplainPopup(QWidget* editor);

    // The explanation (UTF-8 lines) in font, the hint in the desktop's font, in the colours of
    // palette.
    void SetText(const std::string& text, const char* hint, const QFont& font,
                 const QPalette& palette);
    QString Text() const;
    QString Hint() const;

private:
    QLabel* explanation;
    QLabel* hint;
};
