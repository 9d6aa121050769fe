// The keyed record store: keys in unsigned byte order, whatever bytes they hold.
#include <gtest/gtest.h>

#include "host/store/RecordStore.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

using namespace std::string_literals;

// Takes the record findFrom gives first, then asks next() for the one after the key just read
// until there is none. The loop ends only because next() never gives back the key it was handed.
std::vector<std::string> keysInOrder(host::RecordStore& store) {
    std::vector<std::string> keys;
    for (auto record = store.findFrom(""); record; record = store.next(record->key)) keys.push_back(record->key);
    return keys;
}

// A store made empty at `file`, open.
std::unique_ptr<host::RecordStore> newStore(const std::filesystem::path& file) {
    // EXPECT, since an ASSERT cannot stand in a function that returns a value; the open below runs
    // even when the creation was refused.
    EXPECT_TRUE(host::createSqliteRecordStore(file.string()));
    return host::openSqliteRecordStore(file.string());
}

TEST(RecordStore, KeysCompareAsUnsignedBytes) {
    TempDir dir;
    const auto store = newStore(dir.path() / "keys.db");
    // The s suffix keeps the length of each literal, so a X'00' inside a key does not cut it
    // short. As signed chars X'80' would sort before X'7F'.
    for (const std::string& key : {"\x80"s, "\x7f"s, "\x00\x01"s, "A"s, "A\x00"s}) EXPECT_TRUE(store->add(key, "d"));
    EXPECT_FALSE(store->add("A", "again"));
    EXPECT_EQ(keysInOrder(*store), (std::vector<std::string>{"\x00\x01"s, "A"s, "A\x00"s, "\x7f"s, "\x80"s}));
    EXPECT_EQ(store->count(), 5);
    // X'7F00' is not stored: it sorts after its own prefix X'7F' and before X'80', so the search
    // lands on X'80'.
    EXPECT_EQ(store->findFrom("\x7f\x00"s)->key, "\x80"s);
    EXPECT_FALSE(store->next("\x80"s));
    EXPECT_FALSE(store->find("B"));

    store->replaceAll({{"K2", "two"}, {"K1", "one"}});
    EXPECT_EQ(keysInOrder(*store), (std::vector<std::string>{"K1", "K2"}));
    // The second K3 makes the whole replacement fail, after the old records would have been
    // cleared: K1 and K2 must still be there.
    EXPECT_THROW(store->replaceAll({{"K3", "x"}, {"K3", "y"}}), std::runtime_error);
    EXPECT_EQ(store->count(), 2) << "a refused replacement changes nothing";
    EXPECT_EQ(store->find("K2")->data, "two");
}

// From and UpTo include the key they are given, After and Before leave it out. A key that is not
// stored works too: From "BA" starts at C, the next one up.
TEST(RecordStore, ScansGoEitherWayFromAKeyOrAnEnd) {
    TempDir dir;
    const auto store = newStore(dir.path() / "scan.db");
    for (const char* key : {"A", "B", "C", "D"}) ASSERT_TRUE(store->add(key, std::string("data ") + key));
    struct Case {
        host::Seek seek;
        const char* key;
        std::vector<std::string> keys;  // the first two the scan gives
    } cases[] = {
        {host::Seek::First, "", {"A", "B"}}, {host::Seek::Last, "", {"D", "C"}},
        {host::Seek::From, "B", {"B", "C"}}, {host::Seek::After, "B", {"C", "D"}},
        {host::Seek::UpTo, "C", {"C", "B"}}, {host::Seek::Before, "C", {"B", "A"}},
        {host::Seek::From, "BA", {"C", "D"}}, {host::Seek::Before, "A", {}},
    };
    // One vector serves all the cases and is longer than the two records asked for, so only the
    // returned count tells which elements are the scan's. Before "A" gives 0 and leaves old
    // records in it.
    std::vector<host::StoredRecord> out(3, {"stale", "stale"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("from '") + c.key + "'");
        const int count = store->scan(c.seek, c.key, 2, out);
        std::vector<std::string> keys;
        for (int i = 0; i < count; ++i) {
            keys.push_back(out[static_cast<std::size_t>(i)].key);
            EXPECT_EQ(out[static_cast<std::size_t>(i)].data, "data " + keys.back());
        }
        EXPECT_EQ(keys, c.keys);
    }
}

// Only define makes a store: opening never creates or fills one, and a file
// already at the name is never made anew.
TEST(RecordStore, OnlyCreationMakesAStoreAndNeverOverAFile) {
    TempDir dir;
    const std::string missing = (dir.path() / "missing.db").string();
    const std::string empty = (dir.path() / "empty.db").string();
    dir.write("empty.db", "");
    for (const std::string& file : {missing, empty}) {
        SCOPED_TRACE(file);
        try {
            host::openSqliteRecordStore(file);
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
        }
    }
    // SQLite left to its defaults would create the missing file and take the zero-byte one for an
    // empty database.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);

    const std::filesystem::path made = dir.path() / "made.db";
    // The store is a temporary, closed at the end of this statement, before the same file is tried
    // again.
    newStore(made)->add("K", "kept");
    EXPECT_FALSE(host::createSqliteRecordStore(made.string()));
    EXPECT_FALSE(host::createSqliteRecordStore(empty));
    EXPECT_EQ(host::openSqliteRecordStore(made.string())->find("K")->data, "kept");
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);
}

} // namespace
} // namespace tavix::test
