// The scene shadows' bookkeeping on a fake scene, driven by a fake clock:
// the atlas's slots, items following their lights with fades, caster
// priorities, registrations, and the settings' smallest slot.
#include "render/pass/shadow/SceneShadows.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "platform/time/Clock.h"
#include "render/device/VideoFixture.h"
#include "render/pass/shadow/ShadowFakes.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace kv {
namespace {

using test::FakeShadowLight;
using test::FakeShadowModel;

// Runs SceneShadows against a fake world whose models, lights and camera the tests edit directly,
// then reads back the items and slots it keeps. A typical test registers casters with caster(),
// changes the world, calls step() to move the game clock and update the shadows, and looks at the
// result through itemsOf(). Slots are handed out only after buildAtlas(), so tests about fading
// and casting rules leave the atlas empty. The atlas layout, the reading of settings and an item's
// projection are checked on objects of their own, without a scene.
class SceneShadowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The counter has not moved yet, so the seconds of the first step() are all that the first
        // update sees: step(0.25) gives a new item weight 0.25.
        clocks.advance();
        shadows.freeAtlas();
    }

    // A caster of that link, lit by the given lights, at distance `z` from
    // the camera.
    FakeShadowModel& caster(GameObjectLink link, std::vector<GameObjectLink> lights, float z = 5.0f)
    {
        // The world keeps a plain pointer to this model. That works because a std::map never moves
        // its elements when others are added; clearing `models` leaves the pointers dangling, so
        // world.models must be emptied before the next step.
        FakeShadowModel& model = models[link];
        model.lights = std::move(lights);
        model.pose = PoseMatrix::translation({0.0f, 0.0f, z});
        world.models[link] = &model;
        // Every light link leads to the same light_, so lights differ only by their link, never by
        // place or kind.
        for (const GameObjectLink light : model.lights)
            world.lights[light] = &light_;
        EXPECT_TRUE(shadows.addCaster(link));
        return model;
    }
    // One step of the game clock.
    void step(double seconds)
    {
        // The order matters: the counter moves first, the clocks then read it, and the update
        // takes its time from the clocks. Updating before the advance would use the previous
        // step's time.
        counter.advanceSeconds(seconds);
        clocks.advance();
        shadows.update(CurrentTime(clocks, -1.0));
    }
    // A 1024 x 1024 atlas with the default slots.
    void buildAtlas() { shadows.prepareAtlas(1024, 1024); }
    const std::vector<ShadowItem>& itemsOf(GameObjectLink link)
    {
        // Static, so the reference returned for an unregistered caster stays valid after the call.
        // Such a caster therefore looks the same as one without items.
        static const std::vector<ShadowItem> none;
        const SceneShadows::Caster* found = shadows.findCaster(link);
        return found ? found->items : none;
    }

    ScopedLogger log;
    platform::FakeClock counter {1'000'000};
    TimeCore clocks {counter};
    test::FakeShadowWorld world;
    ShadowSettings settings;
    // Built from `world` and `settings`, so both must be declared above it, as `counter` must be
    // above `clocks`.
    SceneShadows shadows {world, settings};
    std::map<GameObjectLink, FakeShadowModel> models;
    FakeShadowLight light_;
};

