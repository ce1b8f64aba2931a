// bare_pad: the yardstick of the start-up benchmark (bench/startup.sh). A top-level window
// whose whole client area is one QPlainTextEdit set up as the pad's editor (no wrapping, no
// frame, the application's default font), showing the text of FILE (UTF-8) or nothing.
// It does nothing else: no settings, no evaluation, no icon, so the difference between its
// start-up and lintrel's is what the pad adds to Qt's own work.
//
//   bare_pad [FILE]
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare pad"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* editor = new QPlainTextEdit(&window);
    layout->addWidget(editor);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setFrameShape(QFrame::NoFrame);
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bare_pad: cannot read %s\n", argv[1]);
            return 2;
        }
        editor->setPlainText(QString::fromUtf8(file.readAll()));
    }
    window.resize(400, 300);
    window.show();
    return QApplication::exec();
}
