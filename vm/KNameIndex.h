// KNameIndex: finds a name among a fixed list of names in a few steps instead of comparing it
// with each in turn.
//
// Built at compile time from a table of names (any type with a `name` member); Find gives the
// row whose name equals the text byte for byte, or -1. One comparison confirms a hit, so the
// answer is always the one a search from the first row would give for distinct names.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// FNV-1a of a NUL-terminated text.
constexpr uint32_t NameHash(const char* s) {
    uint32_t h = 2166136261u;
    for (; *s; ++s)
        h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
    return h;
}

// Whether two NUL-terminated texts are equal, for checks at compile time.
constexpr bool SameName(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// Slots: a power of two at least twice the number of rows, so that probes stay short.
template <int Slots>
class KNameIndex {
public:
    static_assert((Slots & (Slots - 1)) == 0, "a power of two");

    template <typename Row, size_t N>
    constexpr explicit KNameIndex(const Row (&rows)[N]) : names{}, slots{} {
        static_assert(2 * N <= Slots, "room for every name");
        for (int& s : slots)
            s = -1;
        for (size_t r = 0; r < N; ++r) {
            names[r] = rows[r].name;
            uint32_t at = NameHash(rows[r].name) & (Slots - 1);
            while (slots[at] >= 0)
                at = (at + 1) & (Slots - 1);
            slots[at] = static_cast<int>(r);
        }
    }

    // The row named text, or -1.
    int Find(const char* text) const {
        for (uint32_t at = NameHash(text) & (Slots - 1); slots[at] >= 0;
             at = (at + 1) & (Slots - 1))
            if (std::strcmp(names[slots[at]], text) == 0) return slots[at];
        return -1;
    }

private:
    std::array<const char*, Slots / 2> names;
    std::array<int, Slots> slots;
};
