// A draw list: entries by ascending key, made once and kept while their
// items are emptied each frame; items in ascending group distance, where
// distances closer than half a ten-thousandth keep the order they came in.
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/SortedKeyArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace kv {
namespace {

// The model indices of the entry's items, in list order.
std::vector<int32_t> order(const SortedKeyArray& list, int32_t key)
{
    std::vector<int32_t> indices;
    if (const DrawListEntry* entry = list.find(key))
        for (const RenderItem& item : entry->items)
            indices.push_back(item.modelIndex);
    return indices;
}

RenderItem itemAt(int32_t index, float groupDistance)
{
    RenderItem item;
    item.modelIndex = index;
    item.groupDistance = groupDistance;
    item.ownDistance = groupDistance;
    return item;
}

TEST(SortedKeyArrayTest, ItemsGoInByGroupDistanceAndNearlyEqualOnesKeepTheirOrder)
{
    struct Case {
        std::vector<float> distances; // inserted in this order, item i with distance i
        std::vector<int32_t> expected;
        const char* what;
    };
    const Case cases[] = {
        {{1.00001f, 1.00002f}, {0, 1}, "a hundred-thousandth apart: insertion order"},
        {{1.00002f, 1.00001f}, {0, 1}, "the same the other way round"},
        {{1.0002f, 1.0001f}, {1, 0}, "a ten-thousandth apart: sorted"},
        {{3.0f, 1.0f, 2.0f}, {1, 2, 0}, "sorted"},
        {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {0, 1, 2, 3, 4}, "all 0: appended, however many"},
        {{2.0f, 1.0f, 2.0f, 1.0f, 2.0f}, {1, 3, 0, 2, 4}, "equal ones in insertion order among the sorted"},
        {{4.999999874e-05f, 0.0f}, {1, 0}, "exactly half a ten-thousandth apart: rounds up, sorted"},
        {{4.99999951e-05f, 0.0f}, {0, 1}, "the float below half a ten-thousandth: rounds down, insertion order"},
        {{0.0f, 4.999999874e-05f}, {0, 1}, "half a ten-thousandth the other way: already in order"},
        {{1.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f}, {0, 1, 2},
            "a NaN distance is never drawn after, and the search stops behind it"},
        {{std::numeric_limits<float>::infinity(), 1.0f}, {1, 0}, "an infinite distance sorts last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SortedKeyArray list;
        for (size_t i = 0; i < c.distances.size(); ++i)
            list.findOrInsert(4, itemAt(static_cast<int32_t>(i), c.distances[i]));
        EXPECT_EQ(order(list, 4), c.expected);
    }
}

TEST(SortedKeyArrayTest, EntriesAreMadeOnceInKeyOrderAndKeptWhenEmptied)
{
    SortedKeyArray list;
    for (const int32_t key : {7, -2, 100, 7, 0, -2})
        list.findOrInsert(key, itemAt(key, 0.0f));
    std::vector<int32_t> keys;
    for (int32_t e = 0; e < list.count(); ++e)
        keys.push_back(list.entry(e).key);
    EXPECT_EQ(keys, (std::vector<int32_t> {-2, 0, 7, 100}));
    EXPECT_EQ(order(list, 7), (std::vector<int32_t> {7, 7}));
    EXPECT_EQ(list.find(3), nullptr);

    const RenderItem* storage = list.find(7)->items.data();
    list.emptyItems();
    EXPECT_EQ(list.count(), 4);
    EXPECT_TRUE(list.find(7)->items.empty());
    list.findOrInsert(7, itemAt(1, 0.0f));
    EXPECT_EQ(list.find(7)->items.data(), storage) << "the next frame fills the same storage";
    list.release();
    EXPECT_EQ(list.count(), 0);
}

// Where the list put an item before it skipped the search for items that
// come after all others: the binary search over the whole entry.
void insertBySearch(std::vector<RenderItem>& items, const RenderItem& item)
{
    size_t low = 0;
    size_t high = items.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if ((items[middle].groupDistance - item.groupDistance) * 10000.0f >= 0.5f)
            high = middle;
        else
            low = middle + 1;
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(low), item);
}

TEST(SortedKeyArrayTest, EveryInsertLandsWhereTheSearchOverTheWholeEntryPutsIt)
{
    // Values a tolerance apart, so that entries fall out of order (an item
    // nearly equal to a farther one goes behind it) and the search meets
    // lists it does not split cleanly; with NaNs, infinities and both zeros.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float values[] = {1.0f, 1.00004f, 0.99996f, 1.00008f, 0.99992f, 1.0002f, 0.5f, 2.0f, 0.0f, -0.0f,
        4.999999874e-05f, nan, infinity, -infinity};
    struct Case {
        uint32_t seed;
        int32_t inserts;
        int32_t alphabet; // the first this many values
        const char* what;
    };
    const Case cases[] = {
        {1, 40, 5, "nearly equal values only"},
        {2, 60, 6, "nearly equal values and one a little farther"},
        {3, 80, 8, "with far ones"},
        {4, 80, 10, "with both zeros"},
        {5, 120, 14, "with NaNs and infinities"},
        {6, 200, 14, "a long run of everything"},
        {7, 30, 1, "one value only: every insert appends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SortedKeyArray list;
        std::vector<RenderItem> expected;
        uint32_t state = c.seed;
        for (int32_t i = 0; i < c.inserts; ++i) {
            state = state * 1664525u + 1013904223u;
            const float distance = values[(state >> 16) % static_cast<uint32_t>(c.alphabet)];
            const RenderItem item = itemAt(i, distance);
            list.findOrInsert(3, item);
            insertBySearch(expected, item);
            std::vector<int32_t> wanted;
            for (const RenderItem& e : expected)
                wanted.push_back(e.modelIndex);
            ASSERT_EQ(order(list, 3), wanted) << "insert " << i;
        }
        // Emptied, the entry sorts the next frame's items as before.
        list.emptyItems();
        list.findOrInsert(3, itemAt(0, 5.0f));
        list.findOrInsert(3, itemAt(1, 1.0f));
        EXPECT_EQ(order(list, 3), (std::vector<int32_t> {1, 0}));
    }
}

TEST(SortedKeyArrayTest, AForgottenRenderObjectLeavesItsItemsWithoutOne)
{
    SortedKeyArray list;
    RenderObject gone(nullptr, "gone");
    RenderObject kept(nullptr, "kept");
    for (RenderObject* object : {&gone, &kept, &gone}) {
        RenderItem item;
        item.renderObject = object;
        list.findOrInsert(1, item);
    }
    list.forget(&gone);
    std::vector<const RenderObject*> left;
    for (const RenderItem& item : list.find(1)->items)
        left.push_back(item.renderObject);
    EXPECT_EQ(left, (std::vector<const RenderObject*> {nullptr, &kept, nullptr}));
}

} // namespace
} // namespace kv
