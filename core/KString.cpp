// KString and the block layer: reference-counted, copy-on-write byte strings.
#include "core/KString.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CLocale.h"
#include "core/KMemory.h"

thread_local int64_t BlockBytes = 0;
thread_local int64_t BlockCount = 0;

namespace {

int UnitsOf(const KStringBlock* b) {
    return (b->capacity + 12) / 16;
}

const char kEmpty[1] = {0};

// Formats in the C locale whatever locale the process runs in (a desktop toolkit sets
// the user's), so that numbers are written with a decimal point everywhere.
int FormatC(char* buffer, size_t size, const char* fmt, va_list ap) {
    const locale_t c = CLocale();
    const locale_t old = c ? uselocale(c) : nullptr;
    const int n = std::vsnprintf(buffer, size, fmt, ap);
    if (old) uselocale(old);
    return n;
}

}  // namespace

// ---- the block layer ----

namespace {

// Blocks of up to kCachedUnits units that are freed wait on a list per size and are handed out
// again: most strings of an evaluated line are a few bytes long and live for that line only,
// and taking a block off such a list costs a small part of the general heap's allocate and
// free. Each thread has its own lists, at most kCacheDepth blocks long, given back to the heap
// when the thread ends; blocks freed after that (by the destructors of static strings) go
// straight to the heap. Under AddressSanitizer every block goes straight to the heap, so that
// the sanitizer sees the life of each.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCacheBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCacheBlocks = false;
#else
constexpr bool kCacheBlocks = true;
#endif
#else
constexpr bool kCacheBlocks = true;
#endif
constexpr int kCachedUnits = 4;  // strings of up to 51 bytes
constexpr int kCacheDepth = 64;  // blocks kept per size

// Plain data without a destructor, so that it can be reached at any time in the thread's life.
struct KBlockCache {
    struct Free {
        Free* next;  // a waiting block's first bytes link it to the next
    };
    Free* lists[kCachedUnits + 1];  // by unit count
    int lengths[kCachedUnits + 1];
    bool closed;  // the thread is ending: nothing is kept any more
};
thread_local KBlockCache blockCache = {};

// Gives the blocks the thread kept back to the heap when the thread ends.
struct KBlockCacheCloser {
    KBlockCacheCloser() = default;
    KBlockCacheCloser(const KBlockCacheCloser&) = delete;
    KBlockCacheCloser& operator=(const KBlockCacheCloser&) = delete;
    ~KBlockCacheCloser() {
        KBlockCache& cache = blockCache;
        cache.closed = true;
        for (KBlockCache::Free*& list : cache.lists)
            while (list) {
                KBlockCache::Free* next = list->next;
                std::free(list);
                list = next;
            }
    }
};

// Keeps a freed block of the given unit count for reuse; false when the list is full or the
// thread is ending.
bool KeepBlock(void* block, int units) {
    static thread_local KBlockCacheCloser closer;  // made with the first block kept
    KBlockCache& cache = blockCache;
    if (cache.closed || cache.lengths[units] >= kCacheDepth) return false;
    auto* waiting = static_cast<KBlockCache::Free*>(block);
    waiting->next = cache.lists[units];
    cache.lists[units] = waiting;
    ++cache.lengths[units];
    return true;
}

}  // namespace

void* BlockAlloc(int units) {
    BlockBytes += int64_t{16} * units;
    BlockCount += 1;
    if (kCacheBlocks && units <= kCachedUnits) {
        KBlockCache& cache = blockCache;
        if (KBlockCache::Free* block = cache.lists[units]) {
            cache.lists[units] = block->next;
            --cache.lengths[units];
            return block;
        }
    }
    return CheckedRealloc(nullptr, static_cast<size_t>(units) * 16);
}

void BlockFree(void* block, int units) {
    if (!block) return;
    BlockCount -= 1;
    BlockBytes -= int64_t{16} * units;
    if (kCacheBlocks && units <= kCachedUnits && KeepBlock(block, units)) return;
    std::free(block);
}

