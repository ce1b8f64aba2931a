// KString and the block layer: empty forms, capacity classes, sharing, every operation.
#include "core/KString.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Copies exactly Length() bytes, so a comparison through S checks the stored length as well as the
// characters; EXPECT_STREQ on CStr() would stop at the first NUL and miss a wrong length.
std::string S(const KString& k) {
    return std::string(k.CStr(), k.Length());
}

// A zero-length block (not the null handle), as a trimmed blank line gives.
KString ZeroLengthBlock() {
    KString s("   ");
    s.TrimLeft();
    return s;
}

// Sizes are given in units of 16 bytes: 2 units count as 32 and 5 as 80. Resizing changes the
// bytes but not the number of blocks. BlockFree is told the current size, so after the resize it
// must be given 5, not 2; freeing null leaves both counters as they were, whatever size is passed.
TEST(BlockLayer, CountsBytesAndBlocks) {
    int64_t bytes = BlockBytes, count = BlockCount;
    void* b = BlockAlloc(2);
    EXPECT_EQ(BlockBytes, bytes + 32);
    EXPECT_EQ(BlockCount, count + 1);
    b = BlockRealloc(b, 2, 5);
    EXPECT_EQ(BlockBytes, bytes + 80);
    EXPECT_EQ(BlockCount, count + 1);
    BlockFree(b, 5);
    BlockFree(nullptr, 3);
    EXPECT_EQ(BlockBytes, bytes);
    EXPECT_EQ(BlockCount, count);
}

TEST(BlockLayer, StringsReturnEverything) {
    int64_t bytes = BlockBytes, count = BlockCount;
    {
        KString a("hello world, a string of two units");
        KString b = a;
        // b still shares a's block here, so the append has to give b one of its own.
        b.Append("!");
        // Concat and Upper each yield a temporary that dies at the end of this statement; only
        // what c holds may outlive it, until the scope closes.
        KString c = KString::Concat(a, b).Upper().Repeat(3);
        EXPECT_GT(BlockCount, count);
    }
    EXPECT_EQ(BlockBytes, bytes);
    EXPECT_EQ(BlockCount, count);
}

// Short blocks given back are handed out again: their contents are written anew every time,
// sizes are never mixed up, and a thread of its own (whose kept blocks go with it) disturbs
// nothing. The sanitizer build, which keeps no blocks, checks the same for the heap.
TEST(BlockLayer, BlocksGivenBackServeNewStringsWhole) {
    // Lengths 1 to 60 with their NUL spread over five capacities, 4 to 68. Lengths of one capacity
    // span at most 16 values, so their fill letters all differ: if two live strings were given the
    // same block, the later one's letter would show up in the earlier one.
    auto churn = [](int rounds) {
        for (int r = 0; r < rounds; ++r) {
            std::vector<KString> kept;
            for (int n = 1; n <= 60; ++n)
                kept.emplace_back(
                    std::string(static_cast<size_t>(n), static_cast<char>('a' + n % 26)).c_str());
            // Checked only once all 60 strings exist, so that a later string overwriting an
            // earlier one is noticed. The last character and the NUL after it are the bytes a
            // wrong size would hit first.
            for (int n = 1; n <= 60; ++n) {
                const KString& s = kept[static_cast<size_t>(n - 1)];
                if (s.Length() != n || s.CStr()[n - 1] != 'a' + n % 26 || s.CStr()[n] != 0)
                    return false;
            }
        }
        return true;
    };
    const int64_t bytes = BlockBytes, count = BlockCount;
    EXPECT_TRUE(churn(50));
    bool other = false;
    // A plain bool is enough, as it is read only after join().
    std::thread thread([&] { other = churn(50); });
    thread.join();
    EXPECT_TRUE(other);
    EXPECT_EQ(BlockBytes, bytes);
    EXPECT_EQ(BlockCount, count);
}

// Capacities are 4 plus a multiple of 16, and a request is rounded up to the next one: 5 no longer
// fits 4 and gets 20. The request includes the NUL, which is why "abcd" below already needs the
// second class.
TEST(KString, CapacityClasses) {
    struct Case {
        int request, capacity;
    } cases[] = {{0, 4}, {1, 4}, {4, 4}, {5, 20}, {20, 20}, {21, 36}, {36, 36}, {37, 52}};
    for (auto c : cases)
        EXPECT_EQ(KString::CapacityFor(c.request), c.capacity) << c.request;

    int64_t bytes = BlockBytes;
    KString three("abc");  // 3 characters + NUL fit one unit
    EXPECT_EQ(three.Capacity(), 4);
    EXPECT_EQ(BlockBytes, bytes + 16);
    KString four("abcd");
    EXPECT_EQ(four.Capacity(), 20);
}

