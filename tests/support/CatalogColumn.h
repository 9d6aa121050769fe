#pragma once
// A catalog row changed by hand, as a member with sqlite3 would: any SQL value in any column,
// none of the layer's checks on the way. (The suite links SQLite::SQLite3.)
#include <sqlite3.h>

#include <string>

#include <gtest/gtest.h>

namespace tavix::test {

// Sets `column` of the row of `dsname` in <root>/catalog.db to the SQL literal `value`.
inline void setCatalogColumn(const std::string& root, const std::string& dsname, const std::string& column,
                             const std::string& value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root + "/catalog.db").c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE datasets SET " + column + " = " + value + " WHERE dsname = '" + dsname + "'";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error != nullptr ? error : "");
    EXPECT_EQ(sqlite3_changes(db), 1) << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

} // namespace tavix::test