TEST_F(SceneShadowsTest, AnAtlasOfTheFirstTargetHoldsLevelsOfHalvingSlots)
{
    struct Case {
        int32_t width;
        int32_t height;
        int32_t minItem;
        // Slot edge in pixels, then the number of slots with that edge.
        std::map<int32_t, int32_t> slotsOfSize;
    };
    // In a 1024 atlas the 512 level takes one column of 2, 256 one column of 4, 128 one column of
    // 8. The smallest level fills what is left with two columns: 2 x 16 = 32 slots of 64. With a
    // minimum of 256 that last level is the 256 one, hence 8 instead of 4. A minimum of 0 gives no
    // slots at all.
    const Case cases[] = {
        {1024, 1024, 64, {{512, 2}, {256, 4}, {128, 8}, {64, 32}}},
        {1024, 1024, 256, {{512, 2}, {256, 8}}},
        {512, 512, 64, {{256, 2}, {128, 4}, {64, 16}}},
        {1024, 1024, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " min " << c.minItem);
        ShadowAtlas atlas;
        atlas.resize(c.width, c.height);
        atlas.build(c.minItem);
        std::map<int32_t, int32_t> sizes;
        for (const ShadowAtlasSlot& slot : atlas.slots()) {
            ++sizes[slot.size];
            EXPECT_LE(slot.u + slot.width, 1.0f);
            EXPECT_LE(slot.v + slot.height, 1.0f);
        }
        EXPECT_EQ(sizes, c.slotsOfSize);
    }
    ShadowAtlas atlas;
    atlas.resize(1024, 1024);
    atlas.build(64);
    // 2 + 4 + 8 + 32 slots, as in the first case above.
    ASSERT_EQ(atlas.slots().size(), 46u);
    // Columns outer, rows inner; each level starts where the last one's half ended.
    const struct {
        // The first slot of each level, the second of the 512 level, and the very last. Slot 45 is
        // in the second column of the 64 level: the level starts at 14, its second column at 14 +
        // 16 = 30, so 45 is row 15, at 15 / 16 = 0.9375.
        size_t index;
        float u;
        float v;
        float edge;
    } placed[] = {{0, 0.0f, 0.0f, 0.5f}, {1, 0.0f, 0.5f, 0.5f}, {2, 0.5f, 0.0f, 0.25f}, {6, 0.75f, 0.0f, 0.125f},
        {14, 0.875f, 0.0f, 0.0625f}, {45, 0.9375f, 0.9375f, 0.0625f}};
    for (const auto& p : placed) {
        const ShadowAtlasSlot& slot = atlas.slots()[p.index];
        EXPECT_EQ(slot.index, static_cast<int32_t>(p.index));
        EXPECT_FLOAT_EQ(slot.u, p.u);
        EXPECT_FLOAT_EQ(slot.v, p.v);
        EXPECT_FLOAT_EQ(slot.width, p.edge);
        EXPECT_FLOAT_EQ(slot.height, p.edge);
    }
}

TEST_F(SceneShadowsTest, ASmallestSlotBelowOneCountsAsTheDefaultWithAWarning)
{
    for (const char* value : {"0", "-8"}) {
        SCOPED_TRACE(value);
        // Cleared for each value, so the count of one below belongs to this reading alone.
        log->clear();
        const ShadowSettings read =
            ShadowSettings::read(test::iniFrom(std::string("[shadow]\nshadow_texture_min_item = ") + value + "\n"));
        EXPECT_EQ(read.shadow_texture_min_item, ShadowSettings::DEFAULT_MIN_ITEM);
        ASSERT_EQ(log->recordCount(), 1);
        EXPECT_EQ(log->record(0).text,
            std::string("Shadow setting shadow_texture_min_item = ") + value + " is below 1; 64 is used");
    }
    const ShadowSettings read = ShadowSettings::read(test::iniFrom(
        "[shadow]\nshadow_texture_min_item = 128\nshadow_blur_offset = 2,5\nshadow_blur_disable = yes\n"));
    // 128 is not below 1 and is kept as given. The blur offset is written with a decimal comma and
    // still reads as 2.5, and the size bound, which the text leaves out, keeps 0.25.
    EXPECT_EQ(read.shadow_texture_min_item, 128);
    EXPECT_FLOAT_EQ(read.shadow_blur_offset, 2.5f);
    EXPECT_TRUE(read.shadow_blur_disable);
    EXPECT_FLOAT_EQ(read.shadow_min_item_size2, 0.25f);
}

TEST_F(SceneShadowsTest, ACasterLitByTwoLightsHasAnItemForEachSortedByTheLights)
{
    // The larger link is listed first, so finding 7 in front below shows that the items are sorted
    // and do not follow the model's list.
    caster(5, {0x03000009, 7});
    step(0.25);
    const std::vector<ShadowItem>& items = itemsOf(5);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].lightLink, 7u);
    EXPECT_EQ(items[1].lightLink, 0x03000009u);
    for (const ShadowItem& item : items) {
        EXPECT_EQ(item.casterLink, 5u);
        EXPECT_TRUE(item.shown());
        EXPECT_FLOAT_EQ(item.weight, 0.25f);
    }
}

