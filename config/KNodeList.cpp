// KNodeList: a pointer list with doubling capacity.
#include "config/KNodeList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void KNodeList::Resize(int newCapacity) {
    if (newCapacity == 0) {
        std::free(static_cast<void*>(items));
        items = nullptr;
    } else {
        void* p = std::realloc(static_cast<void*>(items),
                               sizeof(KConfigNode*) * static_cast<size_t>(newCapacity));
        if (!p) {  // as the rest of the system: the heap is assumed to deliver
            std::fputs("lintrel: out of memory\n", stderr);
            std::abort();
        }
        items = static_cast<KConfigNode**>(p);
    }
    capacity = newCapacity;
}

int KNodeList::Add() {
    if (count == capacity) Resize(capacity < 16 ? 16 : capacity * 2);
    items[count] = nullptr;
    return count++;
}

void KNodeList::RemoveAt(int i) {
    std::memmove(static_cast<void*>(items + i), static_cast<void*>(items + i + 1),
                 sizeof(KConfigNode*) * static_cast<size_t>(count - i - 1));
    --count;
    if (count == 0) {
        Resize(0);
    } else if (capacity > 16 && count <= capacity / 4) {
        Resize(capacity / 2);  // a quarter full: give half back, without thrashing
    }
}

void KNodeList::Clear() {
    count = 0;
    Resize(0);
}
