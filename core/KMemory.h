// Heap storage that never comes back null: when the heap cannot deliver, the process stops
// loudly ("lintrel: out of memory" on standard error, then abort) rather than let a caller
// write through a null pointer. Used by the string blocks, the arrays and the token buffer.
#pragma once

#include <cstddef>

// Resizes block (null: allocates) to size bytes, keeping its contents up to the smaller size.
void* CheckedRealloc(void* block, size_t size);