void* BlockRealloc(void* block, int oldUnits, int newUnits) {
    if (!block) return BlockAlloc(newUnits);
    void* p = CheckedRealloc(block, static_cast<size_t>(newUnits) * 16);
    BlockBytes += int64_t{16} * (newUnits - oldUnits);
    return p;
}

// ---- construction and lifetime ----

int KString::CapacityFor(int n) {
    return ((std::max(n, 4) + 11) & ~15) + 4;
}

KStringBlock* KString::NewBlock(int n) {
    int cap = CapacityFor(n);
    auto* b = static_cast<KStringBlock*>(BlockAlloc((cap + 12) / 16));
    b->refs = 1;
    b->capacity = cap;
    b->length = -1;
    b->Chars()[0] = 0;
    return b;
}

KStringBlock* KString::BlockOf(const char* s, int n) {
    KStringBlock* b = NewBlock(n + 1);
    char* c = b->Chars();
    std::memcpy(c, s, static_cast<size_t>(n));
    c[n] = 0;
    b->length = n;
    return b;
}

// A fresh block holding the n bytes at s, even when n is 0.
KString KString::FromBytes(const char* s, int n) {
    return KString(AdoptTag{}, BlockOf(s, n));
}

KString KString::FromBytes2(const char* a, int na, const char* b, int nb) {
    KStringBlock* blk = NewBlock(na + nb + 1);
    char* c = blk->Chars();
    if (na > 0) std::memcpy(c, a, static_cast<size_t>(na));
    if (nb > 0) std::memcpy(c + na, b, static_cast<size_t>(nb));
    c[na + nb] = 0;
    blk->length = na + nb;
    return KString(AdoptTag{}, blk);
}

KString::KString(const char* s) {
    if (s && *s) block = BlockOf(s, static_cast<int>(std::strlen(s)));
}

KString::KString(const char* s, int n) {
    if (!s || n <= 0) return;
    const void* nul = std::memchr(s, 0, static_cast<size_t>(n));
    if (nul) n = static_cast<int>(static_cast<const char*>(nul) - s);
    if (n > 0) block = BlockOf(s, n);
}

KString::KString(const KString& o) : block(o.block) {
    if (block) ++block->refs;
}

void KString::FreeBlock(KStringBlock* b) {
    BlockFree(b, UnitsOf(b));
}

void KString::Assign(const char* s) {
    Assign(KString(s));
}

// ---- reading ----

int KString::CountLength() const {
    if (!block) return 0;
    if (block->length < 0) {
        const char* c = block->Chars();
        const void* nul = std::memchr(c, 0, static_cast<size_t>(block->capacity - 1));
        block->length =
            nul ? static_cast<int>(static_cast<const char*>(nul) - c) : block->capacity - 1;
    }
    return block->length;
}

char KString::CharAt(int pos) const {
    if (pos < 0 || pos >= Length()) return 0;
    return block->Chars()[pos];
}

int KString::Compare(const char* s) const {
    const auto* a = reinterpret_cast<const unsigned char*>(CStr());
    const auto* b = reinterpret_cast<const unsigned char*>(s ? s : kEmpty);
    while (*a && *a == *b)
        ++a, ++b;
    if (*a == *b) return 0;
    return *a < *b ? -1 : 1;
}

bool KString::SameBytes(const KString& o, int n) const {
    return std::memcmp(block->Chars(), o.block->Chars(), static_cast<size_t>(n)) == 0;
}

int KString::Find(const char* needle, int start) const {
    int n = Length();
    if (n == 0 || start >= n) return -1;
    if (start < 0) start = 0;
    const char* c = block->Chars();
    const char* hit = std::strstr(c + start, needle ? needle : kEmpty);
    return hit ? static_cast<int>(hit - c) : -1;
}

