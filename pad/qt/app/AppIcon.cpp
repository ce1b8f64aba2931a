/*
 * Builds one icon from a table of square pixel images.
 */
#include "pad/qt/app/AppIcon.h"

#include <QImage>
#include <QPixmap>

#include "pad/qt/app/IconPixels.h"

QIcon LintrelIcon() {
    QIcon icon;
    for (int i = 0; i < kIconImageCount; ++i) {
        const KIconImage& image = kIconImages[i];
        // Rows are size pixels of 4 bytes without padding, hence the stride.
        icon.addPixmap(
            QPixmap::fromImage(QImage(image.pixels, image.size, image.size, image.size * 4,
                                      QImage::Format_ARGB32_Premultiplied)));
    }
    return icon;
}
