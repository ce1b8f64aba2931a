/*
 * Goes by the platform name's prefix, so "wayland-egl" counts as Wayland too.
 */
#include "pad/qt/WindowSystem.h"

#include <QGuiApplication>

bool WindowPositionsKnown() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
