// Rain maps as stored: the .rain header and the .raindata map read back what
// kvscene's rain writer made, field by field; damaged files are refused with
// their reason logged and leave nothing half read; the shared drop index
// buffer and the resource entry's loading.
#include "core/log/Logger.h"
#include "core/resource/ResourceGame.h"
#include "core/stream/MemoryStream.h"
#include "kvscene/PlainRainSource.h"
#include "scene/kinds/KvRainMapData.h"
#include "scene/kinds/RainMapDataManager.h"
#include "support/NullGfxDevice.h"
#include "support/StreamBytes.h"
#include "render/device/mesh/BufferDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kv {
namespace {

// Two cells along X: ground at 0.5, a roof at 6 over x 2..4, z 3..5 of the
// first, nothing met east of x = 15.
constexpr const char* RAIN_TEST_SOURCE = "samples 2\n"
                                         "origin 0 0.5 0\n"
                                         "cells 2 1\n"
                                         "ground 0.5\n"
                                         "box 2 3 4 5 6\n"
                                         "hole 15 0 20 10\n";

// One rain map's two files as byte strings, so that a test can cut or patch them and feed the
// result back through a memory stream: header is the .rain content, data the .raindata content.
struct WrittenRain {
    std::string header;
    std::string data;
};

// Compiles a plain description into both files. The checks are EXPECT because ASSERT leaves by a
// bare return, which a function with a return value can't use; after a failure the test goes on
// with whatever bytes came out.
WrittenRain writtenRain(const std::string& name, const char* source = RAIN_TEST_SOURCE)
{
    RainSourceResult result = compilePlainRain(source, name);
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(result.problems.empty()) << (result.problems.empty() ? "" : result.problems[0]);
    return {test::contentsOf(result.header), test::contentsOf(result.data)};
}

// A setup with every field away from its default.
RainSetup everyFieldSet()
{
    RainSetup s;
    s.intensity = 1.5f;
    s.dropScaleMin = 0.25f;
    s.dropScaleMax = 0.75f;
    s.dropLength = 12;
    s.dropVariants = 2;
    s.textureColumns = 8;
    s.samplesPerUnit = 3;
    s.dropParam1 = 0.5f;
    s.dropParam2 = 0.125f;
    // The reserved fields get values of their own, 7, 8 and 9, so that a reader or writer that
    // skips one or swaps two fails the comparison of the whole setup.
    s.reserved1 = 7.0f;
    s.dropSpeed = 60;
    s.dropColour = {0.1f, 0.2f, 0.3f};
    s.reserved2 = 8.0f;
    s.rippleParam1 = 0.4f;
    s.rippleParam2 = 9.0f;
    s.rippleFalloff = 11.0f;
    s.rippleSpeed = 5;
    s.rippleColour = {0.4f, 0.5f, 0.6f};
    s.reserved3 = 9.0f;
    s.boundsMin = {-1.0f, -2.0f, -3.0f};
    s.boundsMax = {4.0f, 5.0f, 6.0f};
    RainSetup::setTexture(s.dropTexture, "drop_tex");
    RainSetup::setTexture(s.rippleTexture, "ripple_tex");
    return s;
}

TEST(RainMapData, TheHeaderKeepsEveryFieldAndIsTwoPlusNamePlus372Bytes)
{
    // Both ends of the allowed name length and one between: 0, 10 and 127 characters give headers
    // of 374, 384 and 501 bytes.
    for (const std::string& name : std::vector<std::string> {"", "lighthouse", std::string(127, 'r')}) {
        KvRainMapData written(name);
        written.setup = everyFieldSet();
        MemoryStream bytes;
        ASSERT_EQ(written.write(bytes, true), static_cast<int32_t>(2 + name.size() + 372));
        ASSERT_EQ(bytes.size(), static_cast<int32_t>(2 + name.size() + 372));

        // Writing leaves the stream at its end, so it has to go back to the start before create()
        // can find the header.
        bytes.setPosition(0);
        std::unique_ptr<KvRainMapData> read;
        ASSERT_EQ(KvRainMapData::create(bytes, read), bytes.size()) << name;
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->name(), name);
        EXPECT_EQ(read->setup, written.setup);
        // Compared as a whole, so that a flag too many, such as RAIN_MAP_DEVICE, fails as well as
        // a missing one.
        EXPECT_EQ(read->flags(), uint32_t {RAIN_MAP_READ | RAIN_MAP_HEADER});
    }
}

