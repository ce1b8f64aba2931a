/*
 * Creates one process-wide locale object lazily, on first call.
 */
#include "core/CLocale.h"

locale_t CLocale() {
    // A failed newlocale stays null; later calls never retry.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}