TEST(KString, EmptyForms) {
    KString fromNull(nullptr), fromEmpty(""), byDefault;
    for (const KString* s : {&fromNull, &fromEmpty, &byDefault}) {
        EXPECT_EQ(s->Block(), nullptr);
        EXPECT_EQ(s->Length(), 0);
        EXPECT_STREQ(s->CStr(), "");
    }
    EXPECT_EQ(fromNull.CStr(), fromEmpty.CStr()) << "one shared static empty text";

    // A zero-length block must behave like the null handle in every comparison, though Block()
    // tells them apart.
    KString zero = ZeroLengthBlock();
    ASSERT_NE(zero.Block(), nullptr);
    EXPECT_EQ(zero.Length(), 0);
    EXPECT_TRUE(zero.Equals(byDefault));
    EXPECT_TRUE(byDefault.Equals(zero));
    EXPECT_EQ(zero.Compare(""), 0);
    // An empty text is not found even at position 0 of an empty string, whereas in "abcb" it is
    // found at the position where the search starts.
    EXPECT_EQ(zero.Find("", 0), -1);
    EXPECT_EQ(zero.Mid(0, 1).Length(), 0);
}

TEST(KString, CopyShareAndAssign) {
    KString a("shared");
    KString b = a;
    EXPECT_EQ(a.Block(), b.Block());
    EXPECT_EQ(a.Refs(), 2);
    b = b;  // self-assignment keeps the block
    EXPECT_EQ(a.Refs(), 2);
    // Assigning the null handle gives up b's share, so a is the sole owner again.
    b.Assign(KString());
    EXPECT_EQ(b.Block(), nullptr);
    EXPECT_EQ(a.Refs(), 1);
    b.Assign("other");
    EXPECT_EQ(S(b), "other");
}

TEST(KString, LengthIsComputedOnceAndShared) {
    KString s = KString("ab").Repeat(3);  // Repeat leaves the length to be computed
    KString t = s;
    // Reads the block's field directly, since calling s.Length() would itself fill it in. -1 means
    // not yet computed; t.Length() then stores 6 in the block both handles share, and s sees it.
    EXPECT_EQ(s.Block()->length, -1);
    EXPECT_EQ(t.Length(), 6);
    EXPECT_EQ(s.Block()->length, 6);
}

// The result is exactly -1, 0 or 1, and a null C string counts as empty. Bytes compare as
// unsigned: \xE4 is 228 and sorts after "z" at 122, where a signed char would make it negative and
// put it first.
TEST(KString, Compare) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"abc", "abd", -1}, {"abd", "abc", 1}, {"abc", "abc", 0}, {"ab", "abc", -1},
        {"\xE4", "z", 1},   {"", "", 0},       {"", "a", -1},     {"a", nullptr, 1},
        {"", nullptr, 0},   {"B", "a", -1},
    };
    for (auto c : cases)
        EXPECT_EQ(KString(c.a).Compare(c.b), c.expected) << c.a;

    KString a("a"), b("b");
    EXPECT_TRUE(a.Less(b));
    EXPECT_TRUE(a.LessOrEqual(a));
    EXPECT_FALSE(a.GreaterOrEqual(b));
}

TEST(KString, Equals) {
    EXPECT_TRUE(KString("abc").Equals(KString("abc")));
    EXPECT_FALSE(KString("abc").Equals(KString("abd")));
    EXPECT_FALSE(KString("abc").Equals(KString("ab")));
    EXPECT_FALSE(KString("a").Equals(KString()));
}

// An index outside the text, on either side, gives 0 instead of reading there.
TEST(KString, CharAt) {
    KString s("ab");
    EXPECT_EQ(s.CharAt(0), 'a');
    EXPECT_EQ(s.CharAt(1), 'b');
    EXPECT_EQ(s.CharAt(2), 0);
    EXPECT_EQ(s.CharAt(-1), 0);
    EXPECT_EQ(KString().CharAt(0), 0);
}