int KString::FindLastBefore(char c, int pos) const {
    int n = Length();
    if (n == 0) return -1;
    const char* s = block->Chars();
    for (int i = std::min(pos, n) - 1; i >= 0; --i)
        if (s[i] == c) return i;
    return -1;
}

// ---- building new strings ----

KString KString::Mid(int start, int count) const {
    int len = Length();
    if (len == 0 || start < 0) return KString();
    int n = std::min(len - start, count);
    if (n < 0) return KString();
    return FromBytes(block->Chars() + start, n);
}

KString KString::MidFrom(int start) const {
    int len = Length();
    if (len == 0) return KString();
    if (start < 0) start = 0;
    int n = len - start;
    if (n < 0) return KString();
    return FromBytes(block->Chars() + start, n);
}

KString KString::Concat(const KString& a, const char* s) {
    if (a.Length() == 0) return KString(s);
    if (!s) s = kEmpty;
    return FromBytes2(a.CStr(), a.Length(), s, static_cast<int>(std::strlen(s)));
}

KString KString::Concat(const KString& a, const KString& b) {
    if (a.Length() == 0) return b;
    if (b.Length() == 0) return a;
    return FromBytes2(a.CStr(), a.Length(), b.CStr(), b.Length());
}

KString KString::Concat(const char* s, const KString& b) {
    if (b.Length() == 0) return KString(s);
    if (!s) s = kEmpty;
    return FromBytes2(s, static_cast<int>(std::strlen(s)), b.CStr(), b.Length());
}

namespace {
char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
}  // namespace

// A fresh copy of s with the same capacity, every byte passed through map.
template <typename Map>
KString KString::CopyMapped(const KString& s, Map map) {
    int n = s.Length();
    if (n == 0) return KString();
    KStringBlock* b = NewBlock(s.block->capacity);
    const char* from = s.block->Chars();
    char* to = b->Chars();
    for (int i = 0; i < n; ++i)
        to[i] = map(from[i]);
    to[n] = 0;
    b->length = n;
    return KString(AdoptTag{}, b);
}

KString KString::Upper() const {
    return CopyMapped(*this, AsciiUpper);
}
KString KString::Lower() const {
    return CopyMapped(*this, AsciiLower);
}

KString KString::Repeat(int n) const {
    if (n <= 0) return KString();
    if (n == 1) return *this;
    int len = Length();
    int64_t total = static_cast<int64_t>(len) * n;
    if (total > kMaxLength) return KString();
    KStringBlock* b = NewBlock(static_cast<int>(total) + 3);
    char* c = b->Chars();
    for (int i = 0; i < n && len > 0; ++i)
        std::memcpy(c + static_cast<int64_t>(i) * len, CStr(), static_cast<size_t>(len));
    c[total] = 0;
    return KString(AdoptTag{}, b);  // length stays -1 until asked for
}

