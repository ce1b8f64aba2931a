// The registry-store rules, run against the in-memory hive and the SQLite hive alike: key
// paths, names matched without case, enumeration order, the default value, the read limit
// of 255 characters, deleting, read-only keys, handles, depth, names that look like SQL;
// then the transaction bracket with injected write failures.
#include "config/registry/KRegistryStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "config/registry/KSqliteRegistry.h"
#include "tests/registry/HiveDump.h"
#include "tests/registry/KMemoryRegistry.h"
#include "tests/support/StoreKind.h"
#include "tests/support/TempFolder.h"

// GoogleTest finds this by the argument's type, so it stands outside the unnamed namespace; a
// failed comparison then prints the result's name instead of its number.
void PrintTo(KRegResult result, std::ostream* os) {
    *os << RegResultName(result);
}

namespace {

// Gives each test a new, empty store of the kind named by the parameter. The tests see it only as
// a KRegistryStore, so one expectation holds for both kinds.
class RegistryStore : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        if (GetParam() == SK_Memory) {
            store = std::make_unique<KMemoryRegistry>();
            return;
        }
        auto hive = std::make_unique<KSqliteRegistry>();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null
        // store.
        ASSERT_TRUE(hive->Open((folder / "hive.sqlite3").c_str(), KSqliteRegistry::HA_Write));
        store = std::move(hive);
    }

    // Creates the key at path below the root; fails the test when that fails.
    KRegKey Create(const char* path) {
        KRegKey key;
        EXPECT_EQ(store->CreateKey(kRegHiveRoot, path, &key), RR_Success) << path;
        // The caller becomes the owner. Where the result is not kept, the key closes again at the
        // end of that statement.
        return key;
    }

    // Members are destroyed in reverse order, so the folder must be declared before the store
    // whose file lies in it.
    TempFolder folder;
    std::unique_ptr<KRegistryStore> store;  // goes before the folder
};

INSTANTIATE_TEST_SUITE_P(Stores, RegistryStore, AllStores(), StoreKindName);

TEST_P(RegistryStore, CreateKeyMakesEveryMissingKeyOnItsPath) {
    KRegKey deep = Create("Software\\Test\\Deep");
    EXPECT_EQ(DumpHive(*store), "Software\nSoftware\\Test\nSoftware\\Test\\Deep");

    // An existing path is opened, not doubled; an empty path opens the same key again.
    KRegKey test = Create("Software\\Test");
    KRegKey same;
    ASSERT_EQ(store->CreateKey(test.Handle(), "", &same), RR_Success);
    // Written through one handle and dumped under Software\Test, the value shows that the empty
    // path led to the same key.
    EXPECT_EQ(store->SetValue(same.Handle(), "V", "1"), RR_Success);
    EXPECT_EQ(DumpHive(*store), "Software\nSoftware\\Test V=1\nSoftware\\Test\\Deep");
}

TEST_P(RegistryStore, OpenKeyFindsOnlyKeysThatExist) {
    Create("Software\\Test");
    KRegKey key;
    EXPECT_EQ(store->OpenKey(kRegHiveRoot, "Software\\Test", &key), RR_Success);
    EXPECT_TRUE(key.IsOpen());
    KRegKey missing;
    EXPECT_EQ(store->OpenKey(kRegHiveRoot, "Software\\Test\\Nothing", &missing), RR_NotFound);
    EXPECT_FALSE(missing.IsOpen());
    // The failed open must not have made the missing key.
    EXPECT_EQ(DumpHive(*store), "Software\nSoftware\\Test");
}

TEST_P(RegistryStore, PathsWithEmptyPartsAreRefusedAndLeaveNoTrace) {
    // An empty part at the front, at the end, in the middle, and nothing but empty parts.
    for (const char* path : {"\\A", "A\\", "A\\\\B", "\\"}) {
        KRegKey key;
        EXPECT_EQ(store->CreateKey(kRegHiveRoot, path, &key), RR_BadName) << path;
        EXPECT_EQ(store->OpenKey(kRegHiveRoot, path, &key), RR_BadName) << path;
        EXPECT_EQ(store->DeleteKey(kRegHiveRoot, path), RR_BadName) << path;
    }
    // CreateKey takes an empty path as the key itself, but DeleteKey needs a name to delete.
    EXPECT_EQ(store->DeleteKey(kRegHiveRoot, ""), RR_BadName);
    // Refusing "A\" or "A\\B" must not leave an A behind, although that first part is a good name.
    EXPECT_EQ(DumpHive(*store), "");
}