TEST(RainMapData, ANewMapHoldsTheDefaultsAndSamplesAtFourPerUnit)
{
    const KvRainMapData made("harbour");
    EXPECT_STREQ(made.name(), "harbour");
    EXPECT_EQ(made.flags(), 0u);
    EXPECT_EQ(made.setup.samplesPerUnit, 4);
    EXPECT_EQ(made.setup.intensity, 1.0f);
    EXPECT_EQ(made.setup.dropColour, (Vector3 {0.6f, 0.6f, 0.6f}));
    EXPECT_EQ(made.setup.boundsMax, (Vector3 {100.0f, 100.0f, 100.0f}));
    EXPECT_STREQ(made.setup.dropTexture, "p_liquid_splat");
    EXPECT_STREQ(made.setup.rippleTexture, "p_spark_tail");
    // The constructor cuts a long name to 127 characters, whereas a stored header that claims a
    // longer one is refused.
    EXPECT_EQ(KvRainMapData(std::string(200, 'n')).name(), std::string(127, 'n'));
}

TEST(RainMapData, AnEmptyMapIsFortyBytes)
{
    const WrittenRain empty = writtenRain("empty", "samples 4\ncells 0 0\n");
    EXPECT_EQ(empty.data.size(), 40u);
    KvRainMapData rain("empty");
    MemoryStream stream = test::memoryStreamOf(empty.data);
    // The result is the number of bytes read, so 40 also shows that nothing of the file is left
    // over.
    ASSERT_EQ(rain.readData(stream, 0), 40);
    EXPECT_EQ(rain.grid.cellCount(), 0);
}

TEST(RainMapData, TheMapReadsBackTheHeightFieldOfItsDescription)
{
    const WrittenRain written = writtenRain("rock");
    KvRainMapData rain("rock");
    MemoryStream header = test::memoryStreamOf(written.header);
    ASSERT_GE(rain.read(header, true), 0);
    MemoryStream data = test::memoryStreamOf(written.data);
    ASSERT_EQ(rain.readData(data, 0), static_cast<int32_t>(written.data.size()));
    const RainMapGrid& g = rain.grid;
    EXPECT_EQ(g.samplesPerUnit, 2);
    EXPECT_EQ(g.width, 2);
    EXPECT_EQ(g.height, 1);
    EXPECT_EQ(g.origin, (Vector3 {0.0f, 0.5f, 0.0f}));
    // The first cell is all ground; the second's east half meets nothing.
    EXPECT_EQ(g.hitCount, (std::vector<int32_t> {400, 200}));
    // A cell is 10 x 10 squares of 2 x 2 samples here. Cell 0 is hit in all 100 squares, 400
    // samples; cell 1 only in the 50 west of x = 15, 200 samples. A square without a hit takes no
    // sample block, and the blocks of cell 1 follow the 100 of cell 0.
    EXPECT_EQ(g.firstSquare, (std::vector<int32_t> {0, 100}));
    // 100 + 50 blocks of 4 samples make 600; with the hole's 50 squares stored too it would be
    // 800.
    EXPECT_EQ(g.samples.size(), 150u * 4u);

    // col picks the cell along X, i and j the square in it, m and e the sample in that square, 0
    // or 1 at this density; the row is fixed at 0 in the call. The roof covers i 2 and 3 with j 3
    // and 4, so i = 4 is the first square past it. In column 1, i = 5 is x = 10 + 5 = 15, where
    // the hole begins.
    const struct {
        int32_t col, i, j, m, e;
        bool hit;
        float height;
        const char* what;
    } cases[] = {
        {0, 0, 0, 0, 0, true, 0.5f, "ground"},
        {0, 2, 3, 0, 0, true, 6.0f, "under the roof"},
        {0, 3, 4, 1, 1, true, 6.0f, "the roof's last sample"},
        {0, 4, 4, 0, 0, true, 0.5f, "just past the roof"},
        {1, 4, 9, 1, 1, true, 0.5f, "the last ground square"},
        {1, 5, 0, 0, 0, false, 0.0f, "the hole"},
        {2, 0, 0, 0, 0, false, 0.0f, "outside the map"},
        {0, 0, 0, 2, 0, false, 0.0f, "a sub-step past N"},
    };
    for (const auto& c : cases) {
        float height = 0.0f;
        EXPECT_EQ(g.sampleAt(c.col, 0, c.i, c.j, c.m, c.e, height), c.hit) << c.what;
        if (c.hit) {
            // Exact comparison works because 0.5 and 6 are whole multiples of 1/32, the step in
            // which heights are stored. After a miss the height is not looked at.
            EXPECT_EQ(height, c.height) << c.what;
        }
    }

    // Written again, the same bytes.
    MemoryStream again;
    ASSERT_GE(rain.write(again, false), 0);
    EXPECT_EQ(test::contentsOf(again), written.data);
}