KString KString::Format(const char* fmt, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    FormatC(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return KString(buf);
}

void KString::SetFormatted(const char* fmt, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    int n = FormatC(buf, sizeof buf, fmt, ap);
    va_end(ap);
    n = std::clamp(n, 0, static_cast<int>(sizeof buf) - 1);
    MakeWritable(n + 3);
    std::memcpy(block->Chars(), buf, static_cast<size_t>(n));
    block->Chars()[n] = 0;
    block->length = n;
}

// ---- changing this string ----

void KString::MakeWritable(int n) {
    int cap = CapacityFor(n);
    if (!block) {
        block = NewBlock(n);
        return;
    }
    if (block->refs > 1) {
        KStringBlock* fresh = NewBlock(n);
        std::memcpy(fresh->Chars(), block->Chars(),
                    static_cast<size_t>(std::min(cap, block->capacity)));
        fresh->Chars()[cap - 1] = 0;
        fresh->length = block->length < 0 ? -1 : std::min(block->length, cap - 1);
        --block->refs;
        block = fresh;
        return;
    }
    if (block->capacity != cap) {
        int oldUnits = UnitsOf(block);
        block = static_cast<KStringBlock*>(BlockRealloc(block, oldUnits, (cap + 12) / 16));
        block->capacity = cap;
        if (block->length > cap - 1) block->length = -1;
        block->Chars()[cap - 1] = 0;
    }
}

void KString::Unshare() {
    if (!block || block->refs == 1) return;
    auto* fresh = static_cast<KStringBlock*>(BlockAlloc(UnitsOf(block)));
    std::memcpy(fresh, block, sizeof(KStringBlock) + static_cast<size_t>(block->capacity));
    fresh->refs = 1;
    --block->refs;
    block = fresh;
}

void KString::Append(const KString& o) {
    if (!block) {
        Assign(o);
        return;
    }
    if (!o.block) return;
    KString src(o);  // keeps the text alive even when o is this very string
    int len = Length();
    int olen = src.Length();
    MakeWritable(len + olen + 1);
    std::memmove(block->Chars() + len, src.CStr(), static_cast<size_t>(olen));
    block->Chars()[len + olen] = 0;
    block->length = len + olen;
}

void KString::Append(const char* s) {
    if (!block) {
        Assign(s);
        return;
    }
    if (!s) return;
    const char* own = block->Chars();
    if (s >= own && s < own + block->capacity) {  // text from inside this very block
        Append(KString(s));
        return;
    }
    int len = Length();
    int slen = static_cast<int>(std::strlen(s));
    MakeWritable(len + slen + 1);
    std::memcpy(block->Chars() + len, s, static_cast<size_t>(slen) + 1);
    block->length = len + slen;
}

void KString::TrimLeft() {
    if (!block) return;
    int n = Length();
    int i = 0;
    const auto* c = reinterpret_cast<const unsigned char*>(block->Chars());
    while (i < n && IsTrimSpace(c[i]))
        ++i;
    *this = MidFrom(i);
}

void KString::TrimRight() {
    if (!block) return;
    int i = Length() - 1;
    const auto* c = reinterpret_cast<const unsigned char*>(block->Chars());
    while (i >= 0 && IsTrimSpace(c[i]))
        --i;
    *this = Mid(0, i + 1);
}

int KString::ReplaceAll(const char* find, const char* replacement) {
    int len = Length();
    if (len == 0 || !find || !*find) return 0;
    if (!replacement) replacement = kEmpty;
    const int flen = static_cast<int>(std::strlen(find));
    const int rlen = static_cast<int>(std::strlen(replacement));

    int count = 0;
    for (int p = 0; p < len;) {
        const char* hit = std::strstr(block->Chars() + p, find);
        if (!hit) break;
        ++count;
        p = static_cast<int>(hit - block->Chars()) + flen;
    }
    if (count == 0) return 0;
    int64_t outLen = len + static_cast<int64_t>(rlen - flen) * count;
    if (outLen > kMaxLength) return 0;

    KString source(*this);  // second reference: MakeWritable now always copies
    MakeWritable(static_cast<int>(outLen) + 1);
    const char* src = source.CStr();
    char* out = block->Chars();
    int sp = 0, op = 0;
    for (int i = 0; i < count; ++i) {
        int at = static_cast<int>(std::strstr(src + sp, find) - src);
        std::memcpy(out + op, src + sp, static_cast<size_t>(at - sp));
        op += at - sp;
        sp = at + flen;
        std::memcpy(out + op, replacement, static_cast<size_t>(rlen));
        op += rlen;
    }
    std::memcpy(out + op, src + sp, static_cast<size_t>(len - sp));
    op += len - sp;
    out[op] = 0;
    block->length = op;
    return count;
}

int KString::ReplaceChar(char from, char to) {
    if (!block || from == to) return 0;
    Unshare();
    int n = Length();
    char* c = block->Chars();
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (c[i] == from) c[i] = to, ++count;
    return count;
}
