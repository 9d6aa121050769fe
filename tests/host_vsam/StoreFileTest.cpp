// The record store's database file as SQLite itself reads it: what a store
// was told is written is in the file when the call returns, for a connection
// of SQLite's own (its default file layer) while the store is still open.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>

#include "host/store/RecordStore.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

// The records of the store's table, read through a connection of SQLite's own.
std::map<std::string, std::string> readWithSqlite(const std::string& file) {
    std::map<std::string, std::string> records;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, data FROM records", -1, &select, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    while (select != nullptr && sqlite3_step(select) == SQLITE_ROW) {
        const auto text = [&](int column) {
            return std::string(static_cast<const char*>(sqlite3_column_blob(select, column)),
                               static_cast<std::size_t>(sqlite3_column_bytes(select, column)));
        };
        records[text(0)] = text(1);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return records;
}

// Small records, records spanning several pages, replacements and erasures,
// one request at a time and a whole replacement in one transaction.
TEST(StoreFile, EveryChangeIsInTheFileWhenItsCallReturns) {
    TempDir dir;
    const std::string file = (dir.path() / "cluster.db").string();
    ASSERT_TRUE(host::createSqliteRecordStore(file));
    const auto store = host::openSqliteRecordStore(file);
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string key = std::to_string(100000 + i);
        const std::string data = key + std::string(i % 7 == 0 ? 5000 : 90, static_cast<char>('A' + i % 26));
        ASSERT_TRUE(store->add(key, data));
        expected[key] = data;
        if (i % 500 == 499) {
            EXPECT_EQ(readWithSqlite(file), expected) << "after " << i + 1 << " records";
            // The store reads on after another connection has read.
            EXPECT_EQ(store->find(key)->data, data);
        }
    }
    ASSERT_TRUE(store->replace("100007", "shorter"));
    expected["100007"] = "shorter";
    ASSERT_TRUE(store->erase("100001"));
    expected.erase("100001");
    EXPECT_EQ(readWithSqlite(file), expected);

    store->replaceAll({{"K1", std::string(3000, 'x')}, {"K2", "two"}});
    EXPECT_EQ(readWithSqlite(file), (std::map<std::string, std::string>{{"K1", std::string(3000, 'x')}, {"K2", "two"}}));
}

} // namespace
} // namespace tavix::test
