// KNameIndex: the one way Lintrel finds a name among many, an open-addressing table of the
// names' FNV-1a hashes with linear probing. It stores row numbers only and compares against
// the rows' own names, so a confirmed hit is always the row a search from the first row would
// find: the first of equal names.
//
// Two forms share the hash: KFixedNameIndex, made at compile time from a table of rows with a
// `name` (the built-ins' tables), and KNameIndex, made at run time over a list whose names it
// reads through a function (the interpreter's function table, a settings node's children).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// FNV-1a of n bytes.
constexpr uint32_t NameHash(const char* s, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
    return h;
}

// FNV-1a of a NUL-terminated text.
constexpr uint32_t NameHash(const char* s) {
    size_t n = 0;
    while (s[n])
        ++n;
    return NameHash(s, n);
}

// Whether two NUL-terminated texts are equal, for checks at compile time.
constexpr bool SameName(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// Slots: a power of two at least twice the number of rows, so that probes stay short.
template <int Slots>
class KFixedNameIndex {
public:
    static_assert((Slots & (Slots - 1)) == 0, "a power of two");

    template <typename Row, size_t N>
    constexpr explicit KFixedNameIndex(const Row (&rows)[N]) : names{}, table{} {
        static_assert(2 * N <= Slots, "room for every name");
        for (int& s : table)
            s = -1;
        for (size_t r = 0; r < N; ++r) {
            names[r] = rows[r].name;
            uint32_t at = NameHash(rows[r].name) & (Slots - 1);
            while (table[at] >= 0)
                at = (at + 1) & (Slots - 1);
            table[at] = static_cast<int>(r);
        }
    }

    // The row named text, or -1.
    int Find(std::string_view text) const {
        for (uint32_t at = NameHash(text.data(), text.size()) & (Slots - 1); table[at] >= 0;
             at = (at + 1) & (Slots - 1))
            if (names[table[at]] == text) return table[at];
        return -1;
    }

private:
    std::array<std::string_view, Slots / 2> names;
    std::array<int, Slots> table;
};

// An index of a list of names that may grow. nameAt(i) gives the name of row i as a
// std::string_view; a row's name must not change while the row is indexed. At most three
// quarters of the table are used.
class KNameIndex {
public:
    // Indexes rows 0 to count - 1.
    template <typename NameAt>
    void Build(int count, NameAt nameAt) {
        size_t size = 16;
        while (static_cast<size_t>(count) * 4 > size * 3)
            size *= 2;
        table.assign(size, 0);
        covered = 0;
        for (int i = 0; i < count; ++i)
            Insert(i, nameAt);
    }

    // Takes note of row count - 1, just appended to a list of which the index covered the rest.
    template <typename NameAt>
    void Append(int count, NameAt nameAt) {
        if (static_cast<size_t>(count) * 4 > table.size() * 3) {
            Build(count, nameAt);
            return;
        }
        Insert(count - 1, nameAt);
    }

    // The first row named name, or -1.
    template <typename NameAt>
    int Find(std::string_view name, NameAt nameAt) const {
        if (table.empty()) return -1;
        const size_t mask = table.size() - 1;
        for (size_t at = NameHash(name.data(), name.size()) & mask; table[at] != 0;
             at = (at + 1) & mask)
            if (nameAt(table[at] - 1) == name) return table[at] - 1;
        return -1;
    }

    // How many rows the index covers; a list of another length needs a Build.
    int Covered() const { return covered; }

private:
    template <typename NameAt>
    void Insert(int row, NameAt nameAt) {
        const std::string_view name = nameAt(row);
        const size_t mask = table.size() - 1;
        size_t at = NameHash(name.data(), name.size()) & mask;
        for (; table[at] != 0; at = (at + 1) & mask) {
            if (nameAt(table[at] - 1) == name) {
                covered = row + 1;  // an earlier row of that name stays the one found
                return;
            }
        }
        table[at] = row + 1;
        covered = row + 1;
    }

    std::vector<int32_t> table;  // row + 1; 0 is an empty slot
    int covered = 0;
};
