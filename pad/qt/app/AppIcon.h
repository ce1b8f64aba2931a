// AppIcon: the pad's icon, from the pixels of its PNG sizes compiled into the program
// (IconPixels.h), so that no image is decoded at start-up.
#pragma once

#include <QIcon>

// The pad's icon in all the sizes it ships with.
QIcon LintrelIcon();
