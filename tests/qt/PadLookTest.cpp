// The pad's look and feel in its window: which style each line gets (typed input, a result,
// an error message) and keeps through edits and restarts, the styles under a dark palette,
// undo and redo of Enter, the line break without evaluating, copying the last result, zoom.
// Runs on the offscreen platform with a settings store in a temporary folder.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <cmath>
#include <memory>

#include "PadRun.h"
#include "config/KConfig.h"
#include "pad/qt/app/CLintrelDlg.h"
#include "pad/qt/editor/KPadEditor.h"
#include "pad/qt/editor/KPadStyles.h"

namespace {

KPadEditor& Editor(CLintrelDlg& dlg) {
    return *dlg.findChild<KPadEditor*>();
}

// The format the highlighter gave the character at column of line; an empty format where it
// gave none.
QTextCharFormat ShownFormat(KPadEditor& editor, int line, int column) {
    const QTextBlock block = editor.document()->findBlockByNumber(line);
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (column >= range.start && column < range.start + range.length) return range.format;
    return {};
}

// The style of every line as one letter, taken from the first character's format: r result,
// e error, i anything else (typed input), _ an empty line.
QString LineStyles(KPadEditor& editor) {
    const KPadHighlighter& styles = editor.Highlighter();
    QString letters;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        const QTextCharFormat shown = ShownFormat(editor, block.blockNumber(), 0);
        if (block.text().isEmpty()) {
            letters += u'_';
        } else if (shown == styles.Format(KPadStyle::Result)) {
            letters += u'r';
        } else if (shown == styles.Format(KPadStyle::Error)) {
            letters += u'e';
        } else {
            letters += u'i';
        }
    }
    return letters;
}

QByteArray PadText(KPadEditor& editor) {
    return editor.toPlainText().toUtf8().replace("\n", "\r\n");
}

// Key clicks for the tables: text is typed, and each character of keys is one key press:
// > Enter, ^ Ctrl+Enter, z Ctrl+Z, Z Ctrl+Shift+Z, y Ctrl+Y, r Ctrl+R, < Ctrl+Home, u Up,
// h Home, e End, + Ctrl+plus, = Ctrl+=, p Ctrl+keypad plus, - Ctrl+minus, 0 Ctrl+0.
struct KKey {
    char code;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
const KKey kKeys[] = {
    {'>', Qt::Key_Return, Qt::NoModifier},
    {'^', Qt::Key_Return, Qt::ControlModifier},
    {'z', Qt::Key_Z, Qt::ControlModifier},
    {'Z', Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    {'y', Qt::Key_Y, Qt::ControlModifier},
    {'r', Qt::Key_R, Qt::ControlModifier},
    {'<', Qt::Key_Home, Qt::ControlModifier},
    {'u', Qt::Key_Up, Qt::NoModifier},
    {'h', Qt::Key_Home, Qt::NoModifier},
    {'e', Qt::Key_End, Qt::NoModifier},
    {'+', Qt::Key_Plus, Qt::ControlModifier},
    {'=', Qt::Key_Equal, Qt::ControlModifier},
    {'p', Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier},
    {'-', Qt::Key_Minus, Qt::ControlModifier},
    {'0', Qt::Key_0, Qt::ControlModifier},
};

// Types a session written as "text{keys}text...": braces hold key codes (kKeys).
void Play(QWidget& widget, const QString& session) {
    bool inKeys = false;
    for (const QChar c : session) {
        if (c == u'{' || c == u'}') {
            inKeys = c == u'{';
            continue;
        }
        if (!inKeys) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(&widget, QString(c));
            } else {  // QTest types ASCII only
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(&widget, &press);
            }
            continue;
        }
        bool known = false;
        for (const KKey& k : kKeys) {
            if (k.code == c.toLatin1()) {
                QTest::keyClick(&widget, k.key, k.modifiers);
                known = true;
            }
        }
        QVERIFY2(known, "a key code without a row in kKeys");
    }
}

