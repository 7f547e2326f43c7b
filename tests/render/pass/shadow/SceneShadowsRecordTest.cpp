// The scene shadows' saved record: what comes back from it, and records cut
// or altered from the writer's own output, refused before anything is
// allocated for them.
#include "render/pass/shadow/SceneShadows.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "render/pass/shadow/ShadowFakes.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv {
namespace {

class SceneShadowsRecordTest : public testing::Test {
protected:
    // Model 5 is lit by lights 7 and 8, which gives its caster two items. The world has no model
    // 12, so that caster stays empty. The step of 0.4 seconds stops the fades partway, so the
    // record holds unfinished ones.
    void SetUp() override
    {
        model.lights = {7, 8};
        world.models[5] = &model;
        world.lights[7] = &light;
        world.lights[8] = &light;
        EXPECT_TRUE(saved.addCaster(5));
        EXPECT_TRUE(saved.addCaster(12)); // a caster without items
        EXPECT_TRUE(saved.addReceiver(3));
        EXPECT_TRUE(saved.addReceiver(0x01000004));
        step(saved, 0.4);
    }
    // Only the game clock's step is set, which is what moves the fades.
    void step(SceneShadows& shadows, double seconds)
    {
        CurrentTime time;
        time.game.delta = seconds;
        shadows.update(time);
    }
    // Also checks that write returns the number of bytes it put into the stream.
    std::string record()
    {
        MemoryStream out;
        const int32_t written = saved.write(out);
        EXPECT_EQ(written, static_cast<int32_t>(out.size()));
        return test::contentsOf(out);
    }

    ScopedLogger log;
    test::FakeShadowWorld world;
    test::FakeShadowModel model;
    test::FakeShadowLight light;
    ShadowSettings settings;
    // Both scenes are built from the world and the settings, so those are declared before them.
    SceneShadows saved {world, settings};
    SceneShadows loaded {world, settings};
};

TEST_F(SceneShadowsRecordTest, ALoadedSceneGetsItsItemsBackWithoutSlotsAndReplaysTheirFades)
{
    // The record is 160 bytes: 4 for the caster count, 8 for each caster's link and item count, 64
    // for each item, 4 for the receiver count and 4 for each receiver.
    const std::string bytes = record();
    // Two casters (one with two 64-byte items) and two receivers.
    EXPECT_EQ(bytes.size(), 4u + (8 + 2 * 64) + 8 + 4 + 2 * 4);
    MemoryStream in = test::memoryStreamOf(bytes);
    ASSERT_EQ(loaded.read(in), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(loaded.receivers(), saved.receivers());
    ASSERT_EQ(loaded.casters().size(), 2u);
    EXPECT_EQ(loaded.casters()[1].link, 12u);
    EXPECT_TRUE(loaded.casters()[1].items.empty());
    const std::vector<ShadowItem>& before = saved.casters()[0].items;
    // A reference into the loaded scene, so the checks after the updates below see the new slots
    // and weights.
    const std::vector<ShadowItem>& after = loaded.casters()[0].items;
    ASSERT_EQ(after.size(), 2u);
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].direction, before[i].direction);
        EXPECT_EQ(after[i].eye, before[i].eye);
        EXPECT_EQ(after[i].flags, before[i].flags);
        EXPECT_EQ(after[i].casterLink, 5u);
        EXPECT_EQ(after[i].lightLink, before[i].lightLink);
        EXPECT_FLOAT_EQ(after[i].weight, 0.4f);
        EXPECT_EQ(after[i].fadeFrom, before[i].fadeFrom);
        EXPECT_EQ(after[i].fadeTo, before[i].fadeTo);
        EXPECT_FALSE(after[i].hasSlot());
        EXPECT_EQ(after[i].fadeElapsed, 0.0);
        EXPECT_EQ(after[i].fadeTime, SceneShadows::LOADED_FADE_SECONDS);
    }
    // The first update hands out the slots and plays the fade again.
    loaded.prepareAtlas(1024, 1024);
    // The fade starts over from its beginning and not from the loaded weight of 0.4: half of it
    // gives 0.5, where going on from 0.4 towards 1 would give 0.7.
    step(loaded, 0.05);
    EXPECT_EQ(after[0].slotIndex, 0);
    EXPECT_EQ(after[1].slotIndex, 1);
    EXPECT_FLOAT_EQ(after[0].weight, 0.5f);
    step(loaded, 0.05);
    EXPECT_FLOAT_EQ(after[0].weight, 1.0f);
}

TEST_F(SceneShadowsRecordTest, BrokenRecordsAreRefusedAndAllocateNothing)
{
    const std::string good = record();
    // Offsets of the counts in the writer's output.
    constexpr size_t CASTERS = 0;
    // Past the caster count and the first caster's link, 4 bytes each.
    constexpr size_t ITEMS = 8;
    // Comes to 148: the caster count, the first caster with its two items, and the empty second
    // one.
    constexpr size_t RECEIVERS = 4 + 8 + 2 * 64 + 8;
    // Overwrites one count and keeps the length, so the count no longer fits the bytes behind it.
    const auto withCount = [&good](size_t at, int32_t count) {
        std::string bytes = good;
        std::memcpy(bytes.data() + at, &count, sizeof(count));
        return bytes;
    };
    // A fault among the casters leaves none of them, one among the receivers may leave the two
    // already read. Three items need 192 bytes where 148 follow the count, and three receivers
    // need 12 where 8 follow. The count 0x10000000 times 64 is 2^34, which wraps to 0 in 32 bits,
    // so a size check in 32 bits would let it pass.
    const struct {
        std::string bytes;
        size_t castersLeft;
        const char* what;
    } cases[] = {
        {"", 0, "empty"},
        {good.substr(0, 2), 0, "a cut caster count"},
        {withCount(CASTERS, -1), 0, "a negative caster count"},
        {withCount(CASTERS, 0x7FFFFFFF), 0, "a caster count beyond the stream"},
        {withCount(ITEMS, -3), 0, "a negative item count"},
        {withCount(ITEMS, 3), 0, "more items than the stream holds"},
        {withCount(ITEMS, 0x10000000), 0, "an item count beyond the stream"},
        {good.substr(0, ITEMS + 4 + 64 + 10), 0, "a cut item"},
        {withCount(RECEIVERS, -1), 2, "a negative receiver count"},
        {withCount(RECEIVERS, 3), 2, "more receivers than the stream holds"},
        {good.substr(0, good.size() - 1), 2, "a cut receiver"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same scene reads every broken record, so what one case left behind would show in the
        // next.
        MemoryStream in = test::memoryStreamOf(c.bytes);
        EXPECT_LT(loaded.read(in), 0);
        EXPECT_LE(loaded.casters().size(), c.castersLeft);
        EXPECT_TRUE(loaded.receivers().empty());
        // A capacity of 0 shows that no room was reserved for a refused count, which an empty
        // vector alone would not.
        EXPECT_EQ(loaded.receivers().capacity(), 0u);
    }
}

TEST_F(SceneShadowsRecordTest, AFailedWriteGivesTheStreamsResult)
{
    // The record is written in 36 calls: a failure at any of them ends it.
    for (const int32_t goodCalls : {0, 1, 5, 35}) {
        // With 0 good calls the very first write fails, with 35 the last one. The stream's own -5
        // must come back each time, not a count of the bytes written so far.
        SCOPED_TRACE(goodCalls);
        test::FailingStream out(goodCalls, -5);
        EXPECT_EQ(saved.write(out), -5);
    }
}

} // namespace
} // namespace kv