TEST(KString, FindAndFindLast) {
    KString s("abcb");
    EXPECT_EQ(s.Find("b", 0), 1);
    EXPECT_EQ(s.Find("b", 2), 3);
    EXPECT_EQ(s.Find("b", 4), -1);
    EXPECT_EQ(s.Find("", 2), 2);
    EXPECT_EQ(s.Find("cb", 0), 2);
    EXPECT_EQ(s.Find("x", 0), -1);
    EXPECT_EQ(KString().Find("", 0), -1);

    EXPECT_EQ(KString("a/b/c").FindLast('/'), 3);
    EXPECT_EQ(KString("abc").FindLast('/'), -1);
    // The bound itself is excluded: the slash at 3 is passed over and the one at 1 found.
    EXPECT_EQ(KString("a/b/c").FindLastBefore('/', 3), 1);
    EXPECT_EQ(KString().FindLast('/'), -1);
}

// Mid and MidFrom treat a negative start differently: Mid gives an empty string, MidFrom begins at
// 0. A count past the end is cut to what is left, so Mid(2, 100) of six characters yields four.
TEST(KString, MidAndMidFrom) {
    KString s("abcdef");
    struct Case {
        int start, count;
        const char* expected;
    } mids[] = {{2, 100, "cdef"}, {-1, 3, ""}, {7, 1, ""}, {0, 0, ""}, {1, 2, "bc"}, {6, 1, ""}};
    for (auto c : mids)
        EXPECT_EQ(S(s.Mid(c.start, c.count)), c.expected) << c.start;

    KString abc("abc");
    EXPECT_EQ(S(abc.MidFrom(-5)), "abc");
    EXPECT_EQ(S(abc.MidFrom(3)), "");
    EXPECT_EQ(S(abc.MidFrom(4)), "");
    EXPECT_EQ(S(abc.MidFrom(1)), "bc");
    EXPECT_EQ(KString().MidFrom(0).Block(), nullptr);
    EXPECT_EQ(s.Refs(), 1) << "substrings only read their source";
}

// Joining with an empty handle costs no new block, as the other operand's is shared. An empty C
// string gets no such shortcut, so code that relies on the sharing must pass a KString.
TEST(KString, Concat) {
    KString a("ab"), b("cd"), none;
    EXPECT_EQ(S(KString::Concat(a, b)), "abcd");
    EXPECT_EQ(KString::Concat(none, b).Block(), b.Block()) << "empty a shares b";
    EXPECT_EQ(KString::Concat(a, none).Block(), a.Block()) << "empty b shares a";
    EXPECT_EQ(S(KString::Concat(a, "xy")), "abxy");
    KString copy = KString::Concat(a, "");
    EXPECT_NE(copy.Block(), a.Block()) << "a then an empty C string is a new block";
    EXPECT_EQ(S(copy), "ab");
    EXPECT_EQ(S(KString::Concat(none, "xy")), "xy");
    EXPECT_EQ(S(KString::Concat("xy", b)), "xycd");
    EXPECT_EQ(S(KString::Concat("xy", none)), "xy");
}

TEST(KString, UpperAndLowerChangeOnlyAsciiLetters) {
    KString src("aBc1\xE4");
    EXPECT_EQ(S(src.Upper()), "ABC1\xE4");
    EXPECT_EQ(S(src.Lower()), "abc1\xE4");
    EXPECT_EQ(S(src), "aBc1\xE4");
    EXPECT_EQ(src.Upper().Capacity(), src.Capacity());
    EXPECT_EQ(KString().Upper().Block(), nullptr);
}

// Zero or negative counts give an empty string, and a count of 1 shares the source's block. Three
// copies of "ab" need 7 bytes with the NUL, which falls in the same class as 9, capacity 20.
TEST(KString, Repeat) {
    KString ab("ab");
    EXPECT_EQ(ab.Repeat(0).Length(), 0);
    EXPECT_EQ(ab.Repeat(-3).Length(), 0);
    {
        KString one = ab.Repeat(1);
        EXPECT_EQ(one.Block(), ab.Block());
        EXPECT_EQ(ab.Refs(), 2);
    }
    EXPECT_EQ(S(ab.Repeat(3)), "ababab");
    EXPECT_EQ(ab.Repeat(3).Capacity(), KString::CapacityFor(9));
    EXPECT_EQ(KString().Repeat(5).Length(), 0);
    // 2 * 2147483647 does not fit an int; the result is empty rather than a block of a wrapped
    // size.
    EXPECT_EQ(ab.Repeat(0x7fffffff).Length(), 0) << "a result beyond the largest string";
}

