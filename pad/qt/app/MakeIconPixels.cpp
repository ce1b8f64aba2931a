// MakeIconPixels: a build-time tool that turns the icon's PNG sizes into C++ source holding
// their pixels, ready for a QImage, so the window gets its icon without decoding PNGs at every
// start.
//
//   MakeIconPixels OUTPUT.cpp SIZE=FILE.png...
//
// Writes kIconImages (declared in pad/qt/app/IconPixels.h): one entry a size, in the order given,
// with its pixels as QImage::Format_ARGB32_Premultiplied in this machine's byte order. Exit
// status 1 when a file cannot be read or is not SIZE pixels square, 2 for a usage error.
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: MakeIconPixels OUTPUT.cpp SIZE=FILE.png...\n");
        return 2;
    }
    QByteArray out =
        "// Made by MakeIconPixels from the icon's PNG sizes; do not edit.\n"
        "#include \"pad/qt/app/IconPixels.h\"\n\nnamespace {\n";
    QByteArray table = "}  // namespace\n\nconst KIconImage kIconImages[] = {\n";
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const qsizetype eq = arg.indexOf('=');
        bool ok = false;
        const int size = arg.left(eq).toInt(&ok);
        if (eq < 0 || !ok || size <= 0) {
            std::fprintf(stderr, "MakeIconPixels: not SIZE=FILE: %s\n", argv[i]);
            return 2;
        }
        QImage image(arg.mid(eq + 1));
        if (image.isNull() || image.size() != QSize(size, size)) {
            std::fprintf(stderr, "MakeIconPixels: no %dx%d image in %s\n", size, size, argv[i]);
            return 1;
        }
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        const QByteArray name = "kPixels" + QByteArray::number(size);
        out += "alignas(4) const unsigned char " + name + "[] = {";
        for (int y = 0; y < size; ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < size * 4; ++x) {
                if ((y * size * 4 + x) % 24 == 0) out += "\n   ";
                out += ' ' + QByteArray::number(line[x]) + ',';
            }
        }
        out += "\n};\n";
        table += "    {" + QByteArray::number(size) + ", " + name + "},\n";
    }
    out += table + "};\n\nconst int kIconImageCount = " + QByteArray::number(argc - 2) + ";\n";
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "MakeIconPixels: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