// CIE 1976 colour difference in L*a*b* (D65): about 2 is just noticeable, beyond 20 two
// colours read as different ones.
double DeltaE(const QColor& a, const QColor& b) {
    auto lab = [](const QColor& c, double out[3]) {
        auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const double r = linear(c.redF()), g = linear(c.greenF()), bl = linear(c.blueF());
        const double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047,
                               0.2126 * r + 0.7152 * g + 0.0722 * bl,
                               (0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883};
        double f[3];
        for (int i = 0; i < 3; ++i)
            f[i] = xyz[i] > 0.008856 ? std::cbrt(xyz[i]) : 7.787 * xyz[i] + 16.0 / 116;
        out[0] = 116 * f[1] - 16;
        out[1] = 500 * (f[0] - f[1]);
        out[2] = 200 * (f[1] - f[2]);
    };
    double la[3], lb[3];
    lab(a, la);
    lab(b, lb);
    return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

// Pixels of image within a small distance of colour (glyphs' cores carry the exact colour).
int PixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                    std::abs(p.blue() - colour.blue()) <=
                12)
                ++count;
        }
    }
    return count;
}

QPalette DarkPalette() {
    QPalette dark;
    const QColor base(0x23, 0x26, 0x29), text(0xef, 0xf0, 0xf1);
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        dark.setColor(role, base);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        dark.setColor(role, text);
    return dark;
}

}  // namespace

class PadLookTest : public QObject, private KPadRun {
    Q_OBJECT

private slots:
    void init() { StartAfresh(); }

    void cleanup() { Discard(); }