TEST_F(SceneShadowsTest, ItemsFadeOnTheGameClockWhenTheirLightComesAndGoes)
{
    FakeShadowModel& model = caster(5, {7});
    // Each row: the lights after the step, the step, then the item's weight
    // (-1: no item) and whether it fades towards 1.
    const struct {
        // A change of direction starts a new one-second fade from the weight reached so far,
        // covering the remaining distance. Back at 0.5, a quarter second adds a quarter of the
        // missing 0.5: 0.625. Gone again, half a second takes half of that: 0.3125, and the other
        // half second takes the rest.
        std::vector<GameObjectLink> lights;
        double seconds;
        float weight;
        bool fadingIn;
        const char* what;
    } steps[] = {
        {{7}, 0.5, 0.5f, true, "fading in"},
        {{7}, 0.5, 1.0f, true, "in after a second"},
        {{}, 0.25, 0.75f, false, "the light went: fading out"},
        {{}, 0.25, 0.5f, false, "still fading out"},
        {{7}, 0.25, 0.625f, true, "back during the fade: fading in again"},
        {{}, 0.5, 0.3125f, false, "gone again"},
        {{}, 0.5, 0.0f, false, "faded out after a second"},
        {{}, 0.1, -1.0f, false, "then removed"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        model.lights = s.lights;
        step(s.seconds);
        const std::vector<ShadowItem>& items = itemsOf(5);
        // An item that reaches weight 0 is still listed after that step; the following update
        // removes it.
        if (s.weight < 0.0f) {
            EXPECT_TRUE(items.empty());
            continue;
        }
        ASSERT_EQ(items.size(), 1u);
        EXPECT_FLOAT_EQ(items[0].weight, s.weight);
        EXPECT_EQ(items[0].fadeTo, s.fadingIn ? 1.0f : 0.0f);
    }
}

TEST_F(SceneShadowsTest, CastersLoseTheirItemsAtOnceWhenTheyCannotCast)
{
    // Each case leaves one caster with a shown item, changes it, and steps.
    const struct {
        // Takes the world as well as the model, since some cases depend on the camera mode or on
        // the model's lookup.
        void (*change)(FakeShadowModel&, test::FakeShadowWorld&);
        bool keepsItem;
        const char* what;
    } cases[] = {
        {[](FakeShadowModel&, test::FakeShadowWorld& w) { w.models.clear(); }, false, "its model is gone"},
        {[](FakeShadowModel& m, test::FakeShadowWorld&) { m.active = false; }, false, "inactive"},
        {[](FakeShadowModel& m, test::FakeShadowWorld&) { m.flags = 0; }, false, "not lit"},
        {[](FakeShadowModel& m, test::FakeShadowWorld& w) {
             // The lit flag stays set, so the item can be lost only through the main character's
             // camera rule.
             m.flags |= ShadowModel::FLAG_MAIN_CHARACTER;
             w.mode = ShadowWorld::CAMERA_MODE_GAME;
         },
            false, "the main character in the game camera"},
        {[](FakeShadowModel& m, test::FakeShadowWorld& w) {
             // Assigned, not added: this drops the lit flag, so only the main character's rule can
             // keep the item.
             m.flags = ShadowModel::FLAG_MAIN_CHARACTER;
             w.mode = ShadowWorld::CAMERA_MODE_GTA;
         },
            true, "the main character in the third-person camera, even unlit"},
        {[](FakeShadowModel& m, test::FakeShadowWorld& w) {
             m.flags |= ShadowModel::FLAG_MAIN_CHARACTER;
             w.mode = ShadowWorld::CAMERA_MODE_GAME;
             // Flags and mode match the losing case above; the override is the only difference.
             w.override = true;
         },
            true, "the main character under the player-camera override"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The models go first, then the world that points to them, then the registrations, with no
        // update in between that could follow a stale pointer. The world is assigned over, not
        // replaced, because `shadows` was built on this very object; this also resets the mode and
        // the override.
        models.clear();
        world = test::FakeShadowWorld {};
        shadows.clear();
        FakeShadowModel& model = caster(5, {7});
        step(0.5);
        ASSERT_EQ(itemsOf(5).size(), 1u);
        c.change(model, world);
        // The item stands at weight 0.5 here, so a fade could not finish in 0.1 seconds. An empty
        // list means it was removed outright.
        step(0.1);
        EXPECT_EQ(itemsOf(5).size(), c.keepsItem ? 1u : 0u);
    }
}

TEST_F(SceneShadowsTest, SlotsGoToTheNearestCastersAndSmallOnesComeLater)
{
    buildAtlas();
    // A caster smaller than both size bounds counts 11,000 farther.
    const struct {
        float smallAt;
        float largeAt;
        // The little caster at 1 counts as 11,001: behind one at 10,000, but ahead of one at
        // 11,002. In the last case it is not small, so plain distance decides, 5 before 10.
        bool smallFirst;
    } cases[] = {{1.0f, 10000.0f, false}, {1.0f, 11002.0f, true}, {5.0f, 10.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.smallAt << " / " << c.largeAt);
        models.clear();
        world.models.clear();
        shadows.clear();
        FakeShadowModel& little = caster(3, {7}, c.smallAt);
        caster(4, {7}, c.largeAt);
        // The distance 5 marks the last case. Its box is 2 wide, the others' 0.1; the box can be
        // set after caster() because sizes matter only once step() runs.
        if (c.smallAt == 5.0f)
            little.high = little.low + Vector3 {2.0f, 2.0f, 2.0f}; // not small after all
        else
            little.high = little.low + Vector3 {0.1f, 0.1f, 0.1f};
        step(0.1);
        EXPECT_EQ(itemsOf(3).at(0).slotIndex, c.smallFirst ? 0 : 1);
        EXPECT_EQ(itemsOf(4).at(0).slotIndex, c.smallFirst ? 1 : 0);
        EXPECT_EQ(itemsOf(c.smallFirst ? 3 : 4).at(0).slotSize, 512);
    }
    // Without a camera no caster gets a place.
    world.hasCamera = false;
    step(0.1);
    // at(0) still finds an item: losing the camera takes back the slot given in the step before,
    // not the item itself.
    EXPECT_FALSE(itemsOf(3).at(0).hasSlot());
    EXPECT_FALSE(itemsOf(4).at(0).hasSlot());
}

TEST_F(SceneShadowsTest, TheFortySeventhItemOfAStepGetsNoSlot)
{
    buildAtlas();
    std::vector<GameObjectLink> lights;
    // Links 100 to 146, 47 in all: one more than the 46 slots of this atlas. They rise in order,
    // so sorting leaves them as they are.
    for (uint32_t light = 100; light < 147; ++light)
        lights.push_back(light);
    caster(5, lights);
    step(0.1);
    const std::vector<ShadowItem>& items = itemsOf(5);
    ASSERT_EQ(items.size(), 47u);
    for (size_t i = 0; i < 46; ++i)
        EXPECT_EQ(items[i].slotIndex, static_cast<int32_t>(i));
    EXPECT_FALSE(items[46].hasSlot());
    // Without the shadow target's texture nothing changes.
    world.targetReady = false;
    step(0.1);
    EXPECT_EQ(itemsOf(5)[0].slotIndex, 0);
}

// A world point through an item's projection (row vectors): clip x, y, z, w.
std::array<float, 4> projectIntoSlot(const ShadowItem& item, const Vector3& p)
{
    std::array<float, 4> out {};
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            out[static_cast<size_t>(column)] += in[row] * item.projection.m[row][column];
    return out;
}

TEST_F(SceneShadowsTest, AProjectionCentresTheCasterInItsSlotAsTheLightSeesIt)
{
    FakeShadowModel model;
    model.pose = PoseMatrix::translation({2.0f, 0.0f, 1.0f});
    ShadowAtlasSlot slot {true, 256, 2, 0.5f, 0.25f, 0.25f, 0.25f};
    const struct {
        bool directional;
        PoseMatrix pose;
        bool bounded;
        const char* what;
    } cases[] = {
        {false, PoseMatrix::translation({2.0f, 10.0f, 1.0f}), true, "a point light straight above"},
        {false, PoseMatrix::translation({-3.0f, 4.0f, -2.0f}), true, "a point light to the side"},
        {true, PoseMatrix {Matrix3 {{Vector3 {1, 0, 0}, Vector3 {0, 0, 1}, Vector3 {0, -1, 0}}}, {}}, true,
            "a directional light shining down"},
        {false, PoseMatrix::translation({-3.0f, 4.0f, -2.0f}), false, "a caster without bounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The light and the model are shared by the cases, so each case sets all three values
        // anew.
        light_.isDirectional = c.directional;
        light_.pose = c.pose;
        model.bounded = c.bounded;
        ShadowItem item;
        // The slot must be taken before the projection is computed, since the projection maps the
        // caster into that slot's part of the atlas.
        item.takeSlot(slot);
        item.computeProjection(model, light_, 0.0f);
        // The caster's centre falls on the slot's centre, flat (depth 0).
        const std::array<float, 4> centre = projectIntoSlot(item, model.pose.origin);
        // Slot coordinates run from 0 to 1 and clip coordinates from -1 to 1, so the slot's low
        // edge is at 2u - 1 and half its doubled width is just `width`. Here that gives 2 x 0.5 -
        // 1 + 0.25 = 0.25 for x, and 2 x 0.25 - 1 + 0.25 = -0.25 for y.
        EXPECT_NEAR(centre[0] / centre[3], 2.0f * slot.u - 1.0f + slot.width, 1e-4f);
        EXPECT_NEAR(centre[1] / centre[3], 2.0f * slot.v - 1.0f + slot.height, 1e-4f);
        EXPECT_NEAR(centre[2], 0.0f, 1e-6f);
        // Every corner of its bounds stays inside the slot.
        for (int corner = 0; corner < 8; ++corner) {
            // Each bit of `corner` picks one axis' side, giving the eight corners of the fake
            // model's default box. The fake's dataSize is 1 on each axis, so the box also fits the
            // case without bounds.
            const Vector3 p = model.pose.transformPoint({(corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                (corner & 4) ? 0.5f : -0.5f});
            const std::array<float, 4> clip = projectIntoSlot(item, p);
            EXPECT_GT(clip[0], 2.0f * slot.u - 1.0f);
            EXPECT_LT(clip[0], 2.0f * (slot.u + slot.width) - 1.0f);
            EXPECT_GT(clip[1], 2.0f * slot.v - 1.0f);
            EXPECT_LT(clip[1], 2.0f * (slot.v + slot.height) - 1.0f);
        }
        EXPECT_NEAR(length(item.direction), 1.0f, 1e-5f);
        EXPECT_EQ(item.depthRange > 0.0f, c.bounded);
    }
}

TEST_F(SceneShadowsTest, DuplicateRegistrationsAndUnknownRemovalsAreLoggedAndChangeNothing)
{
    FakeShadowModel boat("boat");
    world.models[9] = &boat;
    EXPECT_TRUE(shadows.addReceiver(9));
    EXPECT_TRUE(shadows.addReceiver(9));
    EXPECT_TRUE(shadows.addCaster(9));
    // No model is stored under this full link, so the message names the object [null], although
    // the link counts as a duplicate of 9.
    EXPECT_TRUE(shadows.addCaster(0x05000009)); // the same repository index
    // No model exists for 12 either, yet it is registered without a message. The casters are then
    // 9 and 12.
    EXPECT_TRUE(shadows.addCaster(12));
    EXPECT_FALSE(shadows.removeReceiver(0x2A));
    EXPECT_EQ(shadows.receivers(), std::vector<GameObjectLink> {9});
    ASSERT_EQ(shadows.casters().size(), 2u);
    // One record each for the repeated receiver, the repeated caster and the unknown removal. The
    // repeated additions still return true; only the removal reports false.
    ASSERT_EQ(log->recordCount(), 3);
    EXPECT_EQ(log->record(0).text,
        "Shadow: Can't add shadow receiver object [boat] to scene [harbour]: Already registered");
    EXPECT_EQ(log->record(1).text,
        "Shadow: Can't add shadow caster object [null] to scene [harbour]: Already registered");
    EXPECT_EQ(log->record(2).text, "Can't delete shadow receive [0000002A]");
    EXPECT_TRUE(shadows.removeCaster(9));
    EXPECT_FALSE(shadows.removeCaster(9));
    EXPECT_TRUE(shadows.removeReceiver(9));
    EXPECT_TRUE(shadows.receivers().empty());
}

} // namespace
} // namespace kv
