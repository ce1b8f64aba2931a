#include "core/KMemory.h"

#include <cstdio>
#include <cstdlib>

void* CheckedRealloc(void* block, size_t size) {
    // A new block is taken with malloc, whose path is shorter than realloc's: the strings and
    // arrays of every evaluated line take theirs this way.
    void* p = block ? std::realloc(block, size) : std::malloc(size);
    if (!p && size > 0) {
        std::fputs("lintrel: out of memory\n", stderr);
        std::abort();
    }
    return p;
}