TEST(RainMapData, HeightsSaturateToTheSixteenBitRangeInsteadOfWrapping)
{
    // Heights are stored in steps of 1/32 with the fraction cut off: 1.5 gives 48, -0.04 gives
    // -1.28 and so -1, 1023.9 gives 32764.8 and so 32764. 1024 would be 32768, one past the 16-bit
    // maximum, and is held at 32767. -1000 and not-a-number both come out as the NO_HIT mark.
    const struct {
        float height;
        int16_t stored;
    } cases[] = {
        {1.5f, 48},
        {-0.04f, -1},
        {1023.9f, 32764},
        {1024.0f, std::numeric_limits<int16_t>::max()},
        {5000.0f, std::numeric_limits<int16_t>::max()},
        {-5000.0f, std::numeric_limits<int16_t>::min()},
        {-1000.0f, RainMapGrid::NO_HIT},
        {std::nanf(""), RainMapGrid::NO_HIT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RainMapGrid::storedHeight(c.height), c.stored) << c.height;

    // A roof far above the base stays the highest height, not a negative one.
    const WrittenRain tall = writtenRain("tall", "samples 1\ncells 1 1\nground 0\nbox 0 0 1 1 2000\n");
    KvRainMapData rain("tall");
    MemoryStream data = test::memoryStreamOf(tall.data);
    ASSERT_GE(rain.readData(data, 0), 0);
    float height = 0.0f;
    ASSERT_TRUE(rain.grid.sampleAt(0, 0, 0, 0, 0, 0, height));
    // 2000 x 32 is 64000, which wrapped to 16 bits would be -1536, a roof 48 units below the base.
    // Held at 32767 it reads back as about 1023.97.
    EXPECT_GT(height, 1023.0f);
}

// Damaged headers: each refused with its reason, nothing kept.
TEST(RainMapData, DamagedHeadersAreRefused)
{
    const WrittenRain good = writtenRain("rock");
    // Overwrites bytes in place, so the header keeps its length and the rest of its content. The
    // two-byte name length lies at offset 0.
    const auto patched = [&](size_t at, const std::string& bytes) {
        std::string damaged = good.header;
        damaged.replace(at, bytes.size(), bytes);
        return damaged;
    };
    // Damages a setup through the writer itself, which puts out the fields it is given without
    // checking their ranges; the refusal has to come from reading.
    const auto withSetup = [](const std::function<void(RainSetup&)>& change) {
        KvRainMapData made("rock");
        change(made.setup);
        MemoryStream bytes;
        EXPECT_GE(made.write(bytes, true), 0);
        return test::contentsOf(bytes);
    };
    // One more than the longest name allowed. Only the length is changed, the bytes after it are
    // still those of the good header, and the message carries no map name.
    const uint16_t longName = 128;
    // 0 and 13 samples lie just outside 1..12 on either side. The texture case fills the whole
    // array, so no ending zero is left to stop a string read. The last two messages name three
    // values though one is changed; the others are defaults: 3 variants, 4 columns, length 16.
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {good.header.substr(0, good.header.size() - 1), "Can't read rain map header: stream data truncated or broken"},
        {good.header.substr(0, 1), "Can't read rain map header: stream data truncated or broken"},
        {patched(0, std::string(reinterpret_cast<const char*>(&longName), 2)),
         "Can't read rain map header: name of 128 characters is longer than 127"},
        {withSetup([](RainSetup& s) { s.samplesPerUnit = 0; }),
         "Can't read rain map header [rock]: 0 samples per unit outside 1..12"},
        {withSetup([](RainSetup& s) { s.samplesPerUnit = 13; }),
         "Can't read rain map header [rock]: 13 samples per unit outside 1..12"},
        {withSetup([](RainSetup& s) { std::memset(s.rippleTexture, 'x', sizeof s.rippleTexture); }),
         "Can't read rain map header [rock]: texture name not terminated"},
        // A drop takes its variant modulo their count and its texture column
        // by dividing by the columns.
        {withSetup([](RainSetup& s) { s.dropVariants = 0; }),
         "Can't read rain map header [rock]: 0 drop variants, 4 texture columns, drop length 16 (each at least 1)"},
        {withSetup([](RainSetup& s) { s.textureColumns = -1; }),
         "Can't read rain map header [rock]: 3 drop variants, -1 texture columns, drop length 16 (each at least 1)"},
    };
    for (const auto& c : cases) {
        // A new logger for each case, so that a message left by the case before can't satisfy the
        // check.
        ScopedLogger log;
        MemoryStream stream = test::memoryStreamOf(c.bytes);
        std::unique_ptr<KvRainMapData> read;
        EXPECT_LT(KvRainMapData::create(stream, read), 0) << c.message;
        EXPECT_EQ(read, nullptr);
        EXPECT_EQ(log->lastText(), c.message);
    }
}

