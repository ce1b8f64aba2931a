// The two registry stores a registry test runs on: the in-memory hive and the SQLite hive.
// A parameterised suite runs on both with
//     INSTANTIATE_TEST_SUITE_P(Stores, Suite, AllStores(), StoreKindName);
#pragma once

#include <gtest/gtest.h>

#include <string>

enum StoreKind { SK_Memory, SK_Sqlite };

inline std::string StoreKindName(const testing::TestParamInfo<StoreKind>& info) {
    return info.param == SK_Memory ? "Memory" : "Sqlite";
}

inline auto AllStores() {
    return testing::Values(SK_Memory, SK_Sqlite);
}
