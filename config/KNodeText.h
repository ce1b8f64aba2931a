// KNodeText: the name or the value of a settings node, a byte string kept in the node itself
// when it is short. A long pad stores each of its lines as a node whose name ("Line_12") and
// value are mostly a dozen bytes; held as KStrings they would take a heap block each, three
// times the bytes they hold. Up to kInline bytes live inside the 16-byte object; a longer
// text has a heap copy of its own. The text is NUL-terminated, so CStr() reads as a C string,
// and it turns into a KString wherever one is wanted (a copy). Copies are deep.
#pragma once

#include <cstdint>

#include "core/KString.h"

class KNodeText {
public:
    static constexpr int kInline = 14;  // bytes held inside, the terminator besides

    KNodeText() { Clear(); }
    KNodeText(const KString& s) { Set(s.CStr(), s.Length()); }  // NOLINT: as a KString would
    KNodeText(const char* s, int n) { Set(s, n); }
    KNodeText(const KNodeText& o) { Set(o.CStr(), o.Length()); }
    KNodeText& operator=(const KNodeText& o);
    KNodeText& operator=(const KString& s);
    KNodeText& operator=(const char* s);
    ~KNodeText() { Release(); }

    const char* CStr() const { return IsHeap() ? HeapChars() : bytes; }
    int Length() const { return IsHeap() ? HeapLength() : bytes[kTag]; }
    bool IsEmpty() const { return Length() == 0; }
    // -1, 0 or +1, bytes compared as unsigned as KString::Compare does; null s counts as "".
    int Compare(const char* s) const;
    bool Equals(const KString& o) const;
    operator KString() const { return KString(CStr(), Length()); }  // NOLINT: implicit

private:
    // The last byte tells the length of an inner text, or kHeap; a heap text keeps its
    // pointer and length at the start.
    static constexpr int kTag = 15;
    static constexpr char kHeap = -1;
    bool IsHeap() const { return bytes[kTag] == kHeap; }
    char* HeapChars() const;
    int HeapLength() const;
    void Clear() {
        bytes[0] = 0;
        bytes[kTag] = 0;
    }
    void Set(const char* s, int n);  // s holds n bytes (n <= 0: empty)
    void Release();

    alignas(8) char bytes[16];
};
static_assert(sizeof(KNodeText) == 16, "a node's name and value take 16 bytes each");
