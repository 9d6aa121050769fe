// The keyed record store: keys in unsigned byte order, whatever bytes they hold.
#include <gtest/gtest.h>

#include "host/store/RecordStore.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

using namespace std::string_literals;

std::vector<std::string> keysInOrder(host::RecordStore& store) {
    std::vector<std::string> keys;
    for (auto record = store.findFrom(""); record; record = store.next(record->key)) keys.push_back(record->key);
    return keys;
}

TEST(RecordStore, KeysCompareAsUnsignedBytes) {
    TempDir dir;
    const auto store = host::openSqliteRecordStore((dir.path() / "keys.db").string());
    for (const std::string& key : {"\x80"s, "\x7f"s, "\x00\x01"s, "A"s, "A\x00"s}) EXPECT_TRUE(store->add(key, "d"));
    EXPECT_FALSE(store->add("A", "again"));
    EXPECT_EQ(keysInOrder(*store), (std::vector<std::string>{"\x00\x01"s, "A"s, "A\x00"s, "\x7f"s, "\x80"s}));
    EXPECT_EQ(store->count(), 5);
    EXPECT_EQ(store->findFrom("\x7f\x00"s)->key, "\x80"s);
    EXPECT_FALSE(store->next("\x80"s));
    EXPECT_FALSE(store->find("B"));

    store->replaceAll({{"K2", "two"}, {"K1", "one"}});
    EXPECT_EQ(keysInOrder(*store), (std::vector<std::string>{"K1", "K2"}));
    EXPECT_THROW(store->replaceAll({{"K3", "x"}, {"K3", "y"}}), std::runtime_error);
    EXPECT_EQ(store->count(), 2) << "a refused replacement changes nothing";
    EXPECT_EQ(store->find("K2")->data, "two");
}

TEST(RecordStore, ScansGoEitherWayFromAKeyOrAnEnd) {
    TempDir dir;
    const auto store = host::openSqliteRecordStore((dir.path() / "scan.db").string());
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

} // namespace
} // namespace tavix::test