// Damaged maps: the counts and indices that would reach past the arrays or
// overflow the 16-bit drop indices.
TEST(RainMapData, AMapOfAnotherDensityThanItsHeaderIsRefused)
{
    // The drops' index buffer is sized by the header's density, a cell's
    // drops by the map's.
    const WrittenRain twoPerUnit = writtenRain("rock");
    // "samples 2" is nine characters long, so this changes the density and leaves the rest of the
    // description as it is.
    const std::string sixPerUnit = std::string(RAIN_TEST_SOURCE).replace(0, 9, "samples 6");
    const WrittenRain denser = writtenRain("rock", sixPerUnit.c_str());
    MemoryStream header = test::memoryStreamOf(twoPerUnit.header);
    std::unique_ptr<KvRainMapData> data;
    ASSERT_GE(KvRainMapData::create(header, data), 0);
    ScopedLogger log;
    MemoryStream wrong = test::memoryStreamOf(denser.data);
    // The map is sound in itself; it is refused only because this object has already read a header
    // of density 2.
    EXPECT_LT(data->read(wrong, false), 0);
    EXPECT_EQ(log->lastText(), "Can't read rain map [rock]: its map has 6 samples per unit, its header 2");
    EXPECT_EQ(data->grid.cellCount(), 0);
    // The same object then takes the fitting map, so a refused map must leave the header that was
    // read before it usable.
    MemoryStream right = test::memoryStreamOf(twoPerUnit.data);
    EXPECT_GE(data->read(right, false), 0);
}

