/*
 * Builds tracker maps from text, turns them into file bytes and checks what reading, bone lookup,
 * masking and model lookup make of them. The first tests hand the bytes straight to
 * AnimationMapData through a memory stream. The last two register files with a test game, which
 * must happen before it starts, and let chooseTrackerMap go through a manager. Both routes also
 * check the log, since a refused map must say so and a good one must stay silent.
 */
#include "AnimFiles.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceGame.h"
#include "model/anim/AnimationTrackerMapManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace kv {
namespace {

// A parse error is reported with EXPECT, because ASSERT can't be used in a function that returns a
// value.
AnimMapImage mapOf(const std::string& text)
{
    AnimMapSourceResult source = parseAnimMapSource(text);
    EXPECT_EQ(source.error, "");
    return std::move(source.map);
}

// Returns the number of bytes read, or a negative value on refusal. The name "hero" reappears in
// the failure message.
int32_t readMap(const std::string& bytes, AnimationMapData& data)
{
    MemoryStream stream = test::memoryStreamOf(bytes);
    return data.read(stream, "hero");
}

const char* const HERO_MAP = "entry 1 0 0 0 0.5 bip01 head\n"
                             "entry 1 0 0 1 0 eyel\n"
                             "entry 0 0 0 1 1 bip01 spine\n";

TEST(AnimationMapData, EntriesReadBackSortedAndAreFoundByBoneName)
{
    ScopedLogger log;
    AnimationMapData data;
    // The count takes 4 bytes and an entry 148, five float weights plus a 128-byte name, so three
    // entries make 448 bytes.
    ASSERT_EQ(readMap(test::animMapBytes(mapOf(HERO_MAP)), data), 4 + 3 * 148);
    ASSERT_EQ(data.entries.size(), 3u);
    // This bone is written last in the text and comes second here, between "bip01 head" and
    // "eyel".
    EXPECT_EQ(data.entries[1].nameView(), "bip01 spine");
    const TrackerMapEntry* head = data.findEntry("bip01 head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->trackingWeight(), 0.5f);
    // Lookup needs the whole name in the same case, so neither "eyeL" nor the prefix "bip01"
    // matches.
    EXPECT_EQ(data.findEntry("eyeL"), nullptr);
    EXPECT_EQ(data.findEntry("bip01"), nullptr);
    EXPECT_EQ(log->recordCount(), 0);
}

TEST(AnimationMapData, WeightsMaskTheBonesOfEachMaskIndex)
{
    // An index is masked when its own weight is zero. Index 0 is also masked by a weight at index
    // 3, so {1, 0, 0, 1, 0} masks 0 but leaves 3 free.
    const struct {
        std::array<float, 5> weight;
        int32_t maskIndex;
        bool masked;
        const char* what;
    } cases[] = {
        {{1, 0, 0, 0, 0}, 0, false, "the body moves a bone of weight 1"},
        {{0, 1, 1, 1, 0}, 0, true, "a zero weight masks its index"},
        {{1, 0, 0, 1, 0}, 0, true, "a face weight keeps body animations off"},
        {{1, 0, 0, 1, 0}, 3, false, "the face channel still moves it"},
        {{1, 0, 0, 0, 0}, 3, true, "no face weight, no face animation"},
        {{1, 1, 1, 1, 1}, 4, false, "the tracking weight masks nothing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeTrackerMapEntry("bone", c.weight).masks(c.maskIndex), c.masked) << c.what;
}

TEST(AnimationMapData, MalformedMapsAreRefusedAndLeaveNoEntries)
{
    // The changed counts lie about the three entries, which follow unchanged. A count of 4 asks
    // for 592 bytes where 444 are left, and 0x7FFFFFFF times 148 doesn't fit in 32 bits.
    const struct {
        std::function<void(AnimMapImage&)> change;
        const char* what;
    } cases[] = {
        {[](AnimMapImage& m) { m.count = -1; }, "a negative count"},
        {[](AnimMapImage& m) { m.count = 4; }, "a count beyond the bytes left"},
        {[](AnimMapImage& m) { m.count = 0x7FFFFFFF; }, "a hostile count"},
        {[](AnimMapImage& m) { m.entries[2].boneName.fill('z'); }, "a name that fills its 128 bytes"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        AnimMapImage image = mapOf(HERO_MAP);
        c.change(image);
        AnimationMapData data;
        EXPECT_LT(readMap(test::animMapBytes(image), data), 0) << c.what;
        EXPECT_TRUE(data.entries.empty()) << c.what;
        EXPECT_EQ(log->lastText(), "Failed read animation map [hero] data") << c.what;
    }
    ScopedLogger log;
    const std::string bytes = test::animMapBytes(mapOf(HERO_MAP));
    // Cuts 0 to 3 end inside the count, 4 to 447 inside the entries. The full 448 bytes are left
    // out because they read successfully.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        AnimationMapData data;
        EXPECT_LT(readMap(bytes.substr(0, cut), data), 0) << "cut at " << cut;
    }
}

TEST(AnimationMapData, AModelUsesItsOwnMapOrTheDefaultOne)
{
    test::ResourceGame game;
    game.file("hero.amap", test::animMapBytes(mapOf(HERO_MAP)));
    game.file("default.amap", test::animMapBytes(mapOf("entry 1 0 0 0 1 bip01 head\n")));
    ASSERT_TRUE(game.start()) << game.log->lastText();
    AnimationTrackerMapManager maps(*game.context);

    std::string name;
    const AnimationMapData* hero = chooseTrackerMap(maps, "hero", name);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(name, "hero");
    EXPECT_EQ(hero->entries.size(), 3u);
    // No guard.amap exists, so the default map answers and name tells the caller which one was
    // used. The empty log below shows that this fallback isn't reported.
    const AnimationMapData* guard = chooseTrackerMap(maps, "guard", name);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(name, "default");
    EXPECT_EQ(guard->findEntry("bip01 head")->trackingWeight(), 1.0f);
    // Asked again, the loaded maps answer.
    EXPECT_EQ(chooseTrackerMap(maps, "hero", name), hero);
    EXPECT_EQ(game.log->recordCount(), 0);
    maps.releaseAll();
    EXPECT_EQ(maps.count(), 0);
}

TEST(AnimationMapData, WithoutAnyMapModelsGetNone)
{
    test::ResourceGame game;
    // The file holds a count of 3 with no entries behind it, so it is found but can't be read.
    game.file("broken.amap", test::int32Bytes(3));
    ASSERT_TRUE(game.start()) << game.log->lastText();
    AnimationTrackerMapManager maps(*game.context);
    std::string name;
    EXPECT_EQ(chooseTrackerMap(maps, "guard", name), nullptr);
    EXPECT_EQ(name, "default");
    EXPECT_EQ(game.log->lastText(), "Fail while create anim map data [default]: Resource file [default.amap] not found");
    EXPECT_EQ(chooseTrackerMap(maps, "broken", name), nullptr);
    EXPECT_EQ(game.log->lastText(), "Fail read anim map data [broken] header");
}

} // namespace
} // namespace kv
