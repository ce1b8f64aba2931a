// KChildIndex: open addressing with linear probing over child indexes.
#include "config/KChildIndex.h"

#include <cstring>

#include "config/KConfigNode.h"

namespace {

// Bytes are taken as unsigned, so names beyond ASCII hash the same whether char is signed or not.
// The final fold brings the upper half into the low bits, which are what the table's mask uses.
uint32_t HashBytes(const char* s, int n) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (int i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(s[i]);
        h *= 1099511628211ull;
    }
    return static_cast<uint32_t>(h ^ (h >> 32));
}

bool NameIs(const KConfigNode* node, const char* name, int length) {
    return node->name.Length() == length &&
           std::memcmp(node->name.CStr(), name, static_cast<size_t>(length)) == 0;
}

}  // namespace

void KChildIndex::Build(const KNodeList& children) {
    // The size stays a power of two because size - 1 serves as the mask. 12 children fit in 16
    // slots (48 <= 48); 13 need 32 (52 > 48).
    size_t size = 16;
    while (static_cast<size_t>(children.count) * 4 > size * 3)
        size *= 2;
    slots.assign(size, 0);
    covered = 0;
    for (int i = 0; i < children.count; ++i)
        Insert(children, i);
}

void KChildIndex::Append(const KNodeList& children) {
    // The count already includes the new child, so a rebuild takes it in too. A table never built
    // has no slots and lands here with its first child.
    if (!Roomy(children.count)) {
        Build(children);
        return;
    }
    Insert(children, children.count - 1);
}

void KChildIndex::Insert(const KNodeList& children, int index) {
    const KNodeText& name = children[index]->name;
    const size_t mask = slots.size() - 1;
    size_t at = HashBytes(name.CStr(), name.Length()) & mask;
    // The quarter of the slots kept empty guarantees that this probe, and the one in Find, comes
    // to an end.
    for (; slots[at] != 0; at = (at + 1) & mask) {
        if (NameIs(children[slots[at] - 1], name.CStr(), name.Length())) {
            covered = index + 1;  // an earlier child of that name stays the one found
            return;
        }
    }
    slots[at] = index + 1;
    covered = index + 1;
}

int KChildIndex::Find(const KNodeList& children, const char* name, int length) const {
    // Without slots the mask would wrap around to the largest size_t and the probe would read
    // outside the vector.
    if (slots.empty()) return -1;
    const size_t mask = slots.size() - 1;
    for (size_t at = HashBytes(name, length) & mask; slots[at] != 0; at = (at + 1) & mask) {
        if (NameIs(children[slots[at] - 1], name, length)) return slots[at] - 1;
    }
    return -1;
}
