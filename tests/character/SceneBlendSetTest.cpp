// A scene blend set as the scene saves and restores it: the stream form
// round-trips, a read overwrites what the set held, and stored counts and
// name lengths that the record cannot hold are refused.
#include "character/SceneBlendSet.h"

#include "core/log/Logger.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::test {
namespace {

// Writes sample blend sets to memory and reads them back, comparing sets through their bytes.
// bytesOf gives a set's stream form and setOf builds a set whose contents follow from its item
// count, so expected sizes can be worked out by hand. The refusal test patches or cuts such bytes
// at computed offsets.
std::string bytesOf(const SceneBlendSet& set)
{
    MemoryStream out;
    EXPECT_GE(set.write(out), 0);
    return contentsOf(out);
}

// Item 0 gets an empty name and the later ones "fade1", "fade2" and so on, so a single set covers
// both kinds. Values and envelopes differ by index, which makes swapped items show up.
SceneBlendSet setOf(int32_t items)
{
    SceneBlendSet set;
    set.first = 5;
    set.second = -2;
    for (int32_t i = 0; i < items; ++i) {
        SceneBlendSetItem item;
        item.value = 10 + i;
        item.envelope.high = static_cast<float>(i);
        item.name = i == 0 ? std::string() : "fade" + std::to_string(i);
        set.items.push_back(item);
    }
    return set;
}

TEST(SceneBlendSet, StreamFormRoundTrips)
{
    struct Case {
        SceneBlendSet set;
        size_t bytes;
        const char* what;
    };
    // An item without its name's characters: a 4-byte value, the envelope and a 2-byte name
    // length. Three items thus take 12 bytes up front, three of these, and 5 each for "fade1" and
    // "fade2".
    const int32_t item = 4 + BlenderHeader::RECORD_SIZE + 2;
    const Case cases[] = {
        {SceneBlendSet{}, 12, "an empty set is its two values and a zero count"},
        {setOf(1), 12 + static_cast<size_t>(item), "an empty name is its zero length and no bytes"},
        {setOf(3), 12 + 3 * static_cast<size_t>(item) + 5 + 5, "names are counted, without terminators"},
    };
    for (const Case& c : cases) {
        const std::string bytes = bytesOf(c.set);
        EXPECT_EQ(bytes.size(), c.bytes) << c.what;
        SceneBlendSet read;
        MemoryStream in = memoryStreamOf(bytes);
        EXPECT_EQ(read.read(in), static_cast<int32_t>(c.bytes)) << c.what;
        EXPECT_EQ(read.items.size(), c.set.items.size()) << c.what;
        EXPECT_EQ(bytesOf(read), bytes) << c.what;
    }
}

TEST(SceneBlendSet, ReadingFewerItemsKeepsOnlyTheNewCountOverwritten)
{
    SceneBlendSet held = setOf(3);
    // Replaces the empty name, so the read has something to clear.
    held.items[0].name = "stale";
    const SceneBlendSet saved = setOf(1);
    MemoryStream in = memoryStreamOf(bytesOf(saved));
    ASSERT_GT(held.read(in), 0);
    ASSERT_EQ(held.items.size(), 1u);
    EXPECT_EQ(held.items[0].value, 10);
    EXPECT_EQ(held.items[0].name, "") << "a name of length 0 clears the one held";
    EXPECT_EQ(bytesOf(held), bytesOf(saved));

    held.clear();
    EXPECT_TRUE(held.items.empty());
    EXPECT_EQ(held.second, 0);
    EXPECT_EQ(held.first, 5) << "clearing leaves the first value";
}

// Damaged records made from a written set: each is refused with -1 before
// anything is allocated for it or read past the record.
TEST(SceneBlendSet, RefusesCountsAndNamesTheRecordCannotHold)
{
    const std::string good = bytesOf(setOf(2));
    // Skips the 12 leading bytes, the fixed parts of both items and the first name's 2-byte
    // length. The first name is empty and adds nothing, so this is where the second name's length
    // lies.
    const size_t secondName = 12 + 2 * (4 + BlenderHeader::RECORD_SIZE) + 2;
    // One more than the longest name accepted.
    const uint16_t longName = 128;
    struct Case {
        size_t offset;
        std::string patch;
        const char* what;
    };
    // Offset 8 is the item count, after the set's two 4-byte values. The record holds 2 items, so
    // a count of 3 is wrong by just one.
    const Case cases[] = {
        {8, int32Bytes(-1), "a negative item count"},
        {8, int32Bytes(3), "more items than the bytes left"},
        {8, int32Bytes(0x7FFFFFFF), "a count no memory holds"},
        {secondName, std::string(reinterpret_cast<const char*>(&longName), 2), "a name over 127 characters"},
    };
    for (const Case& c : cases) {
        ScopedLogger log;
        std::string bytes = good;
        bytes.replace(c.offset, c.patch.size(), c.patch);
        SceneBlendSet read;
        MemoryStream in = memoryStreamOf(bytes);
        EXPECT_EQ(read.read(in), -1) << c.what;
        EXPECT_GT(log->recordCount(), 0) << c.what;
    }
    SceneBlendSet truncated;
    // The name comes last in an item, so dropping one byte cuts the final character of "fade1".
    MemoryStream in = memoryStreamOf(good.substr(0, good.size() - 1));
    EXPECT_LT(truncated.read(in), 0) << "a truncated name";
}

} // namespace
} // namespace kv::test
