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

} // namespace
} // namespace tavix::test