TEST(RainMapData, DamagedMapsAreRefusedAndLeaveNothingRead)
{
    const WrittenRain good = writtenRain("rock");
    const auto damaged = [&](const std::function<void(RainMapGrid&)>& change) {
        // No header is read here, and readData() takes the map of density 2 although a new
        // object's setup says 4. The lambda then changes the grid and writes it unchecked, with
        // array counts that follow the changed vectors.
        KvRainMapData made("rock");
        MemoryStream in = test::memoryStreamOf(good.data);
        EXPECT_GE(made.readData(in, 0), 0);
        change(made.grid);
        MemoryStream out;
        EXPECT_GE(made.write(out, false), 0);
        return test::contentsOf(out);
    };
    // The good map has 2 cells, 200 square indices and 150 blocks of 4 samples. Eight samples
    // fewer leave 148 blocks, but cell 1 needs 100 + 50, so its squares lie outside; eight more
    // make 152 for 150 non-empty squares. firstSquare[0] = 120 fails as 120 + 100 is past 150.
    // With squareIndex[0] = 0 cell 0 has 99 filled squares, and the number 100 is then too high.
    const struct {
        std::string bytes;
        // The numbers in brackets tell which check refused the map: for a count the one found and
        // the one it is held against, for a cell its index and the offending value. The cut file
        // fails on its count of 600, which needs more bytes than are left.
        const char* message;
    } cases[] = {
        {good.data.substr(0, good.data.size() - 2), "Can't read rain map data: invalid element count 600"},
        {good.data.substr(0, 10), "Can't read rain map data: stream data truncated or broken"},
        {damaged([](RainMapGrid& g) { g.samplesPerUnit = 0; }),
         "Can't read rain map data: samples per unit outside 1..12 (0, 0)"},
        {damaged([](RainMapGrid& g) { g.samplesPerUnit = 13; }),
         "Can't read rain map data: samples per unit outside 1..12 (13, 0)"},
        {damaged([](RainMapGrid& g) { g.width = -2; }), "Can't read rain map data: invalid grid size (-2, 1)"},
        {damaged([](RainMapGrid& g) {
             // 0 x 2147483646 is 0, which agrees with the emptied arrays, so the count checks
             // alone would let this grid through; the size itself has to be refused.
             g.width = 0;
             g.height = 2147483646;
             g.firstSquare.clear();
             g.hitCount.clear();
             g.squareIndex.clear();
             g.samples.clear();
         }),
         "Can't read rain map data: invalid grid size (0, 2147483646)"},
        {damaged([](RainMapGrid& g) { g.width = 3; }),
         "Can't read rain map data: first-square count does not match width x height (2, 3)"},
        {damaged([](RainMapGrid& g) { g.hitCount.pop_back(); }),
         "Can't read rain map data: hit count entries do not match width x height (1, 2)"},
        {damaged([](RainMapGrid& g) { g.squareIndex.resize(100); }),
         "Can't read rain map data: square index count does not match 100 x width x height (100, 200)"},
        {damaged([](RainMapGrid& g) { g.samples.pop_back(); }),
         "Can't read rain map data: sample count is not a whole number of N x N blocks (599, 4)"},
        {damaged([](RainMapGrid& g) { g.samples.resize(g.samples.size() - 8); }),
         "Can't read rain map data: cell's squares lie outside the samples (1, 100)"},
        {damaged([](RainMapGrid& g) { g.samples.resize(g.samples.size() + 8); }),
         "Can't read rain map data: sample blocks do not match the non-empty squares (152, 150)"},
        {damaged([](RainMapGrid& g) { g.firstSquare[1] = -1; }),
         "Can't read rain map data: cell's squares lie outside the samples (1, -1)"},
        {damaged([](RainMapGrid& g) { g.firstSquare[0] = 120; }),
         "Can't read rain map data: cell's squares lie outside the samples (0, 120)"},
        {damaged([](RainMapGrid& g) { g.squareIndex[3] = 200; }),
         "Can't read rain map data: cell's squares are not numbered 1 to their count (0, 200)"},
        {damaged([](RainMapGrid& g) { g.squareIndex[3] = 2; }),
         "Can't read rain map data: cell's squares are not numbered 1 to their count (0, 2)"},
        {damaged([](RainMapGrid& g) { g.squareIndex[0] = 0; }),
         "Can't read rain map data: cell's squares are not numbered 1 to their count (0, 100)"},
        {damaged([](RainMapGrid& g) { g.hitCount[1] = 900; }),
         "Can't read rain map data: cell's hit count does not match its samples (1, 900)"},
        {damaged([](RainMapGrid& g) { g.samples[0] = RainMapGrid::NO_HIT; }),
         "Can't read rain map data: cell's hit count does not match its samples (0, 400)"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        KvRainMapData rain("rock");
        MemoryStream stream = test::memoryStreamOf(c.bytes);
        EXPECT_LT(rain.readData(stream, 0), 0) << c.message;
        EXPECT_EQ(log->lastText(), c.message);
        EXPECT_EQ(rain.flags(), 0u);
        EXPECT_EQ(rain.grid.cellCount(), 0);
        // The checks on cells need the arrays in memory, so a map refused that late has to have
        // them emptied again, not just its size reset.
        EXPECT_TRUE(rain.grid.samples.empty() && rain.grid.squareIndex.empty() && rain.grid.firstSquare.empty());
    }
}

TEST(RainMapData, OneIndexBufferServesEveryCellsDrops)
{
    // 4 samples per unit make 16 drops in a square and 1600 in a cell of 100 squares; at six
    // indices a drop that is 9600. The last drop's four vertices start at 1599 x 4 = 6396.
    const std::vector<uint32_t> indices = KvRainMapData::dropIndices(4);
    ASSERT_EQ(indices.size(), 9600u);
    // Six indices over four vertices: read as triangles, 0 1 2 and 3 0 2 share the edge from 0 to
    // 2.
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 6), (std::vector<uint32_t> {0, 1, 2, 3, 0, 2}));
    EXPECT_EQ(std::vector<uint32_t>(indices.end() - 6, indices.end()),
              (std::vector<uint32_t> {6396, 6397, 6398, 6399, 6396, 6398}));
    // The densest map still reaches its drops with 16 bits.
    const std::vector<uint32_t> densest = KvRainMapData::dropIndices(RainSetup::MAX_SAMPLES_PER_UNIT);
    // The list ends on a drop's third vertex, so the highest index is one more than back(). At 12
    // samples per unit a cell has 14400 drops and 57600 vertices, the highest index being 57599;
    // 13 would need 67600 and no longer fit 16 bits.
    EXPECT_LE(densest.back() + 1, 65536u);
}

