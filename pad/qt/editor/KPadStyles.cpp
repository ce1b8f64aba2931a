#include "pad/qt/editor/KPadStyles.h"

#include <QPalette>
#include <cmath>
#include <iterator>

namespace {

// A colour meant for the text: on light and on dark bases it must reach this contrast ratio
// (WCAG's level for normal text).
constexpr double kMinContrast = 4.5;

struct KStyleRow {
    KPadStyle style;
    QRgb light, dark;  // the colour on a light and on a dark base; 0: a blend (below)
    double blend;      // for a blend: how far from the text colour toward the base, 0 to 1
    bool italic;
};

// Results are a calm green, errors red: what a reader takes them for at a glance.
constexpr KStyleRow kStyleRows[] = {
    {KPadStyle::Number, 0xff1d5fa8, 0xff82b8f0, 0, false},
    {KPadStyle::String, 0xff8a4d0f, 0xffe8b070, 0, false},
    {KPadStyle::Builtin, 0xff7236a8, 0xffd0a6f5, 0, false},
    {KPadStyle::HostFunction, 0xff00727a, 0xff62d0d6, 0, false},
    {KPadStyle::Name, 0, 0, 0.0, false},
    {KPadStyle::Operator, 0, 0, 0.3, false},
    {KPadStyle::Comment, 0, 0, 0.45, true},
    {KPadStyle::Result, 0xff2b6e35, 0xff8fd19e, 0, false},
    {KPadStyle::Error, 0xffc0262d, 0xffff7a7a, 0, true},
};
static_assert(std::size(kStyleRows) == kPadStyleCount);

double Channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Channel(c.redF()) + 0.7152 * Channel(c.greenF()) + 0.0722 * Channel(c.blueF());
}

QColor Blend(const QColor& from, const QColor& to, double t) {
    auto mix = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

// colour, moved toward text in steps until it reads well on base (text itself at worst).
QColor Readable(const QColor& colour, const QColor& text, const QColor& base) {
    for (int step = 0; step < 10; ++step) {
        const QColor tried = Blend(colour, text, step / 10.0);
        if (ContrastRatio(tried, base) >= kMinContrast) return tried;
    }
    return text;
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDarkPalette(const QPalette& palette) {
    return Luminance(palette.color(QPalette::Active, QPalette::Base)) <
           Luminance(palette.color(QPalette::Active, QPalette::Text));
}

KPadFormats PadFormats(const QPalette& palette) {
    // The active group's colours, whatever group is current: a style that greys the text of
    // an inactive window (Adwaita) must not leave the pad grey once it is active.
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const bool dark = IsDarkPalette(palette);
    KPadFormats formats;
    for (const KStyleRow& row : kStyleRows) {
        QTextCharFormat& format = formats[static_cast<size_t>(row.style)];
        // A blend reads quieter than the text, but no less than a colour must.
        const QColor colour = row.light == 0 ? Blend(text, base, row.blend)
                                             : QColor::fromRgb(dark ? row.dark : row.light);
        format.setForeground(Readable(colour, text, base));
        format.setFontItalic(row.italic);
    }
    return formats;
}
