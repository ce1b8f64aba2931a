// The C library's rules for text, whatever locale the process runs in: a desktop toolkit
// sets the user's locale, which must not turn "0.5" into "0,5" or widen what counts as white
// space. Numbers are formatted and read in CLocale(); IsCSpace is the C locale's isspace.
#pragma once

#include <locale.h>

// The C locale, made once; null only if the C library cannot make it.
locale_t CLocale();

// Blank, tab, line feed, vertical tab, form feed, carriage return.
inline bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