TEST(RainMapData, TheIndexBufferIsAllocatedOnceAndReleasedOnce)
{
    ScopedLogger log;
    KvRainMapData rain("rock");
    EXPECT_FALSE(rain.allocateBuffers(nullptr));
    EXPECT_EQ(log->recordCount(), 0) << "no device is no message";

    // Made after the rain map and so destroyed before it. The buffer therefore has to be given
    // back below, while the device still exists.
    test::NullGfxDevice null;
    BufferDevice device;
    device.device = null.device;
    ASSERT_TRUE(rain.allocateBuffers(&device)) << log->lastText();
    EXPECT_EQ(rain.flags() & RAIN_MAP_DEVICE, uint32_t {RAIN_MAP_DEVICE});
    // No header was read, so the count is that of the default density, 4 samples per unit.
    EXPECT_EQ(rain.indexBuffer().indexCount(), 9600);
    EXPECT_EQ(rain.indexBuffer().usage(), 8u);

    EXPECT_FALSE(rain.allocateBuffers(&device));
    EXPECT_EQ(log->lastText(), "Can't twice allocate rain map [rock] buffer.");
    EXPECT_TRUE(rain.indexBuffer().allocated()) << "the first allocation stays";

    EXPECT_TRUE(rain.deallocateBuffers());
    EXPECT_FALSE(rain.indexBuffer().allocated());
    // Releasing twice is refused with a message, like allocating twice, so a caller has to pair
    // the two calls.
    EXPECT_FALSE(rain.deallocateBuffers());
    EXPECT_EQ(log->lastText(), "Can't deallocate rain map [rock]: Allocate first");
}

