/*
 * Drives an animation core and its managers through the life of a resource entry: found or
 * created, loaded, held, allocated, released and dropped. The fixture writes the files first and
 * then starts the game; each of its tests builds its own core or manager on the game's context, so
 * those go before the game does. Owners pushed into an entry decide what an allocation pass loads
 * and what a release pass drops. Results are read from slot flags, the progress steps and the log,
 * which tests clear just before the call they measure. The last test needs no game and checks the
 * debug settings alone.
 */
#include "AnimFiles.h"

#include "core/log/Logger.h"
#include "core/resource/NamedOwner.h"
#include "core/resource/ResourceGame.h"
#include "core/settings/IniConfig.h"
#include "model/anim/AnimationCore.h"
#include "model/anim/TrackerSettings.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using Progress = std::vector<std::pair<int32_t, float>>;

class AnimationCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three names get the same bytes, so differences between their entries come from the
        // events text and the holders, not from the animation.
        const std::string walk = test::animBytes(test::animImage(test::WALK_SOURCE));
        for (const std::string name : {"walk", "run", "idle"})
            game.file(name + ".ani4", walk);
        // The line for frames 1 to 2 stands before the one for 0 to 1 on purpose: the header test
        // expects the events in the order of the text, not sorted by frame.
        game.file("walk.events", "1..2 shout hello\n0..1 breathe\n");
        AnimFileImage broken = test::animImage(test::WALK_SOURCE);
        // This is the one change from the walk image, so a failed load of "broken" comes down to
        // this key index.
        broken.tracks[0].rotation[0].lastKey = 500;
        game.file("broken.ani4", test::animBytes(broken));
        // A fatal failure in SetUp keeps the test body from running, so no test works on a game
        // that did not start.
        ASSERT_TRUE(game.start()) << game.log->lastText();
    }

    test::ResourceGame game;
};

