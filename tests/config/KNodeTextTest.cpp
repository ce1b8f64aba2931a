// KNodeText: a node's name or value reads back as set, whether kept inside (up to 14 bytes)
// or on the heap, through copies and reassignment, and compares as KString does.
#include "config/KNodeText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lengths around the inside limit, and one far beyond it.
constexpr int kLengths[] = {
    0, 1, KNodeText::kInline - 1, KNodeText::kInline, KNodeText::kInline + 1, 300};

std::string Text(int n, char first = 'a') {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>(first + i % 26);
    return s;
}

TEST(KNodeText, ReadsBackAtEveryLengthThroughCopiesAndReassignment) {
    for (int n : kLengths) {
        const std::string s = Text(n);
        KNodeText text(KString(s.c_str()));
        EXPECT_EQ(text.Length(), n);
        EXPECT_EQ(std::string(text.CStr()), s);
        EXPECT_EQ(text.IsEmpty(), n == 0);
        EXPECT_TRUE(text.Equals(KString(s.c_str()))) << n;
        EXPECT_STREQ(KString(text).CStr(), s.c_str());

        KNodeText copy(text);
        text = KString("other");  // the copy keeps its own bytes
        EXPECT_EQ(std::string(copy.CStr()), s) << n;
        for (int m : kLengths) {  // every change of size, inside and on the heap
            const std::string t = Text(m, 'k');
            copy = KString(t.c_str());
            EXPECT_EQ(std::string(copy.CStr()), t) << n << " to " << m;
            EXPECT_EQ(copy.Length(), m);
        }
        copy = copy;
        EXPECT_EQ(copy.Length(), kLengths[std::size(kLengths) - 1]);
    }
}

TEST(KNodeText, ComparesAsKString) {
    struct Case {
        const char *a, *b;
    };
    const Case cases[] = {{"", ""},
                          {"a", ""},
                          {"", "a"},
                          {"abc", "abd"},
                          {"Line_2", "Line_10"},
                          {"\xE9", "z"},  // bytes compare unsigned
                          {"a long text beyond the inside", "a long text beyond the insidf"}};
    for (const Case& c : cases) {
        EXPECT_EQ(KNodeText(KString(c.a)).Compare(c.b), KString(c.a).Compare(c.b))
            << c.a << " / " << c.b;
        EXPECT_EQ(KNodeText(KString(c.a)).Equals(KString(c.b)), KString(c.a).Equals(KString(c.b)));
    }
    EXPECT_EQ(KNodeText().Compare(nullptr), 0);
}

}  // namespace
