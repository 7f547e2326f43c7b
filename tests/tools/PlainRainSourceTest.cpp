// kvscene's rain descriptions: a height field written by hand becomes the
// .rain header and .raindata map the engine reads, every setup key in its
// field; each mistake is named by its line, with nothing written.
#include "core/log/Logger.h"
#include "kvscene/PlainRainSource.h"
#include "platform/process/Process.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Takes hand-written text through compilePlainRain and, where it compiles, reads the resulting
// streams back with KvRainMapData, so the assertions are on what the reader gets and not on raw
// bytes. The first three tests stay in memory and look in turn at the setup fields, the grid of
// heights and the list of problems. The last runs the built tool on files in a temporary folder
// and judges it by its exit status, its printed output and the files it leaves.
TEST(PlainRainSource, EverySetupKeyReachesItsField)
{
    ScopedLogger log;
    // Within each key that takes several numbers the numbers all differ, so two of them landing in
    // each other's fields would fail a check below. No line here shapes the height field: setup
    // keys alone are accepted as a description.
    RainSourceResult compiled = compilePlainRain("intensity 1.5\n"
                                                 "drop-scale 0.25 0.75\n"
                                                 "drop-length 12\n"
                                                 "drop-variants 2\n"
                                                 "texture-columns 8\n"
                                                 "samples 3\n"
                                                 "drop-params 0.5 0.125\n"
                                                 "reserved 7 8 9\n"
                                                 "drop-speed 60\n"
                                                 "drop-colour 0.1 0.2 0.3\n"
                                                 "ripple-params 0.4 9\n"
                                                 "ripple-falloff 11\n"
                                                 "ripple-speed 5\n"
                                                 "ripple-colour 0.4 0.5 0.6\n"
                                                 "bounds -1 -2 -3 4 5 6\n"
                                                 "drop-texture drop_tex\n"
                                                 "ripple-texture ripple_tex\n",
                                                 "harbour");
    ASSERT_TRUE(compiled.written);
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the problems themselves.
    ASSERT_EQ(compiled.problems, std::vector<std::string> {});
    (void)compiled.header.setPosition(0);
    std::unique_ptr<KvRainMapData> read;
    ASSERT_GT(KvRainMapData::create(compiled.header, read), 0) << log->lastText();
    const RainSetup& s = read->setup;
    EXPECT_STREQ(read->name(), "harbour");
    EXPECT_EQ(s.intensity, 1.5f);
    EXPECT_EQ(s.dropScaleMin, 0.25f);
    EXPECT_EQ(s.dropScaleMax, 0.75f);
    EXPECT_EQ(s.dropLength, 12);
    EXPECT_EQ(s.dropVariants, 2);
    EXPECT_EQ(s.textureColumns, 8);
    EXPECT_EQ(s.samplesPerUnit, 3);
    EXPECT_EQ(s.dropParam1, 0.5f);
    EXPECT_EQ(s.dropParam2, 0.125f);
    // The text gives these as whole numbers, but the fields are floats: 7 must arrive as 7.0.
    EXPECT_EQ(s.reserved1, 7.0f);
    EXPECT_EQ(s.reserved2, 8.0f);
    EXPECT_EQ(s.reserved3, 9.0f);
    EXPECT_EQ(s.dropSpeed, 60);
    // 0.1, 0.2 and 0.3 have no exact binary form, so this equality holds only if the text is
    // rounded to the same float as the compiler's literal.
    EXPECT_EQ(s.dropColour, (Vector3 {0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(s.rippleParam1, 0.4f);
    EXPECT_EQ(s.rippleParam2, 9.0f);
    EXPECT_EQ(s.rippleFalloff, 11.0f);
    EXPECT_EQ(s.rippleSpeed, 5);
    EXPECT_EQ(s.rippleColour, (Vector3 {0.4f, 0.5f, 0.6f}));
    EXPECT_EQ(s.boundsMin, (Vector3 {-1.0f, -2.0f, -3.0f}));
    EXPECT_EQ(s.boundsMax, (Vector3 {4.0f, 5.0f, 6.0f}));
    EXPECT_STREQ(s.dropTexture, "drop_tex");
    EXPECT_STREQ(s.rippleTexture, "ripple_tex");
}

TEST(PlainRainSource, ShapesApplyInLineOrder)
{
    ScopedLogger log;
    // A roof with a hole through part of it, then ground over all of that, then
    // roofs over the ground: a later line wins where shapes overlap, except
    // that a box never lowers what is there.
    RainSourceResult compiled = compilePlainRain("samples 1\ncells 1 1\n"
                                                 "box 0 0 4 4 3\n"
                                                 "hole 2 0 4 4\n"
                                                 "box 0 6 10 10 -2\n"
                                                 "ground 1\n"
                                                 "box 0 0 1 1 5\n"
                                                 "box 0 0 1 1 2\n",
                                                 "shapes");
    ASSERT_TRUE(compiled.written);
    // No header is read here: the object starts from a name alone, and the grid is filled from the
    // map's own stream.
    KvRainMapData rain("shapes");
    (void)compiled.data.setPosition(0);
    ASSERT_GE(rain.readData(compiled.data, 0), 0) << log->lastText();
    // i runs along x and j along z. (0, 0) gets 5 from the fifth shape, and the last box, at 2,
    // leaves it there. (3, 3) lies in the hole cut from the first roof, and the later ground fills
    // it at 1. (5, 5) has only the ground. (5, 8) was under the box at -2 until the ground line
    // replaced that with 1.
    const struct {
        int32_t i, j;
        float height;
    } cases[] = {{0, 0, 5.0f}, {3, 3, 1.0f}, {5, 5, 1.0f}, {5, 8, 1.0f}};
    for (const auto& c : cases) {
        float height = 0.0f;
        ASSERT_TRUE(rain.grid.sampleAt(0, 0, c.i, c.j, 0, 0, height)) << c.i << " " << c.j;
        EXPECT_EQ(height, c.height) << c.i << " " << c.j;
    }
    // One entry for the single cell. A cell is 10 units a side, so one sample per unit gives 10 x
    // 10 = 100, all hit because the ground came after the hole.
    EXPECT_EQ(rain.grid.hitCount, std::vector<int32_t> {100});

    // Here the hole comes last, so it stays open. It covers x 0 to 10 and z 0 to 5, half of the
    // cell, which leaves 50 of 100 samples. The ground is at height 0 and still counts as a hit: a
    // hole is the absence of a sample, not a height of zero.
    RainSourceResult holed = compilePlainRain("samples 1\ncells 1 1\nground 0\nhole 0 0 10 5\n", "holed");
    KvRainMapData half("holed");
    (void)holed.data.setPosition(0);
    ASSERT_GE(half.readData(holed.data, 0), 0);
    EXPECT_EQ(half.grid.hitCount, std::vector<int32_t> {50});
    float height = 0.0f;
    // The hole's edge at z = 5 falls between these two samples: j = 4 is the last row removed and
    // j = 5 the first one kept. The return value tells them apart, since the ground's height is 0
    // as well.
    EXPECT_FALSE(half.grid.sampleAt(0, 0, 9, 4, 0, 0, height));
    EXPECT_TRUE(half.grid.sampleAt(0, 0, 9, 5, 0, 0, height));
}

TEST(PlainRainSource, EachMistakeIsNamedByItsLine)
{
    // One character over the limit of 127.
    const std::string longName(128, 't');
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"samples 0\n", "line 1: samples takes a whole number from 1 to 12"},
        {"samples 13\n", "line 1: samples takes a whole number from 1 to 12"},
        {"samples 2.5\n", "line 1: samples takes a whole number from 1 to 12"},
        {"\ncells 65 1\n", "line 2: cells takes <width> <height>, whole numbers from 0 to 64"},
        {"cells -1 1\n", "line 1: cells takes <width> <height>, whole numbers from 0 to 64"},
        {"origin 1 2\n", "line 1: origin takes <x y z>"},
        {"ground\n", "line 1: ground takes <h>"},
        {"box 0 0 1 1\n", "line 1: box takes <x0> <z0> <x1> <z1> <top>"},
        {"hole 0 0 1 x\n", "line 1: hole takes <x0> <z0> <x1> <z1>"},
        {"drop-colour 1 1\n", "line 1: drop-colour takes 3 numbers"},
        {"intensity nan\n", "line 1: intensity takes 1 number"},
        {"drop-speed fast\n", "line 1: drop-speed takes one whole number"},
        {"drop-texture " + longName + "\n", "line 1: drop-texture takes one name of at most 127 characters"},
        {"drizzle 3\n", "line 1: unknown key [drizzle]"},
    };
    for (const auto& c : cases) {
        RainSourceResult compiled = compilePlainRain(c.text, "broken");
        EXPECT_FALSE(compiled.written) << c.text;
        // The whole list is compared, so one mistake must give exactly one message, with no
        // follow-on complaints.
        EXPECT_EQ(compiled.problems, std::vector<std::string> {c.problem}) << c.text;
    }
}

TEST(PlainRainSource, TheCommandWritesTheHeaderAndTheMapBesideIt)
{
    test::TempDir dir;
    dir.write("rock.txt", "samples 2\ncells 1 1\nground 0.5\n");
    dir.write("bad.txt", "samples 40\n");
    // Stands for an output that already exists, so that a refused run can be shown to leave it
    // alone.
    dir.write("kept.rain", "the header that shipped");
    // Both runs capture what the tool prints in the same output.txt, so it has to be read before
    // the next run.
    const auto run = [&dir](const std::string& source, const std::string& output) {
        return platform::runProgram(KVSCENE_PATH, {"rain", dir.file(source), dir.file(output)},
                                    dir.file("output.txt"));
    };
    ASSERT_EQ(run("rock.txt", "rock.rain"), 0) << dir.read("output.txt");
    MemoryStream header = test::memoryStreamOf(dir.read("rock.rain"));
    std::unique_ptr<KvRainMapData> rain;
    ASSERT_GT(KvRainMapData::create(header, rain), 0);
    EXPECT_STREQ(rain->name(), "rock");
    // Only rock.rain was named on the command line; the tool derives the map's name from it.
    MemoryStream data = test::memoryStreamOf(dir.read("rock.raindata"));
    ASSERT_GT(rain->readData(data, 0), 0);
    // Two samples per unit over 10 units make 20 a side, and 20 x 20 = 400.
    EXPECT_EQ(rain->grid.hitCount, std::vector<int32_t> {400});

    EXPECT_EQ(run("bad.txt", "kept.rain"), 1);
    EXPECT_NE(dir.read("output.txt").find("line 1: samples takes a whole number from 1 to 12"), std::string::npos);
    // The full content is compared, so opening the output and emptying it before the source is
    // checked would fail here.
    EXPECT_EQ(dir.read("kept.rain"), "the header that shipped");
}

} // namespace
} // namespace kv
