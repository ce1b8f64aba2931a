// KString: the one string type of Lintrel.
//
// An 8-bit, NUL-terminated byte string held through a handle of one pointer. The null
// handle is the empty string; copies share one heap block (reference counted, not
// thread-safe) and every change first makes the block exclusive (copy-on-write). The
// block caches the length, computed lazily. Blocks come in whole 16-byte units from the
// block layer below, which counts the bytes and blocks it hands out.
#pragma once

#include <string_view>

#include <cstdint>

// ---- Block layer: whole 16-byte units of the general heap, with two counters. ----

// Bytes held in blocks and the number of live blocks, counted by each thread for the blocks it
// takes and gives back (a block given back on another thread than took it moves the count);
// read by tests. Per thread, so that a thread of its own (the settings writer) never races
// the user interface's counts.
extern thread_local int64_t BlockBytes;
extern thread_local int64_t BlockCount;

// Storage of units x 16 bytes; counts one block. Short blocks given back before may be handed
// out again (see the .cpp file).
void* BlockAlloc(int units);
// Gives back a block of the given unit count, to the heap or kept for reuse; a null block does
// nothing.
void BlockFree(void* block, int units);
// Resizes a block, keeping its contents up to the smaller size; a null block is allocated.
void* BlockRealloc(void* block, int oldUnits, int newUnits);

// Header of a string block; the characters follow it directly, `capacity` bytes of them.
struct KStringBlock {
    int32_t refs;      // handles sharing the block
    int32_t capacity;  // bytes for the characters, terminator included: 16k+4
    int32_t length;    // cached length, -1 while not computed

    char* Chars() { return reinterpret_cast<char*>(this + 1); }
};
static_assert(sizeof(KStringBlock) == 12, "the header fills the first 12 bytes of a unit");

class KString {
public:
    // Smallest capacity of the form 16k+4 that holds n bytes (terminator included).
    static int CapacityFor(int n);
    // The largest length a string may have; longer results are refused (see Repeat).
    static constexpr int kMaxLength = 0x3FFFFFF0;

    KString() = default;
    KString(const char* s);         // NOLINT: implicit on purpose, C strings convert freely
    KString(const char* s, int n);  // the first n bytes of s (n <= 0: empty)
    KString(const KString& o);
    KString(KString&& o) noexcept : block(o.block) { o.block = nullptr; }
    ~KString() { Release(); }

    KString& operator=(const KString& o) {
        Assign(o);
        return *this;
    }
    KString& operator=(KString&& o) noexcept {
        if (this != &o) {
            Release();
            block = o.block;
            o.block = nullptr;
        }
        return *this;
    }
    KString& operator=(const char* s) {
        Assign(s);
        return *this;
    }

    // The three below run for nearly every string the language touches, so their common
    // case is written here, where callers can inline it.
    void Release() {
        if (!block) return;
        if (--block->refs == 0) FreeBlock(block);
        block = nullptr;
    }
    void Assign(const KString& o) {
        // The source's count rises first, so that assigning a string to itself is safe.
        if (o.block) ++o.block->refs;
        KStringBlock* old = block;
        block = o.block;
        if (old && --old->refs == 0) FreeBlock(old);
    }
    void Assign(const char* s);

    int Length() const {
        if (!block) return 0;
        return block->length >= 0 ? block->length : CountLength();
    }
    const char* CStr() const { return block ? block->Chars() : ""; }
    char CharAt(int pos) const;
    bool IsEmpty() const { return Length() == 0; }

    // -1, 0 or +1, bytes compared as unsigned; null handle and null s count as "".
    int Compare(const char* s) const;
    bool Equals(const KString& o) const {
        const int n = Length();
        if (n != o.Length()) return false;
        return n == 0 || block == o.block || SameBytes(o, n);
    }
    bool Less(const KString& b) const { return Compare(b.CStr()) < 0; }
    bool LessOrEqual(const KString& b) const { return Compare(b.CStr()) <= 0; }
    bool GreaterOrEqual(const KString& b) const { return Compare(b.CStr()) >= 0; }

    // Position of needle at or after start (start >= 0), or -1.
    int Find(const char* needle, int start) const;
    // Last position among pos-1 down to 0 holding c, or -1.
    int FindLastBefore(char c, int pos) const;
    int FindLast(char c) const { return FindLastBefore(c, Length()); }

    KString Mid(int start, int count) const;
    KString MidFrom(int start) const;
    static KString Concat(const KString& a, const char* s);
    static KString Concat(const KString& a, const KString& b);
    static KString Concat(const char* s, const KString& b);
    KString Upper() const;
    KString Lower() const;
    // n copies; a result longer than kMaxLength is refused and gives the empty string.
    KString Repeat(int n) const;

    // printf-style, at most 4095 characters (longer output is cut).
    static KString Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    void SetFormatted(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    void Append(const KString& o);
    void Append(const char* s);
    void TrimLeft();
    void TrimRight();
    int ReplaceAll(const char* find, const char* replacement);
    int ReplaceChar(char from, char to);

    // Inspection for tests and diagnostics.
    const KStringBlock* Block() const { return block; }
    int Refs() const { return block ? block->refs : 0; }
    int Capacity() const { return block ? block->capacity : 0; }

    static bool IsTrimSpace(unsigned char c) {
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0;
    }
    // s without the trim spaces at either end, as TrimRight and TrimLeft leave a string.
    static std::string_view Trimmed(std::string_view s) {
        while (!s.empty() && IsTrimSpace(static_cast<unsigned char>(s.back())))
            s.remove_suffix(1);
        while (!s.empty() && IsTrimSpace(static_cast<unsigned char>(s.front())))
            s.remove_prefix(1);
        return s;
    }

private:
    struct AdoptTag {};
    KString(AdoptTag, KStringBlock* b) : block(b) {}
    static KStringBlock* NewBlock(int n);
    static void FreeBlock(KStringBlock* b);
    // Whether the first n bytes of this and o are the same.
    bool SameBytes(const KString& o, int n) const;
    // Length() when the block does not know it yet: counts and remembers it.
    int CountLength() const;
    // A fresh block holding the n bytes at s (n >= 0), its length set.
    static KStringBlock* BlockOf(const char* s, int n);
    static KString FromBytes(const char* s, int n);
    static KString FromBytes2(const char* a, int na, const char* b, int nb);
    template <typename Map>
    static KString CopyMapped(const KString& s, Map map);
    void MakeWritable(int n);
    void Unshare();

    KStringBlock* block = nullptr;
};
