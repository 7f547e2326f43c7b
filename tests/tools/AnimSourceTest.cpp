// The animation writer's text forms, their mistakes named by line, and the
// kvanim command writing files the engine's readers take back.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "kvanim/AnimSource.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kv {
namespace {

// The two bones are declared in the order spine, arm, and the parser returns its tracks sorted by
// name, so index 0 below is arm and index 1 is spine. Each kind of key line feeds three or more
// channels, one per component, whose values lie in the shared array image.keys between firstKey
// and lastKey.
TEST(AnimSource, KeysOfAKindRunAFrameALineFromTheirFirst)
{
    const AnimSourceResult result = parseAnimSource("frames 5\n"
                                                    "bone spine\n"
                                                    "move 2 1 2 3\n"
                                                    "move 3 4 5 6\n"
                                                    "bone arm\n"
                                                    "turn 0 0 0 2 180\n"
                                                    "note 1 2 clap hands\n");
    ASSERT_EQ(result.error, "");
    const AnimFileImage& image = result.animation;
    // A count of 5 covers frames 0 to 4, which is why lastFrame of a track is 4 although the last
    // key given stands at frame 3.
    EXPECT_EQ(image.frameCount, 5u);
    EXPECT_EQ(image.flags, 0u);
    ASSERT_EQ(image.tracks.size(), 2u);
    EXPECT_EQ(image.tracks[0].name, "arm"); // sorted
    EXPECT_EQ(image.tracks[0].lastFrame, 4);
    // Index 1 is the y component: "move 2 1 2 3" gives 2 at frame 2 and "move 3 4 5 6" gives 5 at
    // frame 3. The channel keeps just its start frame, so the keys after it must follow frame by
    // frame.
    const AnimKeyChannel& y = image.tracks[1].translation[1];
    EXPECT_EQ(y.startFrame, 2);
    EXPECT_EQ(image.keys[static_cast<size_t>(y.firstKey)], 2.0f);
    EXPECT_EQ(image.keys[static_cast<size_t>(y.lastKey)], 5.0f);
    // Half a turn about z, the axis taken at unit length.
    const AnimKeyChannel& z = image.tracks[0].rotation[2];
    // The line "turn 0 0 0 2 180" is frame 0, axis (0, 0, 2) and 180 degrees. The quaternion's z
    // is the unit axis times sin(90°), which is 1; an axis left at length 2 would give 2.
    EXPECT_NEAR(image.keys[static_cast<size_t>(z.firstKey)], 1.0f, 1e-6f);
    EXPECT_FALSE(image.tracks[0].scale[0].hasKeys());
    EXPECT_EQ(result.events, "1..2 clap hands\n");
}

TEST(AnimSource, MistakesAreNamedByTheirLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"move 0 1 2 3\n", "line 1: move needs a bone above it"},
        {"bone a\nmove 0 1 2\n", "line 2: move takes a frame and x y z"},
        {"bone a\nturn 0 0 0 0 90\n", "line 2: turn needs an axis"},
        {"bone a\nscale 0 1 1 1\nscale 2 1 1 1\n", "line 3: keys of one kind go a frame a line"},
        {"frames -1\n", "line 1: frames takes a count"},
        {"\n# fine\nevent 1 x step\n", "line 3: event takes from, to and a text of at most 127 characters"},
        {"jump\n", "line 1: unknown line [jump]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseAnimSource(c.text).error, c.error) << c.text;
    // Only four numbers stand before the name here, so "head" falls where the fifth weight is due.
    EXPECT_EQ(parseAnimMapSource("entry 1 0 0 0 head\n").error,
              "line 1: entry takes five weights and a bone name of 1 to 127 characters");
}

TEST(AnimSource, TheCommandWritesAnimationsEventsAndMaps)
{
    // The logger lives for the whole test, so the count at its end covers the reading back of both
    // files.
    ScopedLogger log;
    test::TempDir dir;
    dir.write("walk.txt", "frames 2\nloop\nbone root\nmove 0 1 0 0\nevent 0 1 step\nnote 1 1 shout\n");
    dir.write("hero.txt", "entry 1 0 0 0 1 eyer\nentry 1 0 0 0 0.5 bip01 head\n");
    dir.write("bad.txt", "bone\n");
    // The command runs inside the temporary folder, so arguments can be bare file names.
    // std::system returns a wait status with the exit code in its second byte, hence the shift.
    // Each run overwrites err.txt, so it must be read before the next one.
    const auto run = [&dir](const std::string& arguments) {
        const std::string command = "cd '" + dir.path() + "' && '" KVANIM_PATH "' " + arguments + " 2>err.txt";
        return (std::system(command.c_str()) >> 8) & 0xFF;
    };
    ASSERT_EQ(run("walk.txt walk.ani4"), 0) << dir.read("err.txt");
    MemoryStream file = test::memoryStreamOf(dir.read("walk.ani4"));
    std::unique_ptr<KvAnimData> walk;
    ASSERT_GT(KvAnimData::load(walk, "walk", file, nullptr), 0);
    EXPECT_TRUE(walk->loops());
    EXPECT_EQ(walk->findTrack("root"), 0);
    // The command was given only walk.ani4 but also wrote walk.events beside it; the animation
    // gets its events from that text in this separate step.
    walk->addEventLines(dir.read("walk.events"));
    ASSERT_EQ(walk->events.size(), 2u);
    EXPECT_EQ(walk->events[1].textView(), "shout");

    ASSERT_EQ(run("hero.txt hero.amap"), 0) << dir.read("err.txt");
    MemoryStream mapFile = test::memoryStreamOf(dir.read("hero.amap"));
    AnimationMapData map;
    ASSERT_GT(map.read(mapFile, "hero"), 0);
    // The bone name is the rest of the line after five weights, so it may hold a space. The fifth
    // weight, 0.5, is the one that trackingWeight returns.
    ASSERT_NE(map.findEntry("bip01 head"), nullptr);
    EXPECT_EQ(map.findEntry("bip01 head")->trackingWeight(), 0.5f);

    // A mistake in the source ends with 1, while a missing output name is a wrong call and ends
    // with 2.
    EXPECT_EQ(run("bad.txt bad.ani4"), 1);
    EXPECT_NE(dir.read("err.txt").find("bad.txt: line 1: bone takes a name"), std::string::npos);
    EXPECT_EQ(run("walk.txt"), 2);
    EXPECT_EQ(log->recordCount(), 0);
}

} // namespace
} // namespace kv