TEST_P(RegistryStore, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    KRegKey key = Create("Software\\Test");
    KRegKey upper;
    ASSERT_EQ(store->CreateKey(kRegHiveRoot, "SOFTWARE\\test\\New", &upper), RR_Success);
    EXPECT_EQ(store->SetValue(key.Handle(), "Title", "abc"), RR_Success);
    EXPECT_EQ(store->SetValue(key.Handle(), "Other", "x"), RR_Success);
    EXPECT_EQ(store->SetValue(key.Handle(), "TITLE", "def"), RR_Success);
    // Title has the new text but its first spelling, and it still stands before Other. New lies
    // under the existing keys, not under a second SOFTWARE.
    EXPECT_EQ(DumpHive(*store), "Software\nSoftware\\Test Title=def Other=x\nSoftware\\Test\\New");
    // Only ASCII letters fold: bytes beyond ASCII are distinct names.
    EXPECT_EQ(store->SetValue(key.Handle(), "\xC4", "1"), RR_Success);
    // These two bytes differ just in the bit 0x20, as "A" and "a" do, so folding that went beyond
    // ASCII would merge them.
    EXPECT_EQ(store->SetValue(key.Handle(), "\xE4", "2"), RR_Success);
    EXPECT_EQ(DumpHive(*store),
              "Software\nSoftware\\Test Title=def Other=x \xC4=1 \xE4=2\nSoftware\\Test\\New");
}

TEST_P(RegistryStore, SubkeysComeInNameOrderAndValuesInTheOrderMade) {
    KRegKey key = Create("K");
    for (const char* name : {"b", "C", "_x", "A", "a_"}) {
        KRegKey sub;
        ASSERT_EQ(store->CreateKey(key.Handle(), name, &sub), RR_Success);
    }
    for (const char* name : {"z", "a", "M"})
        ASSERT_EQ(store->SetValue(key.Handle(), name, name), RR_Success);
    EXPECT_EQ(store->SetValue(key.Handle(), "a", "again"), RR_Success);  // keeps its place
    // "_" (0x5F) comes before "a" (0x61) but after "A" (0x41), so _x in front shows that letters
    // are compared as lower case. Plain byte order would give A, C, _x, a_, b.
    EXPECT_EQ(DumpHive(*store), "K z=z a=again M=M\nK\\_x\nK\\A\nK\\a_\nK\\b\nK\\C");

    KString name, text;
    // Five subkeys have the indexes 0 to 4 and three values 0 to 2, so these are the first ones
    // past the end. A negative index also ends the enumeration instead of failing in another way.
    EXPECT_EQ(store->EnumKey(key.Handle(), 5, &name), RR_NoMoreItems);
    EXPECT_EQ(store->EnumValue(key.Handle(), 3, &name, &text), RR_NoMoreItems);
    EXPECT_EQ(store->EnumKey(key.Handle(), -1, &name), RR_NoMoreItems);
}

TEST_P(RegistryStore, DefaultValueIsTheUnnamedOne) {
    KRegKey key = Create("K");
    KString text = "stale";
    EXPECT_EQ(store->QueryDefaultValue(key.Handle(), &text), RR_NotFound);
    // A failed query empties the text, so a caller cannot take the old content for an answer.
    EXPECT_TRUE(text.IsEmpty());

    EXPECT_EQ(store->SetValue(key.Handle(), "first", "1"), RR_Success);
    // A null name means the default value. Stored with an empty text it exists, and the query now
    // succeeds where it gave RR_NotFound before.
    EXPECT_EQ(store->SetValue(key.Handle(), nullptr, ""), RR_Success);
    EXPECT_EQ(store->QueryDefaultValue(key.Handle(), &text), RR_Success);
    EXPECT_STREQ(text.CStr(), "");
    EXPECT_EQ(store->SetValue(key.Handle(), "", "named by an empty name"), RR_Success);
    EXPECT_EQ(store->QueryDefaultValue(key.Handle(), &text), RR_Success);
    EXPECT_STREQ(text.CStr(), "named by an empty name");
    // The default value has no special place: it was made second and is listed second.
    EXPECT_EQ(DumpHive(*store), "K first=1 @=named by an empty name");
}

