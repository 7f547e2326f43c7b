// Sky data files (.sky) through the sky data manager: the sixteen records in
// index order as kvscene's writer makes them, and files of the wrong size
// refused with a logged error.
#include "core/resource/kinds/SkyDataManager.h"
#include "core/resource/kinds/SkySource.h"
#include "core/resource/ResourceGame.h"
#include "core/stream/FieldWriter.h"
#include "kvscene/SceneDataWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

class SkyDataTest : public ::testing::Test {
protected:
    std::string skyFile(const KvSkyDataInstance& sky)
    {
        MemoryStream out;
        EXPECT_TRUE(writeSkyFile(sky, out));
        return test::contentsOf(out);
    }

    test::ResourceGame game;
};

TEST_F(SkyDataTest, TheRecordIs108BytesAndTheFile1728)
{
    MemoryStream out;
    SkyRecord record;
    record.cloudsSpeed = 0.25f;
    FieldWriter writer(out);
    writer(record);
    EXPECT_EQ(writer.result(), SkyRecord::SIZE);
    // The last field ends the record.
    out.setPosition(SkyRecord::SIZE - 4);
    float last = 0.0f;
    ASSERT_EQ(out.readValue(last), 4);
    EXPECT_EQ(last, 0.25f);
    MemoryStream file;
    EXPECT_TRUE(writeSkyFile(KvSkyDataInstance(), file));
    // Sixteen records of 108 bytes make 16 * 108 = 1728, which leaves no room for a file header or
    // for padding between records.
    EXPECT_EQ(file.size(), 1728);
}

TEST_F(SkyDataTest, WrittenSkiesReadBackRecordForRecord)
{
    KvSkyDataInstance sky = defaultSkyData();
    parseSkySource("[evening]\n(rain)\nskycolor 10 20 30\nfogtime 5, 50\n", "harbour", sky);
    game.file("harbour.sky", skyFile(sky));
    game.file("new.sky", skyFile(KvSkyDataInstance()));
    ASSERT_TRUE(game.start()) << game.log->lastText();
    SkyDataManager skies(*game.context);

    ResourceEntry* const harbour = skies.findOrCreate("harbour", true);
    ASSERT_TRUE(harbour->slot().loadHeader(nullptr)) << game.log->lastText();
    // All sixteen records are compared, so a record stored at the wrong index fails here even when
    // its own bytes are right.
    EXPECT_EQ(skies.dataOf(*harbour)->records, sky.records);
    EXPECT_EQ(skies.dataOf(*harbour)->record(SKY_EVENING, SKY_RAIN).fogFar, 50.0f);

    // A file of new records gives a new record at every index.
    ResourceEntry* const fresh = skies.findOrCreate("new", true);
    ASSERT_TRUE(fresh->slot().loadHeader(nullptr));
    for (const SkyRecord& record : skies.dataOf(*fresh)->records)
        EXPECT_EQ(record, SkyRecord {});
    EXPECT_EQ(game.log->recordCount(), 0);
    skies.releaseAll();
}

TEST_F(SkyDataTest, FilesOfTheWrongSizeAreRefusedWithAnError)
{
    const std::string whole = skyFile(defaultSkyData());
    // A whole file has 1728 bytes. One record is 108 bytes, and the cut file misses a single byte
    // (1727); both are refused. The longer file has 14 bytes more (1742) and loads, so only a
    // short file is an error.
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"empty", "", false},
        {"onerecord", whole.substr(0, SkyRecord::SIZE), false},
        {"lastfloatcut", whole.substr(0, whole.size() - 1), false},
        {"longer", whole + "trailing bytes", true},
    };
    for (const auto& c : cases)
        game.file(std::string(c.name) + ".sky", c.bytes);
    ASSERT_TRUE(game.start()) << game.log->lastText();
    SkyDataManager skies(*game.context);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty log, so the two messages expected below belong to this
        // load alone.
        game.log->clear();
        ResourceEntry* const entry = skies.findOrCreate(c.name, true);
        EXPECT_EQ(entry->slot().loadHeader(nullptr), c.loads);
        EXPECT_EQ(skies.dataOf(*entry) != nullptr, c.loads);
        if (c.loads)
            continue;
        const std::vector<std::string> messages = game.messages();
        // An assertion, because the lines below index both messages.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0], "Can't read sky data: stream data truncated or broken");
        EXPECT_EQ(messages[1], "Fail read sky data [" + std::string(c.name) + "] header");
    }
    skies.releaseAll();
}

} // namespace
} // namespace kv
