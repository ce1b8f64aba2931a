#include "pad/qt/help/KReferenceWindow.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "pad/help/Reference.h"
#include "pad/qt/editor/KPadStyles.h"

namespace {

// Where the frame is not known, it may take up to this share of the screen's area (1 / n).
constexpr int kUnknownFrameShare = 10;

QString Html(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toHtmlEscaped();
}

// Lines of code in the fixed-width font: line feeds become line breaks, blanks stay.
QString Code(const std::string& s, const QString& family, const QColor& colour) {
    QString html = Html(s);
    html.replace(u' ', QStringLiteral("&nbsp;"));
    html.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<span style=\"font-family:'%1'; color:%2\">%3</span>")
        .arg(family, colour.name(), html);
}

// "FUNCTIONS" as "Functions": headings read as headings, not as shouting.
QString Heading(const std::string& section) {
    QString text = QString::fromUtf8(section.c_str()).toLower();
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text.toHtmlEscaped();
}

}  // namespace

KReferenceWindow::KReferenceWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      filter(new QLineEdit(this)),
      mode(new QLabel(this)),
      view(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("referenceWindow"));
    setWindowTitle(QStringLiteral("Lintrel reference"));
    filter->setObjectName(QStringLiteral("referenceFilter"));
    filter->setPlaceholderText(QStringLiteral("Find: any words, e.g. hex, string, precedence"));
    filter->setClearButtonEnabled(true);
    mode->setTextFormat(Qt::PlainText);
    mode->setWordWrap(true);
    mode->hide();
    view->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(mode);
    layout->addWidget(view);
    resize(560, 640);
    connect(filter, &QLineEdit::textChanged, this, &KReferenceWindow::Fill);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void KReferenceWindow::ShowReference(bool usualPrecedence, bool preciseNumbers) {
    usual = usualPrecedence;
    precise = preciseNumbers;
    Fill();
    FitScreen();
    show();
    raise();
    activateWindow();
    filter->setFocus(Qt::ShortcutFocusReason);
    filter->selectAll();
}

void KReferenceWindow::SetLanguage(bool usualPrecedence, bool preciseNumbers) {
    if (usualPrecedence == usual && preciseNumbers == precise) return;
    usual = usualPrecedence;
    precise = preciseNumbers;
    if (isVisible()) Fill();
}

void KReferenceWindow::FitScreen() {
    // The pad's screen, where the window manager puts a window of the pad's.
    const QWidget* pad = parentWidget() ? parentWidget()->window() : this;
    const QScreen* on = pad->screen();
    if (!on) return;
    const QRect area = on->availableGeometry();
    // Until the window was first shown and framed, the pad's frame stands for its own.
    const bool shownBefore = windowHandle() != nullptr;
    const QWidget* framed = shownBefore ? this : pad;
    QSize frame = framed->frameGeometry().size() - framed->size();
    // A frame nobody tells of (a Wayland compositor's decoration) still takes room.
    if (frame.isNull()) frame = area.size() / kUnknownFrameShare;
    const QSize most = (area.size() - frame).expandedTo(minimumSizeHint());
    if (width() > most.width() || height() > most.height())
        resize(std::min(width(), most.width()), std::min(height(), most.height()));
    if (!shownBefore) return;  // the window manager places it
    // Shown before, and left partly off this screen: back onto it.
    const QRect now = frameGeometry();
    const int x =
        std::clamp(now.x(), area.left(), std::max(area.left(), area.right() + 1 - now.width()));
    const int y =
        std::clamp(now.y(), area.top(), std::max(area.top(), area.bottom() + 1 - now.height()));
    if (x != now.x() || y != now.y()) move(x, y);
}

QString KReferenceWindow::ShownText() const {
    return view->toPlainText();
}

void KReferenceWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) &&
        isVisible())
        Fill();
}

void KReferenceWindow::Fill() {
    if (filling) return;  // a palette change caused by the filling itself
    filling = true;
    // The choices of the pad's context menu that change what the entries say.
    QStringList modes;
    if (usual) modes << QStringLiteral("Usual precedence is on: operators group as in C.");
    if (precise)
        modes << QStringLiteral(
            "Precise numbers are on: decimals of 34 digits, written with "
            "up to 20.");
    mode->setText(modes.join(QLatin1Char(' ')));
    mode->setVisible(!modes.isEmpty());
    const QPalette& colours = view->palette();
    const KPadFormats formats = PadFormats(colours);
    const auto colour = [&formats](KPadStyle style) {
        return formats[static_cast<size_t>(style)].foreground().color();
    };
    const QColor text = colours.color(QPalette::Active, QPalette::Text);
    const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    const std::string words = filter->text().toStdString();

    QString html;
    std::string section;
    int shown = 0;
    for (const KReferenceEntry& e : ReferenceEntries(usual, precise)) {
        if (!ReferenceMatches(e, words)) continue;
        ++shown;
        if (e.section != section) {
            section = e.section;
            html += QStringLiteral("<h3>%1</h3>").arg(Heading(section));
        }
        html += QStringLiteral("<p><b>%1</b><br>%2")
                    .arg(Code(e.title, family, text), Html(e.description));
        if (!e.example.empty()) {
            html += QStringLiteral("<br>%1&nbsp;&nbsp;&rArr;&nbsp;&nbsp;%2")
                        .arg(Code(e.example, family, colour(KPadStyle::Name)),
                             Code(e.result, family,
                                  colour(e.resultIsError ? KPadStyle::Error : KPadStyle::Result)));
        }
        html += QStringLiteral("</p>");
    }
    if (shown == 0) {
        html = QStringLiteral("<p>No entry holds every word of \"%1\".</p>")
                   .arg(filter->text().toHtmlEscaped());
    }
    view->setHtml(html);
    filling = false;
}
