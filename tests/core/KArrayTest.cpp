// KArray: implicit capacity in steps of 16, preparation and release of elements.
#include "core/KArray.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/KString.h"

namespace {

struct Record {  // the shape of the interpreter's values: a code, a string, a number
    int type;
    KString text;
    float number;
};

TEST(KArray, StorageFollowsTheCountInStepsOf16) {
    KArray<int> a;
    EXPECT_EQ(a.items, nullptr);
    for (int i = 0; i < 16; ++i)
        a[a.Add()] = i;
    int* storage16 = a.items;
    ASSERT_NE(storage16, nullptr);
    EXPECT_EQ(a.count, 16);

    struct Step {
        int count, cap;
    } steps[] = {{0, 0},   {1, 16},      {16, 16},     {17, 32},     {32, 32},
                 {33, 48}, {1024, 1024}, {1025, 2048}, {4096, 4096}, {4097, 8192}};
    for (auto s : steps)
        EXPECT_EQ(KArray<int>::Cap(s.count), s.cap);

    a.Add();
    EXPECT_EQ(a.count, 17);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a[i], i) << "contents kept across the resize";
    a.Shrink(1);
    EXPECT_EQ(a.count, 16);
    a.Shrink(16);
    EXPECT_EQ(a.items, nullptr) << "an empty array holds no storage";
    a.Clear();  // nothing to do
    EXPECT_EQ(a.count, 0);
}

// A snug array's storage: two slots up to two elements, as a plain array above.
TEST(KArray, SnugStorageHoldsTwoUpToTwo) {
    using Snug = KArray<int, KEmptyStorage::Freed, KGrowth::Snug>;
    struct Step {
        int count, cap;
    } steps[] = {{0, 0},   {1, 2},   {2, 2},   {3, 16},     {8, 16},
                 {16, 16}, {17, 32}, {33, 48}, {1025, 2048}};
    for (auto s : steps)
        EXPECT_EQ(Snug::Cap(s.count), s.cap) << s.count;

    // Grown one at a time and shrunk again, the contents stay (the sanitizer build sees any
    // access past the storage).
    Snug a;
    for (int i = 0; i < 40; ++i)
        a[a.Add()] = i;
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(a[i], i);
    a.Shrink(37);
    EXPECT_EQ(a[2], 2);
    a.Clear();
    EXPECT_EQ(a.items, nullptr);

    // Kept, it holds two slots while empty, and grows from there.
    KArray<int, KEmptyStorage::Kept, KGrowth::Snug> kept;
    kept.Grow(2);
    kept[0] = 7;
    kept[1] = 8;
    kept.Clear();
    EXPECT_NE(kept.items, nullptr);
    kept.Grow(3);
    kept[2] = 9;
    EXPECT_EQ(kept[2], 9);
}

TEST(KArray, KeptArraysHoldTheirStorageWhileEmpty) {
    KKeptArray<Record> values;
    EXPECT_EQ(values.items, nullptr) << "no storage before the first element";
    values.Add();
    Record* storage = values.items;
    values.Shrink(1);
    EXPECT_EQ(values.count, 0);
    EXPECT_EQ(values.items, storage) << "emptied, the storage stays for the next line";
    values[values.Add()].text = KString::Format("refilled, %d", 1);
    EXPECT_EQ(values.items, storage) << "refilling takes nothing from the heap";

    int64_t count = BlockCount;
    for (int i = 0; i < 40; ++i)
        values[values.Add()].text = KString::Format("value %d, long enough for its own block", i);
    EXPECT_EQ(values[40].text.Compare("value 39, long enough for its own block"), 0);
    values.Clear();
    EXPECT_EQ(BlockCount, count - 1) << "every string released";
    EXPECT_NE(values.items, nullptr) << "shrunk back to the kept storage of 16";
    values.Add();
    EXPECT_EQ(values[0].text.Block(), nullptr) << "a slot of kept storage is prepared anew";
}  // the destructor frees the kept storage (the sanitizer build checks for leaks)

TEST(KArray, AddedElementsArePrepared) {
    KArray<Record> values;
    int i = values.Add();
    EXPECT_EQ(values[i].text.Block(), nullptr);
    EXPECT_EQ(values[i].text.Length(), 0);

    KArray<int*> pointers;
    pointers.Grow(3);
    for (int* p : pointers)
        EXPECT_EQ(p, nullptr);
}

TEST(KArray, ShrinkReleasesStrings) {
    int64_t count = BlockCount;
    KArray<Record> values;
    for (int i = 0; i < 20; ++i) {
        int k = values.Add();
        values[k].type = 2;
        values[k].text = KString::Format("value %d, long enough for its own block", i);
    }
    EXPECT_EQ(BlockCount, count + 20);
    values.Shrink(5);
    EXPECT_EQ(BlockCount, count + 15);
    values.Clear();
    EXPECT_EQ(BlockCount, count);
}

TEST(KArray, InsertAndRemoveOnPointerArrays) {
    int slots[4] = {0, 1, 2, 3};
    KArray<int*> a;
    a.Grow(2);
    a[0] = &slots[0];
    a[1] = &slots[2];
    a[a.InsertAt(1)] = &slots[1];
    a[a.InsertAt(a.count)] = &slots[3];  // at the end: nothing moves
    ASSERT_EQ(a.count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], &slots[i]);

    a.RemoveAt(a.count - 1);
    a.RemoveAt(0);
    ASSERT_EQ(a.count, 2);
    EXPECT_EQ(a[0], &slots[1]);
    EXPECT_EQ(a[1], &slots[2]);

    for (int i = 0; i < 40; ++i)
        a[a.InsertAt(0)] = &slots[0];
    EXPECT_EQ(a.count, 42);
    EXPECT_EQ(a[41], &slots[2]);
}

}  // namespace
