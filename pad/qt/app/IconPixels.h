// IconPixels: the window icon's sizes as pixels, made at build time from the PNG sizes in
// data/icons/hicolor (MakeIconPixels), so that no PNG is decoded at start-up.
#pragma once

// One size of the icon: size x size pixels, QImage::Format_ARGB32_Premultiplied.
struct KIconImage {
    int size;
    const unsigned char* pixels;
};

extern const KIconImage kIconImages[];
extern const int kIconImageCount;
