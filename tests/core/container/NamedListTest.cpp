/*
 * Tests a list that carries a name in a fixed buffer, and a table that keeps such entries sorted
 * by name. Looking a name up with findOrAdd either finds its entry or inserts one at the sorted
 * place, so searches depend on the order staying intact. Names are cut to 127 characters, and the
 * table must treat cut, empty and null names consistently.
 */
#include "core/container/NamedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Collects the names in table order, so comparing the result checks sorting and uniqueness at
// once.
std::vector<std::string> namesOf(const NamedListTable<int32_t>& table)
{
    std::vector<std::string> names;
    for (const auto& entry : table.entries())
        names.emplace_back(entry.name);
    return names;
}

TEST(NamedList, NameIsCutTo127CharactersAndZeroFilled)
{
    const std::string longName(200, 'x');
    const NamedList<int32_t> list(longName.c_str());
    EXPECT_EQ(std::string(list.name), std::string(127, 'x'));
    EXPECT_EQ(list.name[127], '\0');

    NamedList<int32_t> shortList("ab");
    // The rest of the buffer must be zero, not just the byte that ends the name.
    for (size_t i = 2; i < NAME_CAPACITY; ++i)
        ASSERT_EQ(shortList.name[i], '\0') << i;
    EXPECT_TRUE(shortList.items.empty());
    ASSERT_TRUE(shortList.items.append(5));
    shortList.clear();
    // A capacity of 0 shows that clear gives the storage back and does not merely reset the count.
    EXPECT_EQ(shortList.items.capacity(), 0);
    EXPECT_STREQ(shortList.name, "ab") << "clear keeps the name";

    const NamedList<int32_t> unnamed(nullptr);
    EXPECT_STREQ(unnamed.name, "");
}

TEST(NamedListTable, FindOrAddKeepsNamesSortedAndUnique)
{
    NamedListTable<int32_t> table;
    // The reference is used up before further names are added: the capacity is 1, so the next new
    // name makes the table grow.
    auto& first = table.findOrAdd("b");
    EXPECT_STREQ(first.name, "b");
    EXPECT_TRUE(first.list.empty());
    EXPECT_EQ(table.capacity(), 1u);

    table.findOrAdd("a");
    table.findOrAdd("c");
    EXPECT_EQ(namesOf(table), (std::vector<std::string>{"a", "b", "c"}));

    ASSERT_TRUE(table.findOrAdd("a").list.append(7));
    EXPECT_EQ(table.findOrAdd("a").list[0], 7) << "a second call finds the same entry";
    EXPECT_EQ(table.entries().size(), 3u);

    table.findOrAdd("abc");
    table.findOrAdd("Abc");
    // These bytes lie above 0x7F. Compared as signed characters they would be negative and sort
    // before "Abc".
    table.findOrAdd("\xC3\xA9");
    EXPECT_EQ(namesOf(table), (std::vector<std::string>{"Abc", "a", "abc", "b", "c", "\xC3\xA9"}))
        << "byte-wise unsigned order: upper case first, a prefix first, high bytes last";
    ASSERT_NE(table.find("b"), nullptr);
    EXPECT_EQ(table.find("d"), nullptr);
}

TEST(NamedListTable, CapacityDoublesFromOne)
{
    NamedListTable<int32_t> table;
    std::vector<size_t> capacities;
    // Descending names make each insert go to the front, so growth happens while existing entries
    // have to shift.
    for (const char* name : {"e", "d", "c", "b", "a"}) {
        table.findOrAdd(name);
        capacities.push_back(table.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8}));
}

TEST(NamedListTable, LongKeysShareTheEntryOfTheirFirst127Characters)
{
    NamedListTable<int32_t> table;
    const std::string longName = std::string(127, 'q') + "first";
    auto& entry = table.findOrAdd(longName.c_str());
    EXPECT_EQ(std::string(entry.name), std::string(127, 'q'));
    // Differs from the first key after character 127 only, so the lookup must cut the key before
    // it compares.
    const std::string other = std::string(127, 'q') + "second";
    EXPECT_EQ(&table.findOrAdd(other.c_str()), &table.entries()[0]);
    EXPECT_EQ(table.entries().size(), 1u);
}

// Appending an entry for every empty key, as a binary search that never
// matches the empty key would, leaves the table unsorted, and later searches
// miss existing names. The empty name is one entry, sorted first.
TEST(NamedListTable, TheEmptyNameIsOneEntryAndKeepsTheTableSorted)
{
    NamedListTable<int32_t> table;
    table.findOrAdd("b");
    table.findOrAdd("");
    // A null name counts as the empty one and must find the entry added just before.
    table.findOrAdd(nullptr);
    table.findOrAdd("a");
    EXPECT_EQ(namesOf(table), (std::vector<std::string>{"", "a", "b"}));
    table.findOrAdd("b");
    EXPECT_EQ(table.entries().size(), 3u);
}

} // namespace
} // namespace kv