// Runs the rain map manager against a started resource game. "rock" has both its files; "dry" has
// a header but no map, for the test of the failing load. GoogleTest makes a new fixture for each
// test, so the log and the entries' states don't carry over.
class RainMapResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files are put in before start(). If start() fails, the ASSERT ends SetUp() and
        // GoogleTest skips the test's body.
        const WrittenRain rock = writtenRain("rock");
        game.file("rock.rain", rock.header);
        game.file("rock.raindata", rock.data);
        game.file("dry.rain", writtenRain("dry").header);
        ASSERT_TRUE(game.start()) << game.log->lastText();
    }

    test::ResourceGame game;
};

TEST_F(RainMapResourceTest, AnEntryReadsItsHeaderThenItsMapOnAllocation)
{
    RainMapDataManager rain(*game.context);
    ResourceEntry& rock = *rain.findOrCreate("rock", true);
    ASSERT_TRUE(rock.slot().loadHeader(nullptr)) << game.log->lastText();
    KvRainMapData& data = *rain.dataOf(rock);
    EXPECT_STREQ(data.name(), "rock");
    // Loading the header brings the name and the setup only; the cells wait for allocate().
    EXPECT_EQ(data.grid.cellCount(), 0);
    // Without a device there is nothing to allocate the drops' indices on.
    EXPECT_FALSE(rock.slot().allocate());
    EXPECT_EQ(game.log->lastText(), "Can't allocate rain data [rock]: Allocation failed");
    test::NullGfxDevice null;
    BufferDevice device;
    device.device = null.device;
    // The device has to be handed over before allocate(). The failure without one doesn't stick:
    // the same entry succeeds on the next try.
    data.useDevice(device);
    ASSERT_TRUE(rock.slot().allocate()) << game.log->lastText();
    EXPECT_EQ(data.grid.hitCount, (std::vector<int32_t> {400, 200}));
    EXPECT_TRUE(data.indexBuffer().allocated());

    // Deallocated, the map goes and is read again on the next allocation.
    rock.slot().deallocate();
    // The KvRainMapData object itself stays, which is why the data reference can still be used
    // after deallocate(); only its map is emptied.
    EXPECT_EQ(data.grid.cellCount(), 0);
    ASSERT_TRUE(rock.slot().allocate());
    EXPECT_EQ(data.grid.cellCount(), 2);
    // The manager outlives the device declared after it, so the entry's index buffer is released
    // here while the device still exists.
    rain.releaseAll();
}

TEST_F(RainMapResourceTest, AMissingMapFailsOnceWithItsMessageAndThenAtOnce)
{
    RainMapDataManager rain(*game.context);
    ResourceEntry& dry = *rain.findOrCreate("dry", true);
    ASSERT_TRUE(dry.slot().loadHeader(nullptr));
    // Drops whatever loading the header logged, so that the message checked next comes from
    // allocate().
    game.log->clear();
    EXPECT_FALSE(dry.slot().allocate());
    EXPECT_EQ(game.log->lastText(), "Can't load rain data resource [dry] data: resource not found");
    game.log->clear();
    // The failure is remembered: further tries return false without logging the missing file
    // again, so a caller that keeps asking doesn't fill the log. The log was emptied just before,
    // hence the expected count of 0.
    EXPECT_FALSE(dry.slot().allocate());
    EXPECT_FALSE(dry.slot().allocate());
    EXPECT_EQ(game.log->recordCount(), 0);
    rain.releaseAll();
}

} // namespace
} // namespace kv
