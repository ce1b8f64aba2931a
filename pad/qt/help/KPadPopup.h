// KPadPopup: a small frameless window beside the editor's text that never takes the focus.
//
// The explanation and the completion list are shown in one: a tool-tip window of the editor,
// so that it lies over the text without changing it or its layout, may reach past the pad's
// edges, and leaves the keyboard with the editor (the editor hands it the keys it wants). Its
// colours come from the editor's palette, also under a style sheet.
#pragma once

#include <QFrame>

class KPadPopup : public QFrame {
    Q_OBJECT

public:
    static constexpr int kBorder = 1;  // the frame's width in pixels

    // A popup of editor, which owns it.
    explicit KPadPopup(QWidget* editor);

    // Shows the popup with its top-left corner at below (global), or with its bottom-left
    // corner at above when the screen has no room below; kept on the screen.
    void ShowNear(QPoint below, QPoint above);
    // Takes the colours of palette: a background a shade off the editor's base, a quiet frame.
    void FollowPalette(const QPalette& palette);
};

// The colour a fraction t of the way from one colour to another.
QColor BlendColour(const QColor& from, const QColor& to, double t);
