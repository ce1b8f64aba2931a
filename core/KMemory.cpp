#include "core/KMemory.h"

#include <cstdio>
#include <cstdlib>

void* CheckedRealloc(void* block, size_t size) {
    void* p = std::realloc(block, size);
    if (!p && size > 0) {
        std::fputs("lintrel: out of memory\n", stderr);
        std::abort();
    }
    return p;
}