TEST_P(RegistryStore, NamesAndTextsBeyond255CharactersAreStoredButNotRead) {
    const std::string fits(255, 'n'), over(256, 'n');
    // The first row has every part at the limit of 255; each later row makes one part 256 long and
    // expects just the read of that part to fail.
    struct Case {
        std::string keyName, valueName, text, defaultText;
        KRegResult keyRead, valueRead, defaultRead;
    } cases[] = {
        {fits, fits, fits, fits, RR_Success, RR_Success, RR_Success},
        {over, "v", "t", "", RR_MoreData, RR_Success, RR_Success},
        {"k", over, "t", "", RR_Success, RR_MoreData, RR_Success},
        {"k", "v", over, "", RR_Success, RR_MoreData, RR_Success},
        {"k", "v", "t", over, RR_Success, RR_Success, RR_MoreData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyName.size() + c.valueName.size() + c.text.size() + c.defaultText.size());
        // Made anew in each round; the end of the loop deletes it, so index 0 below is this
        // round's only subkey and only value.
        KRegKey row = Create("Row");
        KRegKey sub;
        ASSERT_EQ(store->CreateKey(row.Handle(), c.keyName.c_str(), &sub), RR_Success);
        ASSERT_EQ(store->SetValue(row.Handle(), c.valueName.c_str(), c.text.c_str()), RR_Success);
        ASSERT_EQ(store->SetValue(sub.Handle(), nullptr, c.defaultText.c_str()), RR_Success);

        KString name, text;
        EXPECT_EQ(store->EnumKey(row.Handle(), 0, &name), c.keyRead);
        EXPECT_STREQ(name.CStr(), c.keyRead == RR_Success ? c.keyName.c_str() : "");
        EXPECT_EQ(store->EnumValue(row.Handle(), 0, &name, &text), c.valueRead);
        // The text comes back empty also when just the value's name is too long, as in the third
        // row, where the text "t" would fit.
        EXPECT_STREQ(text.CStr(), c.valueRead == RR_Success ? c.text.c_str() : "");
        EXPECT_EQ(store->QueryDefaultValue(sub.Handle(), &text), c.defaultRead);
        EXPECT_STREQ(text.CStr(), c.defaultRead == RR_Success ? c.defaultText.c_str() : "");

        // What could not be read is still there: the long key opens by its name.
        KRegKey again;
        EXPECT_EQ(store->OpenKey(row.Handle(), c.keyName.c_str(), &again), RR_Success);
        again.Close();
        sub.Close();
        // The subkey has to go first, since a key with subkeys is not deleted.
        EXPECT_EQ(store->DeleteKey(row.Handle(), c.keyName.c_str()), RR_Success);
        row.Close();
        EXPECT_EQ(store->DeleteKey(kRegHiveRoot, "Row"), RR_Success);
    }
}

TEST_P(RegistryStore, DeleteKeyRemovesOnlyKeysWithoutSubkeys) {
    KRegKey leaf = Create("Software\\Test\\Leaf");
    ASSERT_EQ(store->SetValue(leaf.Handle(), "X", "1"), RR_Success);
    leaf.Close();

    EXPECT_EQ(store->DeleteKey(kRegHiveRoot, "Software"), RR_HasSubkeys);
    EXPECT_EQ(store->DeleteKey(kRegHiveRoot, "Software\\Nothing"), RR_NotFound);
    // Neither refusal may have changed anything, the value of the leaf included.
    EXPECT_EQ(DumpHive(*store), "Software\nSoftware\\Test\nSoftware\\Test\\Leaf X=1");

    KRegKey test = Create("Software\\Test");
    // The path counts from the given handle, and names match without case here too.
    EXPECT_EQ(store->DeleteKey(test.Handle(), "LEAF"), RR_Success);
    EXPECT_EQ(DumpHive(*store), "Software\nSoftware\\Test");
    // A key made again under the old name starts without the old values.
    KRegKey again;
    ASSERT_EQ(store->CreateKey(test.Handle(), "Leaf", &again), RR_Success);
    EXPECT_EQ(DumpHive(*store), "Software\nSoftware\\Test\nSoftware\\Test\\Leaf");
    again.Close();
    EXPECT_EQ(store->DeleteKey(kRegHiveRoot, "Software\\Test\\Leaf"), RR_Success);
}

TEST_P(RegistryStore, HandleOfADeletedKeyFails) {
    KRegKey parent = Create("P");
    KRegKey child = Create("P\\C");
    // An open handle does not keep its key from being deleted.
    ASSERT_EQ(store->DeleteKey(parent.Handle(), "C"), RR_Success);
    KString text;
    // PutValue of the in-memory hive would store a value for any key id, so the refusal must come
    // before it is called.
    EXPECT_EQ(store->SetValue(child.Handle(), "X", "1"), RR_KeyDeleted);
    EXPECT_EQ(store->QueryDefaultValue(child.Handle(), &text), RR_KeyDeleted);
    // The handle outlives its key and still has to be closed, which succeeds.
    EXPECT_EQ(child.Close(), RR_Success);
    EXPECT_EQ(DumpHive(*store), "P");
}