TEST(KString, FormatAndSetFormatted) {
    EXPECT_EQ(S(KString::Format("%d-%s", 42, "x")), "42-x");
    EXPECT_EQ(KString::Format("%s", "").Block(), nullptr);
    std::string big(5000, 'x');
    // Formatted text is cut at 4095 characters, without an error.
    EXPECT_EQ(KString::Format("%s", big.c_str()).Length(), 4095);

    KString s("keep");
    KString other = s;
    s.SetFormatted("%g", 0.5);
    EXPECT_EQ(S(s), "0.5");
    EXPECT_EQ(S(other), "keep");
    // "0.5" and its NUL would fit capacity 4, but SetFormatted asks for 6 and so gets 20.
    EXPECT_EQ(s.Capacity(), KString::CapacityFor(3 + 3));
}

TEST(KString, Append) {
    KString s("ab");
    KString sharer = s;
    s.Append("cd");
    EXPECT_EQ(S(s), "abcd");
    EXPECT_EQ(S(sharer), "ab");

    s.Append(KString("ef"));
    EXPECT_EQ(S(s), "abcdef");
    s.Append(KString());
    EXPECT_EQ(S(s), "abcdef");

    KString empty;
    empty.Append(sharer);
    EXPECT_EQ(empty.Block(), sharer.Block()) << "appending to the null handle shares";

    // The source lies in the very block being extended. Its bytes must be copied before that block
    // is let go, both for a handle and for a pointer into the middle of the text.
    KString self("xy");
    self.Append(self);
    EXPECT_EQ(S(self), "xyxy");
    self.Append(self.CStr() + 2);
    EXPECT_EQ(S(self), "xyxyxy");
}

// The set covers space, tab, \n, \x0b, \x0c, \r and the byte \xA0; \x01 is not in it.
TEST(KString, TrimsUseTheWhitespaceSet) {
    KString s("\t 1+2 \xA0\r");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_EQ(S(s), "1+2");

    KString blanks("   ");
    blanks.TrimRight();
    EXPECT_EQ(blanks.Length(), 0);
    EXPECT_NE(blanks.Block(), nullptr) << "an all-blank string becomes a zero-length block";

    KString kept("\x0b\x0c\n x\x01");
    kept.TrimLeft();
    kept.TrimRight();
    EXPECT_EQ(S(kept), "x\x01") << "control bytes outside the set stay";

    KString none;
    none.TrimLeft();
    EXPECT_EQ(none.Block(), nullptr);
}

TEST(KString, ReplaceAll) {
    KString s("a\nb\n");
    KString sharer = s;
    // Each replacement contains the searched "\n" itself, so the search has to go on after the
    // inserted text. The sharer keeps the old text because s is given its own block.
    EXPECT_EQ(s.ReplaceAll("\n", "\r\n"), 2);
    EXPECT_EQ(S(s), "a\r\nb\r\n");
    EXPECT_EQ(S(sharer), "a\nb\n");

    KString aaa("aaa");
    // Matches do not overlap: the one at 0 uses up two characters, and the single "a" left is no
    // match.
    EXPECT_EQ(aaa.ReplaceAll("aa", "X"), 1);
    EXPECT_EQ(S(aaa), "Xa");

    KString none("abc");
    const KStringBlock* before = none.Block();
    EXPECT_EQ(none.ReplaceAll("z", "y"), 0);
    EXPECT_EQ(none.Block(), before) << "no occurrence leaves the block alone";

    KString shrink("a--b--c");
    EXPECT_EQ(shrink.ReplaceAll("--", ""), 2);
    EXPECT_EQ(S(shrink), "abc");
    EXPECT_EQ(KString().ReplaceAll("a", "b"), 0);
}

TEST(KString, ReplaceChar) {
    KString s("a\\b\\c");
    KString sharer = s;
    EXPECT_EQ(s.ReplaceChar('\\', '/'), 2);
    EXPECT_EQ(S(s), "a/b/c");
    EXPECT_EQ(S(sharer), "a\\b\\c");
    // Replacing a character by itself reports 0, although two slashes are present.
    EXPECT_EQ(s.ReplaceChar('/', '/'), 0);
    EXPECT_EQ(KString().ReplaceChar('a', 'b'), 0);
}

// The number is an upper limit, not a length: copying also stops at the first NUL, so 5 bytes of
// "ab\0cd" give "ab". A limit of 0 gives the null handle.
TEST(KString, BoundedConstructor) {
    EXPECT_EQ(S(KString("abcdef", 3)), "abc");
    EXPECT_EQ(KString("abc", 0).Block(), nullptr);
    EXPECT_EQ(S(KString("ab\0cd", 5)), "ab");
}

}  // namespace