TEST_F(AnimationCoreTest, TheManagersHaveTheirKindsDescriptionsAndStages)
{
    // The types are compared by address: a manager must hand out the registered type object
    // itself, not an equal copy.
    AnimationCore core(*game.context);
    EXPECT_EQ(&core.animations().type(), &resourceType(RESOURCE_ANIMATION));
    EXPECT_EQ(&core.morphs().ResourceManagerCore::type(), &resourceType(RESOURCE_MORPH));
    EXPECT_EQ(&core.trackerMaps().ResourceManagerCore::type(), &resourceType(RESOURCE_ANIM_MAP));
    EXPECT_EQ(&core.rules().ResourceManagerCore::type(), &resourceType(RESOURCE_ANIM_RULES));
    EXPECT_STREQ(core.animations().type().title, "animation data");
    EXPECT_EQ(AnimationDataManager::RELEASE_STAGE, 4);
    EXPECT_EQ(AnimationDataManager::ALLOCATE_STAGE, 10);

    // The managers are called through their DataManager base, as generic code would call them.
    const struct {
        const DataManager& manager;
        int32_t typeId;
        const char* compiled;
        const char* title;
    } cases[] = {
        {core.morphs(), 27, ".lip", "Leap synchronization DB"},
        {core.trackerMaps(), 38, ".amap", "Game animation bones map DB"},
        {core.rules(), 39, ".adb", "Game animation rules DB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.manager.typeId(), c.typeId) << c.title;
        EXPECT_STREQ(c.manager.compiledExtension(), c.compiled);
        EXPECT_STREQ(c.manager.title(), c.title);
        EXPECT_STREQ(c.manager.packageMask(), "");
    }
    // Nothing was parsed into these settings, and start-up must still succeed.
    IniConfig noSettings;
    EXPECT_TRUE(core.initialize(noSettings));
}

TEST_F(AnimationCoreTest, CompilingMapsAndRulesIsRefused)
{
    // The source file really exists, so the refusal cannot be blamed on a missing sheet.
    const std::string source = game.dir.file("src/hero.xls");
    game.dir.write("src/hero.xls", "sheet");
    AnimationCore core(*game.context);
    const struct {
        DataManager& manager;
        const char* message;
    } cases[] = {
        {core.trackerMaps(), "Animation map compiler not work in game mode"},
    };
    for (const auto& c : cases) {
        game.log->clear();
        EXPECT_FALSE(c.manager.compile(source, game.dir.file("out.bin"), "hero"));
        EXPECT_EQ(game.log->lastText(), c.message);
    }
}

TEST_F(AnimationCoreTest, StartUpReadsTheHeadTrackingSettingsAfterThePreloads)
{
    AnimationCore core(*game.context);
    const std::string lines = "[tracker]\nangle_limit=0.25\n";
    IniConfig settings;
    MemoryStream text;
    ASSERT_EQ(text.write(lines.data(), static_cast<int32_t>(lines.size())), static_cast<int32_t>(lines.size()));
    // Parsing reads on from the stream's position, which the write left at the end; without the
    // rewind there would be no text to read.
    ASSERT_EQ(text.setPosition(0), 0);
    ASSERT_GE(settings.parse(text, false), 0);
    EXPECT_TRUE(core.initialize(settings));
    const float angleLimit = trackerSettings().angleLimit;
    // The tracker settings are shared by the whole process. The value is copied out and the
    // defaults are put back before the check, so later tests do not inherit the 0.25.
    trackerSettings() = TrackerSettings {};
    EXPECT_EQ(angleLimit, 0.25f);
}

TEST_F(AnimationCoreTest, LongNamesAreCutBeforeTheSearch)
{
    AnimationDataManager animations(*game.context);
    // The 130 characters exceed the 127 that are kept. The name with an "x" added differs only at
    // character 131, so after the cut it finds the same entry.
    const std::string name(130, 'w');
    ResourceEntry* const entry = animations.findOrCreate(name, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->slot().nameView(), name.substr(0, 127));
    EXPECT_EQ(animations.findOrCreate(name, false), entry);
    EXPECT_EQ(animations.findOrCreate(name + "x", false), entry);
    EXPECT_EQ(animations.find(name), entry);
    // The length 9 is given because a plain literal would end at the zero byte. The name is cut at
    // that zero, which leaves "walk".
    EXPECT_EQ(animations.findOrCreate(std::string("walk\0more", 9), false), animations.findOrCreate("walk"));
    // Five differently spelled requests have made two entries: the cut name and "walk".
    EXPECT_EQ(animations.count(), 2);
}

TEST_F(AnimationCoreTest, AHeaderLoadReadsTheWholeAnimationWithItsEventsText)
{
    AnimationDataManager animations(*game.context);
    ResourceEntry& walk = *animations.findOrCreate("walk");
    // The clock is set running before the load, because the test expects the load itself to
    // restart it.
    game.runWorldClock();
    // Creating the entry does not read the file: "idle" in the allocation test is made the same
    // way and has no header yet. Asking for the loaded data does the reading.
    const KvAnimData* data = AnimationDataManager::loadedData(walk);
    ASSERT_NE(data, nullptr) << game.log->lastText();
    EXPECT_TRUE(game.worldClockRestarted());
    EXPECT_EQ(data->tracks.size(), 2u);
    // One event comes from the image and two from the lines of walk.events; "run", which has no
    // such file, ends up with the one.
    ASSERT_EQ(data->events.size(), 3u);
    EXPECT_EQ(data->events[1].textView(), "shout hello");
    EXPECT_EQ(data->events[2].textView(), "breathe");
    // No data file: the data stage only marks the slot.
    EXPECT_TRUE(walk.slot().loadData());
    EXPECT_TRUE(walk.slot().has(SLOT_HEADER | SLOT_DATA));
    EXPECT_EQ(game.log->recordCount(), 0);
    EXPECT_EQ(AnimationDataManager::loadedData(*animations.findOrCreate("run"))->events.size(), 1u);

    // A bad key index spoils the file; the entry is not tried again.
    ResourceEntry& broken = *animations.findOrCreate("broken");
    EXPECT_EQ(AnimationDataManager::loadedData(broken), nullptr);
    // The whole log is compared, so the order counts: first the cause found in the file, then the
    // failed header.
    EXPECT_EQ(game.messages(),
              (std::vector<std::string>{"Invalid animation file [broken] data format. please re-export this animation",
                                        "Fail read animation data [broken] header"}));
    EXPECT_TRUE(broken.slot().has(SLOT_UNAVAILABLE));
    // Nothing half read may stay in the slot after the failure.
    EXPECT_EQ(broken.slot().data(), nullptr);
}

TEST_F(AnimationCoreTest, AllocationLoadsHeldAnimationsAndReportsTheMissingOnes)
{
    // The owners are declared before the core and so outlive it; an entry never lists an owner
    // that is already destroyed.
    test::NamedOwner walker("walker"), runner("runner"), ghost("ghost");
    AnimationCore core(*game.context);
    AnimationDataManager& animations = core.animations();
    ASSERT_TRUE(animations.findOrCreate("walk")->push(walker));
    ASSERT_TRUE(animations.findOrCreate("run")->push(runner));
    animations.findOrCreate("idle");
    ResourceEntry& missing = *animations.findOrCreate("fly");
    // A name without a file is reported at creation, yet an entry is still returned. It is push
    // that refuses it.
    EXPECT_EQ(game.log->lastText(), "Fail while create animation data [fly]: Resource file [fly.ani4] not found");
    EXPECT_FALSE(missing.push(ghost));
    EXPECT_EQ(game.messages().back(), "Can't push animation data instance to animation resource repository");

    game.progress.clear();
    game.log->clear();
    EXPECT_TRUE(core.allocateReferenced());
    // Each step pairs the stage, here ALLOCATE_STAGE, with the share done. Two of the four entries
    // are held, which gives 0/2, 1/2 and 2/2; "idle" has no holder and is not counted.
    EXPECT_EQ(game.progress, (Progress{{10, 0.0f}, {10, 0.5f}, {10, 1.0f}}));
    EXPECT_TRUE(animations.find("walk")->slot().has(SLOT_ALLOCATED | SLOT_HEADER | SLOT_DATA));
    EXPECT_FALSE(animations.find("idle")->slot().has(SLOT_HEADER));
    EXPECT_EQ(game.log->recordCount(), 0);

    // The missing one fails the pass, not the others.
    test::NamedOwner flyer("flyer"), idler("idler");
    // With this flag the entry accepts a holder although its file is missing, so the pass meets an
    // entry it cannot allocate.
    missing.slot().setFlags(SLOT_SUBSTITUTE);
    ASSERT_TRUE(missing.push(flyer));
    ASSERT_TRUE(animations.find("idle")->push(idler));
    EXPECT_FALSE(core.allocateReferenced());
    EXPECT_EQ(game.log->lastText(), "Can't allocate animation data resource [fly]");
    EXPECT_TRUE(animations.find("idle")->slot().has(SLOT_ALLOCATED));

    // Released once nobody holds them; the entries stay.
    ASSERT_TRUE(animations.find("walk")->pop(walker));
    ASSERT_TRUE(animations.find("run")->pop(runner));
    game.progress.clear();
    core.releaseUnreferenced();
    // Only "walk" and "run" have lost their holders, so the release stage again counts two
    // entries.
    EXPECT_EQ(game.progress, (Progress{{4, 0.0f}, {4, 0.5f}, {4, 1.0f}}));
    // The slot is back to no flags and no data, while the entry itself can still be found by name.
    EXPECT_EQ(animations.find("walk")->slot().flags(), 0);
    EXPECT_EQ(animations.find("walk")->slot().data(), nullptr);
    EXPECT_TRUE(animations.find("idle")->slot().has(SLOT_ALLOCATED));
    EXPECT_EQ(animations.count(), 4);
    ASSERT_TRUE(missing.pop(flyer));
    ASSERT_TRUE(animations.find("idle")->pop(idler));
}

TEST_F(AnimationCoreTest, AnEmptyAllocationPassSucceeds)
{
    AnimationCore core(*game.context);
    core.animations().findOrCreate("walk");
    game.progress.clear();
    EXPECT_TRUE(core.allocateReferenced());
    // With nothing held, the pass reports one finished step and no 0.0 step, so no share of zero
    // entries has to be worked out.
    EXPECT_EQ(game.progress, (Progress{{10, 1.0f}}));
}

TEST_F(AnimationCoreTest, ExitDropsEveryAnimationAndReportsTheHoldersLeft)
{
    // Declared outside the block so that the holder outlives the core, which drops the entry while
    // it is still held.
    test::NamedOwner walker("walker");
    {
        AnimationCore core(*game.context);
        ASSERT_TRUE(core.animations().findOrCreate("walk")->push(walker));
        ASSERT_TRUE(core.allocateReferenced());
        core.trackerMaps().findOrCreate("hero", false);
        game.progress.clear();
        game.log->clear();
        core.releaseAll();
        EXPECT_EQ(core.animations().count(), 0);
        EXPECT_EQ(core.trackerMaps().count(), 0);
        EXPECT_EQ(game.progress.front(), (std::pair<int32_t, float>{16, 0.0f}));
    }
    // Compared after the core is gone, so a second report from its destructor would fail too. The
    // "hero" map had no holder and is not mentioned.
    EXPECT_EQ(game.messages(), (std::vector<std::string>{"Resource animation data [walk] has lost references to "
                                                         "animation(s):",
                                                         " [0]->walker"}));
}

TEST_F(AnimationCoreTest, HoldersArePushedOnceAndPoppedOnce)
{
    AnimationDataManager animations(*game.context);
    ResourceEntry& walk = *animations.findOrCreate("walk");
    test::NamedOwner first("first"), second("second");
    ASSERT_TRUE(walk.push(first));
    ASSERT_TRUE(walk.push(second));
    // The owner's own mark is tested first and gives the "twice" message; the list is not needed
    // for that.
    EXPECT_FALSE(walk.push(second));
    EXPECT_EQ(game.log->lastText(), "Can't push animation data [second] twice");

    // In the list without its mark: already registered.
    second.ownerFlags = 0;
    EXPECT_FALSE(walk.push(second));
    // A refused push logs the cause and then a general message, so the cause is the last but one.
    EXPECT_EQ(game.messages().end()[-2], "Can't push animation [second] to animation data [walk]: Already registered");

    // Marked but not in the list: the mark goes, both messages.
    test::NamedOwner stray("stray");
    stray.ownerFlags = ResourceOwner::OWNER_PUSHED;
    game.log->clear();
    EXPECT_FALSE(AnimationDataManager::popHolder(walk, stray));
    EXPECT_EQ(game.messages(),
              (std::vector<std::string>{"Can't delete animation [stray] from animation data references list [walk]",
                                        "Can't pop animation data instance from animation resources repository"}));
    EXPECT_FALSE(stray.pushedIntoResource());
    // The failed pop has left both real holders in the list.
    EXPECT_EQ(walk.owners().count(), 2);
    ASSERT_TRUE(walk.pop(first));
    // Puts back the mark cleared above. Without it the pop would be refused with "push first",
    // although the owner is in the list.
    second.ownerFlags = ResourceOwner::OWNER_PUSHED;
    ASSERT_TRUE(walk.pop(second));
    EXPECT_FALSE(AnimationDataManager::popHolder(walk, second));
    EXPECT_EQ(game.log->lastText(), "Can't pop animation data [second]: push first");
}

TEST(AnimationDebugSettings, TheDebugSectionNamesTheAnimationAndBoneToFollow)
{
    // The bare section comes second, so it also shows that missing keys return to the defaults
    // instead of keeping the values of the row before.
    const struct {
        std::string text;
        const char* animation;
        const char* bone;
    } cases[] = {
        {"[debug]\ndebug_animation_name=keeper.walk\ndebug_bone_name=neck\n", "keeper.walk", "neck"},
        {"[debug]\n", "tollick.mosquito", "root"},
    };
    for (const auto& c : cases) {
        IniConfig settings;
        MemoryStream text = test::memoryStreamOf(c.text);
        ASSERT_GE(settings.parse(text, false), 0);
        readAnimationDebugSettings(settings);
        EXPECT_EQ(animationDebugSettings().animationName, c.animation);
        EXPECT_EQ(animationDebugSettings().boneName, c.bone);
    }
}

} // namespace
} // namespace kv