TEST_P(RegistryStore, KeysOpenedForReadingRefuseChanges) {
    Create("K\\Sub");
    KRegKey read;
    // The right to write comes with CreateKey; the same key opened by OpenKey can only be read.
    ASSERT_EQ(store->OpenKey(kRegHiveRoot, "K", &read), RR_Success);
    KRegKey sub;
    EXPECT_EQ(store->SetValue(read.Handle(), "X", "1"), RR_AccessDenied);
    EXPECT_EQ(store->CreateKey(read.Handle(), "New", &sub), RR_AccessDenied);
    EXPECT_EQ(store->DeleteKey(read.Handle(), "Sub"), RR_AccessDenied);
    // Going down to a subkey changes nothing, so it is allowed from a key open for reading.
    EXPECT_EQ(store->OpenKey(read.Handle(), "Sub", &sub), RR_Success);
    EXPECT_EQ(DumpHive(*store), "K\nK\\Sub");
}

TEST_P(RegistryStore, HandlesCloseOnceAndAreNotReused) {
    // A bare copy of the handle that outlives its owner, to see what the store makes of it.
    KRegHandle first;
    {
        KRegKey key = Create("K");
        first = key.Handle();
    }
    EXPECT_EQ(store->CloseKey(first), RR_BadHandle);  // closed by its owner already
    KRegKey next = Create("K");
    // The same key gets a new handle, so the old one cannot reach it by chance.
    EXPECT_NE(next.Handle(), first);
    KString text;
    EXPECT_EQ(store->QueryDefaultValue(first, &text), RR_BadHandle);
    EXPECT_EQ(store->CloseKey(kRegHiveRoot), RR_Success);  // the root is always open

    // A key moved into another owner is closed once, by that owner.
    KRegHandle moving = next.Handle();
    KRegKey moved = std::move(next);
    EXPECT_FALSE(next.IsOpen());
    // RR_NotFound, not RR_BadHandle: the handle is still open after the move, and K merely has no
    // default value.
    EXPECT_EQ(store->QueryDefaultValue(moving, &text), RR_NotFound);
    // Assigning an empty owner closes the handle that moved held.
    moved = KRegKey();
    EXPECT_EQ(store->QueryDefaultValue(moving, &text), RR_BadHandle);
}

TEST_P(RegistryStore, KeysLieAtMost512LevelsDeep) {
    std::string path = "L";
    // The path starts with one part and the loop adds kRegMaxDepth - 1 more, so bottom lies
    // exactly at the limit.
    for (int i = 1; i < kRegMaxDepth; ++i)
        path += "\\L";
    KRegKey bottom = Create(path.c_str());
    KRegKey below;
    // Depth counts from the root, not from the handle: "M" is a single part, yet one level too
    // deep.
    EXPECT_EQ(store->CreateKey(bottom.Handle(), "M", &below), RR_TooDeep);
    EXPECT_EQ(store->CreateKey(kRegHiveRoot, (path + "\\M").c_str(), &below), RR_TooDeep);
    // Opening reports the limit as well, rather than RR_NotFound.
    EXPECT_EQ(store->OpenKey(bottom.Handle(), "M", &below), RR_TooDeep);
    KString name;
    // Asking the deepest key for subkeys is no error; it simply has none.
    EXPECT_EQ(store->EnumKey(bottom.Handle(), 0, &name), RR_NoMoreItems);
}

TEST_P(RegistryStore, NamesThatLookLikeSqlAreData) {
    // Quotes, statement ends, comment marks and pattern signs, each used as key name, value name
    // and text at once.
    const char* const names[] = {
        "'); DROP TABLE keys; --", "\"quoted\"", "a;b", "it's", "%", "_", "x' OR '1'='1",
    };
    KRegKey key = Create("K");
    for (const char* name : names) {
        KRegKey sub;
        ASSERT_EQ(store->CreateKey(key.Handle(), name, &sub), RR_Success) << name;
        ASSERT_EQ(store->SetValue(sub.Handle(), name, name), RR_Success) << name;
    }
    // "_" and "%" must not act as patterns: "_" is not "a".
    KRegKey none;
    EXPECT_EQ(store->OpenKey(key.Handle(), "a", &none), RR_NotFound);
    // The keys stand in name order, here decided by their first bytes: 0x22, 0x25, 0x27, 0x5F,
    // then a, i and x.
    EXPECT_EQ(DumpHive(*store),
              "K\n"
              "K\\\"quoted\" \"quoted\"=\"quoted\"\n"
              "K\\% %=%\n"
              "K\\'); DROP TABLE keys; -- '); DROP TABLE keys; --='); DROP TABLE keys; --\n"
              "K\\_ _=_\n"
              "K\\a;b a;b=a;b\n"
              "K\\it's it's=it's\n"
              "K\\x' OR '1'='1 x' OR '1'='1=x' OR '1'='1");
}

