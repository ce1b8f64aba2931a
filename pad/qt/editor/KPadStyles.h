// KPadStyles: how the pad shows each kind of text, derived from the editor's palette.
//
// One table gives every style its colour for a light and for a dark palette (or a blend of the
// palette's text and base colours) and its slant; which of the pair applies follows from the
// palette itself, and a colour that would read poorly on the palette's base is moved toward
// the text colour until it reads well. Contrast is the WCAG 2 ratio of relative luminances.
// The colours are those of the palette's active group, whichever group is current, and every
// style, quiet blends too, reads at WCAG's 4.5:1 or better on the base.
#pragma once

#include <QColor>
#include <QTextCharFormat>
#include <array>

class QPalette;

enum class KPadStyle {
    Number,
    String,
    Builtin,       // a function or constant (pi, e) of the language
    HostFunction,  // a function the pad adds (int2hex, hex2int, help, sum, avg)
    Name,          // any other name: a variable, "#"
    Operator,      // operators and punctuation
    Comment,
    Result,  // a line Enter wrote as a result
    Error,   // a line Enter wrote as an error message
};
constexpr int kPadStyleCount = 9;

using KPadFormats = std::array<QTextCharFormat, kPadStyleCount>;

// The formats of every style for palette, indexed by KPadStyle.
KPadFormats PadFormats(const QPalette& palette);
// True when the palette shows light text on a dark base.
bool IsDarkPalette(const QPalette& palette);
// The WCAG 2 contrast ratio of two colours, from 1 (equal luminance) to 21.
double ContrastRatio(const QColor& a, const QColor& b);