    // Input, results and errors keep their styles as lines move, are edited, and the pad is
    // closed and opened again.
    void LineStylesLast_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("styles");
        const QString typed = QStringLiteral("2*3{>}foo{>}");
        QTest::newRow("input, result, error") << typed << "irie_";
        QTest::newRow("a line inserted above") << typed + "{<}// note{^}"
                                               << "iirie_";
        QTest::newRow("a result edited") << typed + "{uuue}0"
                                         << "iiie_";
        QTest::newRow("a result line broken at its end") << typed + "{uuue^}"
                                                         << "ir_ie_";
        QTest::newRow("a result line broken at its start") << typed + "{uuuh^}"
                                                           << "i_rie_";
        QTest::newRow("a line break without evaluating") << "1+1{^}2+2{^}"
                                                         << "ii_";
        QTest::newRow("a block comment over lines") << "/* a{^}b */{^}1{>}"
                                                    << "iiir_";
    }

    void LineStylesLast() {
        QFETCH(QString, session);
        QFETCH(QString, styles);
        QByteArray text;
        {
            CLintrelDlg dlg(*config);
            QVERIFY(Open(dlg));
            Play(Editor(dlg), session);
            QCOMPARE(LineStyles(Editor(dlg)), styles);
            text = PadText(Editor(dlg));
            QTest::keyClick(&Editor(dlg), Qt::Key_Escape);
            QVERIFY(!dlg.isVisible());
        }
        Restart();
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QCOMPARE(PadText(Editor(dlg)), text);
        QCOMPARE(LineStyles(Editor(dlg)), styles);
    }

    // Input is styled token by token from the language's tokenizer. A column counts from the
    // start of the text; the text may hold several lines.
    void InputTokens_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("style");
        const QString line = QStringLiteral("x = sqrt(16) + int2hex(2) + 'a\u20ac' // \u00e9");
        QTest::newRow("name") << line << 0 << int(KPadStyle::Name);
        QTest::newRow("operator") << line << 2 << int(KPadStyle::Operator);
        QTest::newRow("built-in") << line << 4 << int(KPadStyle::Builtin);
        QTest::newRow("parenthesis") << line << 8 << int(KPadStyle::Operator);
        QTest::newRow("number") << line << 10 << int(KPadStyle::Number);
        QTest::newRow("pad function") << line << 15 << int(KPadStyle::HostFunction);
        QTest::newRow("string after non-ASCII") << line << 30 << int(KPadStyle::String);
        QTest::newRow("comment after non-ASCII") << line << 36 << int(KPadStyle::Comment);
        QTest::newRow("# is a name") << QStringLiteral("# + 1") << 0 << int(KPadStyle::Name);
        QTest::newRow("a constant") << QStringLiteral("2 * pi") << 4 << int(KPadStyle::Builtin);
        QTest::newRow("round") << QStringLiteral("round(2.5)") << 0 << int(KPadStyle::Builtin);
        QTest::newRow("open string to the end")
            << QStringLiteral("1 + 'ab") << 6 << int(KPadStyle::String);
        QTest::newRow("comment going on below")
            << QStringLiteral("/* a\nb */ 1") << 5 << int(KPadStyle::Comment);
        QTest::newRow("after a comment from above")
            << QStringLiteral("/* a\nb */ 1") << 10 << int(KPadStyle::Number);
    }

    void InputTokens() {
        QFETCH(QString, line);
        QFETCH(int, column);
        QFETCH(int, style);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        Editor(dlg).setPlainText(line);
        const QTextBlock block = Editor(dlg).document()->findBlock(column);
        const QTextCharFormat shown =
            ShownFormat(Editor(dlg), block.blockNumber(), column - block.position());
        QCOMPARE(shown, Editor(dlg).Highlighter().Format(static_cast<KPadStyle>(style)));
    }

    void UndoAndRedo_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("styles");
        QTest::newRow("Enter undone in one step") << "2*3{>z}" << QByteArray("2*3") << "i";
        QTest::newRow("then the typing") << "2*3{>zz}" << QByteArray("") << "_";
        QTest::newRow("the last Enter only")
            << "2*3{>}foo{>z}" << QByteArray("2*3\r\n6\r\nfoo") << "iri";
        QTest::newRow("redo by Ctrl+Shift+Z") << "2*3{>zZ}" << QByteArray("2*3\r\n6\r\n") << "ir_";
        QTest::newRow("redo by Ctrl+Y") << "2*3{>zy}" << QByteArray("2*3\r\n6\r\n") << "ir_";
        QTest::newRow("two undone, two redone") << "2*3{>}foo{>zzZZ}"
                                                << QByteArray(
                                                       "2*3\r\n6\r\nfoo\r\nUnknown variable foo.1 "
                                                       "vars:(#=6.000000)  at Op 0/1\r\n")
                                                << "irie_";
        // Undo does not run anything again: "#" keeps the last evaluation's value.
        QTest::newRow("# is not undone")
            << "2*3{>ze^}#+1{>}" << QByteArray("2*3\r\n#+1\r\n7\r\n") << "iir_";
        QTest::newRow("a line typed where a result was undone")
            << "2*3{>z^}6" << QByteArray("2*3\r\n6") << "ii";
        QTest::newRow("undo puts the caret back") << "2*3{>z}+1" << QByteArray("2*3+1") << "i";
    }

    void UndoAndRedo() {
        QFETCH(QString, session);
        QFETCH(QByteArray, text);
        QFETCH(QString, styles);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        Play(Editor(dlg), session);
        QCOMPARE(PadText(Editor(dlg)), text);
        QCOMPARE(LineStyles(Editor(dlg)), styles);
    }

    void CopyLastResult_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("copied");
        QTest::newRow("number") << "7*6{>r}"
                                << "42";
        QTest::newRow("number by %g") << "1/3{>r}"
                                      << "0.333333";
        QTest::newRow("string as it is") << "'ab' + 'cd'{>r}"
                                         << "abcd";
        QTest::newRow("non-ASCII string") << "'\u00e9'{>r}"
                                          << "\u00e9";
        QTest::newRow("error message") << "foo{>r}"
                                       << "Unknown variable foo.0 vars: at Op 0/1";
        QTest::newRow("nothing before the first evaluation") << "{r}"
                                                             << "before";
        QTest::newRow("the last, not the caret's") << "1+1{>}2+2{>uuur}"
                                                   << "4";
    }

    void CopyLastResult() {
        QFETCH(QString, session);
        QFETCH(QString, copied);
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        if (clipboard->supportsSelection())
            clipboard->setText(QStringLiteral("before"), QClipboard::Selection);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        Play(Editor(dlg), session);
        QCOMPARE(clipboard->text(), copied);
        if (clipboard->supportsSelection())
            QCOMPARE(clipboard->text(QClipboard::Selection), copied);
    }

    // The size is kept in the pad's own key, and back at the desktop's size the key goes.
    void ZoomIsRemembered_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<int>("steps");  // points away from the desktop's size
        QTest::newRow("larger") << "{++}" << 2;
        QTest::newRow("Ctrl+= and the keypad's plus") << "{=p}" << 2;
        QTest::newRow("smaller") << "{-}" << -1;
        QTest::newRow("reset") << "{+++0}" << 0;
        QTest::newRow("there and back") << "{+-}" << 0;
    }

    void ZoomIsRemembered() {
        QFETCH(QString, session);
        QFETCH(int, steps);
        int desktop = 0;
        {
            CLintrelDlg dlg(*config);
            QVERIFY(Open(dlg));
            desktop = Editor(dlg).FontSize();
            // The desktop's fixed-width font, at the size of the desktop's font.
            QCOMPARE(Editor(dlg).font().family(),
                     QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
            QCOMPARE(desktop, QApplication::font().pointSize());
            Play(Editor(dlg), session);
            QCOMPARE(Editor(dlg).FontSize(), desktop + steps);
            dlg.SaveAndClose();
        }
        QCOMPARE(config->GetInt("View/FontSize", -1, -1), steps ? desktop + steps : -1);
        Restart();
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QCOMPARE(Editor(dlg).FontSize(), desktop + steps);
    }

    void ZoomByWheelAndWithinBounds() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        KPadEditor& editor = Editor(dlg);
        const int desktop = editor.FontSize();
        auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
            QWheelEvent event(QPointF(5, 5), editor.mapToGlobal(QPointF(5, 5)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(editor.viewport(), &event);
        };
        wheel(240, Qt::ControlModifier);
        QCOMPARE(editor.FontSize(), desktop + 2);
        wheel(-120, Qt::ControlModifier);
        QCOMPARE(editor.FontSize(), desktop + 1);
        wheel(120, Qt::NoModifier);  // scrolls, does not zoom
        QCOMPARE(editor.FontSize(), desktop + 1);
        for (int i = 0; i < 100; ++i)
            editor.RunCommand(KPadCommand::ZoomIn);
        QCOMPARE(editor.FontSize(), KPadEditor::kMaxFontSize);
        for (int i = 0; i < 100; ++i)
            editor.RunCommand(KPadCommand::ZoomOut);
        QCOMPARE(editor.FontSize(), KPadEditor::kMinFontSize);
    }

    void StoredZoomOutOfRangeIsBroughtIn() {
        config->SetInt("View/FontSize", 5000, -1);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        QCOMPARE(Editor(dlg).FontSize(), KPadEditor::kMaxFontSize);
    }

    // Every style reads at 4.5:1 or better on the editor's base under the common styles and
    // themes, also while the window is not active yet (Adwaita greys an inactive window's
    // text). The GTK3 platform theme's palettes were read off a window under it (Debian 12's
    // GTK Adwaita, light and GTK_THEME=Adwaita:dark); the styles' own come from their plugins.
    void EveryStyleReadsWellUnderCommonThemes_data() {
        QTest::addColumn<QPalette>("palette");
        auto styled = [](const char* name) {
            const std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(name)));
            return style ? style->standardPalette() : QPalette();
        };
        auto gtk = [](QRgb text, QRgb base, QRgb inactiveText, QRgb inactiveBase) {
            QPalette palette;
            palette.setColor(QPalette::Active, QPalette::Text, QColor(text));
            palette.setColor(QPalette::Active, QPalette::Base, QColor(base));
            palette.setColor(QPalette::Inactive, QPalette::Text, QColor(inactiveText));
            palette.setColor(QPalette::Inactive, QPalette::Base, QColor(inactiveBase));
            return palette;
        };
        for (const char* style : {"Fusion", "Adwaita", "Adwaita-Dark"}) {
            QVERIFY2(QStyleFactory::keys().contains(QString::fromLatin1(style)),
                     "the Adwaita styles come with adwaita-qt6 (scripts/deps.sh test)");
            QTest::newRow(style) << styled(style);
        }
        QTest::newRow("GTK3 light") << gtk(0xff000000, 0xffffffff, 0xffbebebe, 0xffefefef);
        QTest::newRow("GTK3 dark") << gtk(0xfff0f0f0, 0xff242424, 0xff828282, 0xff323232);
    }

    void EveryStyleReadsWellUnderCommonThemes() {
        QFETCH(QPalette, palette);
        const QColor base = palette.color(QPalette::Active, QPalette::Base);
        for (QPalette::ColorGroup current : {QPalette::Active, QPalette::Inactive}) {
            palette.setCurrentColorGroup(current);
            const KPadFormats formats = PadFormats(palette);
            for (int style = 0; style < kPadStyleCount; ++style) {
                const QColor colour = formats[static_cast<size_t>(style)].foreground().color();
                QVERIFY2(ContrastRatio(colour, base) >= 4.5,
                         qPrintable(QStringLiteral("style %1: %2 on %3, %4:1")
                                        .arg(style)
                                        .arg(colour.name(), base.name())
                                        .arg(ContrastRatio(colour, base), 0, 'f', 2)));
            }
        }
    }

    // Under a dark palette results and errors read well on the base and apart from the text.
    // Measures: WCAG 2 contrast ratio against the base (at least 4.5, the level for normal
    // text), CIE76 colour difference against the text colour (at least 20).
    void DarkPalette() {
        CLintrelDlg dlg(*config);
        dlg.setPalette(::DarkPalette());
        QVERIFY(Open(dlg));
        KPadEditor& editor = Editor(dlg);
        Play(editor, QStringLiteral("2*3{>}foo{>}"));
        QCOMPARE(LineStyles(editor), QStringLiteral("irie_"));

        const QColor base = editor.palette().color(QPalette::Base);
        const QColor text = editor.palette().color(QPalette::Text);
        QCOMPARE(base, QColor(0x23, 0x26, 0x29));
        QVERIFY(IsDarkPalette(editor.palette()));
        for (KPadStyle style : {KPadStyle::Result, KPadStyle::Error, KPadStyle::Number,
                                KPadStyle::String, KPadStyle::Builtin, KPadStyle::HostFunction}) {
            const QColor colour = editor.Highlighter().Format(style).foreground().color();
            QVERIFY2(ContrastRatio(colour, base) >= 4.5, qPrintable(colour.name()));
            QVERIFY2(DeltaE(colour, text) >= 20, qPrintable(colour.name()));
        }
        const QColor result = editor.Highlighter().Format(KPadStyle::Result).foreground().color();
        const QColor error = editor.Highlighter().Format(KPadStyle::Error).foreground().color();
        QVERIFY(DeltaE(result, error) >= 20);

        // What the window shows: the dark base, and glyphs in both colours.
        const QImage shown = dlg.grab().toImage();
        QCOMPARE(shown.pixelColor(shown.width() - 20, shown.height() - 20), base);
        QVERIFY(PixelsOf(shown, result) > 0);
        QVERIFY(PixelsOf(shown, error) > 0);

        // Back to a light palette, the styles follow.
        dlg.setPalette(QPalette(QColor(0xef, 0xef, 0xef)));
        QVERIFY(!IsDarkPalette(editor.palette()));
        const QColor light = editor.Highlighter().Format(KPadStyle::Result).foreground().color();
        QVERIFY(ContrastRatio(light, editor.palette().color(QPalette::Base)) >= 4.5);
        QCOMPARE(LineStyles(editor), QStringLiteral("irie_"));
    }
};

QTEST_MAIN(PadLookTest)
#include "PadLookTest.moc"