// ---- The transaction bracket, seen through the in-memory hive's counters and faults ----

TEST(RegistryWork, RunsFromTheFirstOperationToTheLastClose) {
    KMemoryRegistry store;
    // With no key open, the write is a transaction of its own and is stored at once.
    EXPECT_EQ(store.SetValue(kRegHiveRoot, "A", "1"), RR_Success);  // no key open: alone
    EXPECT_EQ(store.commits, 1);
    {
        KRegKey a, b;
        ASSERT_EQ(store.CreateKey(kRegHiveRoot, "A", &a), RR_Success);
        ASSERT_EQ(store.CreateKey(a.Handle(), "B", &b), RR_Success);
        EXPECT_EQ(store.SetValue(b.Handle(), "X", "1"), RR_Success);
        // b is still open, so closing a does not end the transaction and the count stays at 1.
        EXPECT_EQ(a.Close(), RR_Success);
        EXPECT_EQ(store.commits, 1);
    }
    // b closed at the end of the block as the last open key, which stored both keys and the value
    // in one commit.
    EXPECT_EQ(store.commits, 2);
    EXPECT_EQ(store.rollbacks, 0);
}

TEST(RegistryWork, AFailedWriteDropsTheWholeTransaction) {
    KMemoryRegistry store;
    KRegKey old;
    ASSERT_EQ(store.CreateKey(kRegHiveRoot, "Old", &old), RR_Success);
    ASSERT_EQ(store.SetValue(old.Handle(), "X", "1"), RR_Success);
    // Closing stores Old in a transaction of its own, so the later rollback has content to return
    // to.
    ASSERT_EQ(old.Close(), RR_Success);

    // Enough for the key New and the value A; the write of B is the third and fails.
    store.writesLeft = 2;
    KRegKey key;
    ASSERT_EQ(store.CreateKey(kRegHiveRoot, "New", &key), RR_Success);
    EXPECT_EQ(store.SetValue(key.Handle(), "A", "1"), RR_Success);
    EXPECT_EQ(store.SetValue(key.Handle(), "B", "2"), RR_StoreFailed);
    store.writesLeft = -1;
    // The hive takes writes again, but the transaction remembers its failure until it ends, so C
    // cannot save it.
    EXPECT_EQ(store.SetValue(key.Handle(), "C", "3"), RR_Success);  // accepted, yet dropped
    // The last close ends the transaction, so this is where the caller learns that nothing was
    // stored.
    EXPECT_EQ(key.Close(), RR_StoreFailed);
    EXPECT_EQ(store.rollbacks, 1);
    // New and A are gone too, though their own calls succeeded.
    EXPECT_EQ(DumpHive(store), "Old X=1");

    // The next transaction starts clean.
    ASSERT_EQ(store.CreateKey(kRegHiveRoot, "New", &key), RR_Success);
    // Success here shows that the earlier failure does not carry over.
    EXPECT_EQ(key.Close(), RR_Success);
    EXPECT_EQ(DumpHive(store), "New\nOld X=1");
}

TEST(RegistryNames, CompareWithAsciiLettersFolded) {
    // "a" before "B" needs folding, as the bytes alone say 0x61 after 0x42. "z" before 0x80 needs
    // bytes compared as unsigned, since a signed 0x80 would be negative.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Title", "TITLE", 0}, {"a", "B", -1},    {"_", "a", -1},       {"a", "a_", -1},
        {"", "", 0},           {"z", "\x80", -1}, {"\xC4", "\xE4", -1},
    };
    for (const Case& c : cases) {
        int r = CompareRegistryNames(c.a, c.b);
        // Just the sign of the result counts, so it is reduced to -1, 0 or 1 first.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        // Swapped arguments must give the opposite sign, or sorting by this comparison would have
        // no fixed order.
        int back = CompareRegistryNames(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

}  // namespace
