// KNodeText: short texts inside, long ones on the heap.
#include "config/KNodeText.h"

#include <cstdlib>
#include <cstring>

#include "core/KMemory.h"

// A text takes one of two forms, told apart by the last byte: up to 14 bytes sit in the object
// with their length as the tag, and from 15 on a heap block holds them, its pointer and length
// stored up front under tag -1. Set overwrites the old form without freeing it, so assignments
// call Release first, and constructors may run it on raw bytes.
void KNodeText::Set(const char* s, int n) {
    if (n <= 0 || !s) {
        Clear();
        return;
    }
    if (n <= kInline) {
        std::memcpy(bytes, s, static_cast<size_t>(n));
        bytes[n] = 0;
        bytes[kTag] = static_cast<char>(n);
        return;
    }
    auto* chars = static_cast<char*>(CheckedRealloc(nullptr, static_cast<size_t>(n) + 1));
    std::memcpy(chars, s, static_cast<size_t>(n));
    chars[n] = 0;
    const int32_t length = n;
    std::memcpy(bytes, &chars, sizeof chars);
    std::memcpy(bytes + sizeof chars, &length, sizeof length);
    bytes[kTag] = kHeap;
}

char* KNodeText::HeapChars() const {
    char* chars;
    std::memcpy(&chars, bytes, sizeof chars);
    return chars;
}

int KNodeText::HeapLength() const {
    int32_t length;
    std::memcpy(&length, bytes + sizeof(char*), sizeof length);
    return length;
}

void KNodeText::Release() {
    if (IsHeap()) std::free(HeapChars());
    Clear();
}

KNodeText& KNodeText::operator=(const KNodeText& o) {
    // Assigning a text to itself would otherwise free the characters about to be copied.
    if (this != &o) {
        Release();
        Set(o.CStr(), o.Length());
    }
    return *this;
}

KNodeText& KNodeText::operator=(const KString& s) {
    Release();
    Set(s.CStr(), s.Length());
    return *this;
}

KNodeText& KNodeText::operator=(const char* s) {
    return *this = KString(s);
}

int KNodeText::Compare(const char* s) const {
    const int c = std::strcmp(CStr(), s ? s : "");
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool KNodeText::Equals(const KString& o) const {
    // The length test comes first so that memcmp stays inside both texts; bytes after an inner NUL
    // count here, while Compare stops at it.
    return Length() == o.Length() &&
           std::memcmp(CStr(), o.CStr(), static_cast<size_t>(Length())) == 0;
}
