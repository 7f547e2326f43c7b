/*
 * Drives a manager through creation and lookup by name and through its passes over the whole list:
 * allocating entries that have owners, releasing those that have none, deallocating all,
 * refreshing, and the timed sweep that unloads a few entries at a time. Whether an entry is in use
 * depends on the owners pushed into it; what is loaded is read from its slot flags. The tests
 * observe the passes through those flags, the recorded progress pairs and the shared probe
 * counters. Owners that stay pushed are declared before the manager so that they outlive it.
 */
#include "NamedOwner.h"
#include "ProbeData.h"
#include "ResourceGame.h"
#include "core/util/Random.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using Progress = std::vector<std::pair<int32_t, float>>;

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProbes();
        for (const std::string name : {"chair", "door", "gate", "lamp", "table"}) {
            // Both files are needed: without the .mx4, loading the data fails and allocation with
            // it.
            game.file(name + ".mh4", name + " header");
            game.file(name + ".mx4", name + " data");
        }
        ASSERT_TRUE(game.start()) << game.log->lastText();
    }
    // Probe scripts and counters are global, so nothing set here may reach the next test.
    void TearDown() override { test::resetProbes(); }

    // Walks the entries by index, so the result shows the order in which the manager stores them.
    std::vector<std::string> namesOf(const ResourceManagerCore& manager)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < manager.count(); ++i)
            names.emplace_back(manager.entryAt(i).name());
        return names;
    }

    test::ResourceGame game;
};

TEST_F(ResourceManagerTest, EntriesStaySortedByTheirBytes)
{
    test::ProbeManager<> models(*game.context);
    for (const char* name : {"b", "door", "A", "a", "\xC3\xA4", "B", "_", "ab", "Door", ""})
        ASSERT_NE(models.findOrCreate(name, false), nullptr) << name;
    // Names compare as unsigned bytes: capitals (from 0x41) come before the underscore (0x5F) and
    // small letters (from 0x61), and 0xC3 is last, where a signed comparison would put it first. A
    // name that is the start of another comes before it, so the empty name leads.
    EXPECT_EQ(namesOf(models),
              (std::vector<std::string>{"", "A", "B", "Door", "_", "a", "ab", "b", "door", "\xC3\xA4"}));

    ResourceEntry* const door = models.find("door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(models.findOrCreate("door", true), door);
    EXPECT_NE(models.find("Door"), door);
    // Only the whole name matches; neither a shorter nor a longer one may land on door.
    EXPECT_EQ(models.find("doo"), nullptr);
    EXPECT_EQ(models.find("doors"), nullptr);
    EXPECT_EQ(models.count(), 10);
}

TEST_F(ResourceManagerTest, NamesThatCannotBeStoredAreRefused)
{
    test::ProbeManager<> models(*game.context);
    // 127 bytes is the longest name that fits; one more is refused, not cut, since a cut name
    // would be found as this entry.
    const std::string longest(127, 'n');
    ResourceEntry* const kept = models.findOrCreate(longest, false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->slot().nameView(), longest);
    EXPECT_EQ(models.findOrCreate(longest, false), kept);

    EXPECT_EQ(models.findOrCreate(longest + "n", false), nullptr);
    EXPECT_EQ(game.log->lastText().rfind("Can't create model [", 0), 0u) << game.log->lastText();
    // The explicit length keeps the zero byte inside the name; a plain literal would end at "do"
    // and be accepted.
    EXPECT_EQ(models.findOrCreate(std::string("do\0or", 5), false), nullptr);
    EXPECT_EQ(models.count(), 1);
}

TEST_F(ResourceManagerTest, AllocatingReferencedEntriesReportsTheStage)
{
    test::NamedOwner a, b, c; // outlive the manager, which reports them
    test::ProbeManager<> models(*game.context);
    ASSERT_TRUE(models.findOrCreate("chair", true)->push(a));
    ASSERT_TRUE(models.findOrCreate("door", true)->push(b));
    ASSERT_TRUE(models.findOrCreate("gate", true)->push(c));
    models.findOrCreate("lamp", true); // nobody uses it

    game.progress.clear();
    EXPECT_TRUE(models.allocateReferenced());
    EXPECT_TRUE(models.allocated());
    // Fractions are finished entries over entries to allocate: 0/3, 1/3, 2/3, then a closing 1.
    // Lamp has no owner and is not part of the total. The floats are compared exactly.
    EXPECT_EQ(game.progress, (Progress{{8, 0.0f}, {8, 1.0f / 3.0f}, {8, 2.0f / 3.0f}, {8, 1.0f}}));
    for (const char* name : {"chair", "door", "gate"})
        EXPECT_EQ(models.find(name)->slot().flags(), SLOT_HEADER | SLOT_DATA | SLOT_ALLOCATED) << name;
    EXPECT_EQ(models.find("lamp")->slot().flags(), 0);
    EXPECT_EQ(game.log->recordCount(), 0);

    // Nothing left to do: only the final report.
    game.progress.clear();
    EXPECT_TRUE(models.allocateReferenced());
    EXPECT_EQ(game.progress, (Progress{{8, 1.0f}}));
}

TEST_F(ResourceManagerTest, AllocationPassGoesOnPastFailures)
{
    test::NamedOwner a, b;
    test::ProbeManager<> models(*game.context);
    ResourceEntry& missing = *models.findOrCreate("attic", false);
    // Attic has no file, and this flag is what lets an owner be pushed into it, so the pass has an
    // entry that must fail.
    missing.slot().setFlags(SLOT_SUBSTITUTE);
    ASSERT_TRUE(missing.push(a));
    ASSERT_TRUE(models.findOrCreate("door", true)->push(b));
    game.progress.clear();
    EXPECT_FALSE(models.allocateReferenced());
    EXPECT_FALSE(models.allocated());
    EXPECT_EQ(game.log->lastText(), "Can't allocate model resource [attic]");
    // Attic sorts before door, so door being allocated proves the pass went on after the failure.
    // The failed entry still moves the progress on, from 0 to 0.5.
    EXPECT_TRUE(models.find("door")->slot().has(SLOT_ALLOCATED));
    EXPECT_EQ(game.progress, (Progress{{8, 0.0f}, {8, 0.5f}, {8, 1.0f}}));

    // The after-allocation step decides last.
    ASSERT_TRUE(missing.pop(a));
    // With attic unowned and door already allocated, no entry can fail, so this result alone
    // decides what the pass returns.
    models.afterAllocateResult = false;
    EXPECT_FALSE(models.allocateReferenced());
    models.afterAllocateResult = true;
    EXPECT_TRUE(models.allocateReferenced());
}

TEST_F(ResourceManagerTest, KindsWithoutAStageOnlyRedrawTheProgress)
{
    test::NamedOwner a, b;
    test::ProbeManager<NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> models(*game.context);
    ASSERT_TRUE(models.findOrCreate("chair", true)->push(a));
    ASSERT_TRUE(models.findOrCreate("door", true)->push(b));
    game.progress.clear();
    EXPECT_TRUE(models.allocateReferenced());
    // Without a stage of its own the pass reports stage 16 at 0 once for each of the two entries,
    // and no closing 1.
    EXPECT_EQ(game.progress, (Progress{{16, 0.0f}, {16, 0.0f}}));

    // The release pass skips entries with owners, so both have to be popped first.
    ASSERT_TRUE(models.find("chair")->pop(a));
    ASSERT_TRUE(models.find("door")->pop(b));
    game.progress.clear();
    models.releaseUnreferenced();
    EXPECT_EQ(game.progress, (Progress{{16, 0.0f}, {16, 0.0f}}));
}

TEST_F(ResourceManagerTest, ReleasingUnreferencedEntriesKeepsThemListed)
{
    test::NamedOwner user;
    test::ProbeManager<> models(*game.context);
    for (const char* name : {"chair", "door", "gate", "lamp"})
        ASSERT_TRUE(models.findOrCreate(name, true)->slot().loadHeader(nullptr));
    for (const char* name : {"chair", "door", "gate"})
        ASSERT_TRUE(models.find(name)->slot().allocate());
    ASSERT_TRUE(models.find("gate")->push(user));
    // Sets the manager's allocated mark, so that the release pass can be seen to clear it.
    ASSERT_TRUE(models.allocateReferenced());

    game.progress.clear();
    models.releaseUnreferenced();
    EXPECT_FALSE(models.allocated());
    // The total is two, chair and door: gate is in use and lamp was never allocated.
    EXPECT_EQ(game.progress, (Progress{{2, 0.0f}, {2, 0.5f}, {2, 1.0f}}));
    EXPECT_EQ(models.count(), 4);
    EXPECT_EQ(models.find("chair")->slot().flags(), 0);
    EXPECT_EQ(models.find("door")->slot().flags(), 0);
    EXPECT_EQ(models.find("gate")->slot().flags(), SLOT_HEADER | SLOT_DATA | SLOT_ALLOCATED);
    EXPECT_EQ(models.find("lamp")->slot().flags(), SLOT_HEADER); // never allocated: left alone
}

TEST_F(ResourceManagerTest, DeallocatingAllKeepsHeaders)
{
    test::NamedOwner user;
    test::ProbeManager<> models(*game.context);
    ASSERT_TRUE(models.findOrCreate("door", true)->push(user));
    models.findOrCreate("gate", true);
    ASSERT_TRUE(models.allocateReferenced());
    game.progress.clear();
    models.deallocateAll();
    EXPECT_FALSE(models.allocated());
    EXPECT_EQ(models.afterDeallocateCalls, 1);
    EXPECT_EQ(game.progress, (Progress{{16, 0.0f}, {16, 0.0f}}));
    // Owners do not protect an entry here, unlike in the release pass: door loses its data and
    // allocation while its user is still pushed.
    EXPECT_EQ(models.find("door")->slot().flags(), SLOT_HEADER);
    EXPECT_EQ(test::probeCalls.deallocate, 1);
}

TEST_F(ResourceManagerTest, RefreshReachesLoadedDataOnly)
{
    test::ProbeManager<> models(*game.context);
    ASSERT_TRUE(models.findOrCreate("door", true)->slot().loadHeader(nullptr));
    ASSERT_TRUE(models.find("door")->slot().loadData());
    ASSERT_TRUE(models.findOrCreate("gate", true)->slot().loadHeader(nullptr));
    models.findOrCreate("lamp", true);
    models.refreshLoaded();
    // One entry in each state: door with data, gate with a header only, lamp with nothing. Only
    // door is refreshed.
    EXPECT_EQ(test::probeCalls.refresh, 1);
}

TEST_F(ResourceManagerTest, TheSweepVisitsAQuarterOfTheEntriesPerSecond)
{
    // Visits are entries / 4 + 1 in whole numbers, at most 50, and none for an empty list: 195 / 4
    // + 1 = 49, 196 / 4 + 1 = 50, and 400 would give 101 but stays at 50.
    const struct {
        int32_t entries;
        int32_t visits;
    } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {8, 3}, {195, 49}, {196, 50}, {400, 50}};
    for (const auto& c : cases) {
        test::ProbeManager<> models(*game.context);
        for (int32_t i = 0; i < c.entries; ++i)
            models.findOrCreate("entry" + std::to_string(1000 + i), false);
        // A new manager starts with a random timer; from zero, a delta of 1.0 reaches the
        // threshold exactly and leaves nothing over.
        models.setSweepTimer(0.0);
        game.clocks.real.delta = 1.0;
        models.sweep();
        // The cursor wraps at the end of the list, so one visit to a single entry brings it back
        // to 0.
        EXPECT_EQ(models.sweepCursor(), c.entries == 0 ? 0 : c.visits % c.entries) << c.entries << " entries";
        EXPECT_EQ(models.sweepTimer(), 0.0);
    }
}

TEST_F(ResourceManagerTest, TheSweepTimerKeepsWhatIsLeftOfAShortJump)
{
    // The delta is added to the timer, and a sweep runs once the sum reaches 1. A sum above 2
    // resets the timer, as 0.9 + 1.6 = 2.5 does; otherwise one second is taken off, so 0.9 + 0.5
    // leaves 0.4.
    const struct {
        double before, delta, after;
        bool swept;
    } cases[] = {
        {0.9, 1.6, 0.0, true},  // a long frame: start afresh
        {0.9, 0.5, 0.4, true},  // keep the rest
        {0.5, 0.4, 0.9, false}, // not a second yet
        {0.0, 2.0, 1.0, true},  // exactly two seconds is not beyond two
    };
    for (const auto& c : cases) {
        test::ProbeManager<> models(*game.context);
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"})
            models.findOrCreate(name, false);
        models.setSweepTimer(c.before);
        game.clocks.real.delta = c.delta;
        models.sweep();
        EXPECT_NEAR(models.sweepTimer(), c.after, 1e-12) << c.before << " + " << c.delta;
        // Eight entries give 8 / 4 + 1 = 3 visits. Two elapsed seconds still run only one sweep.
        EXPECT_EQ(models.sweepCursor(), c.swept ? 3 : 0) << c.before << " + " << c.delta;
    }
}

TEST_F(ResourceManagerTest, TheSweepUnloadsOnlyEntriesWithoutOwnersInTurn)
{
    test::NamedOwner user;
    test::ProbeManager<> models(*game.context);
    for (const char* name : {"chair", "door", "gate", "lamp", "table"}) {
        ASSERT_TRUE(models.findOrCreate(name, true)->slot().loadHeader(nullptr));
        ASSERT_TRUE(models.find(name)->slot().allocate());
    }
    ASSERT_TRUE(models.find("door")->push(user));
    game.clocks.real.delta = 1.0;
    models.setSweepTimer(0.0);

    models.sweep(); // 5 / 4 + 1 = 2 visits: chair, door
    EXPECT_EQ(models.find("chair")->slot().flags(), 0);
    EXPECT_EQ(models.find("door")->slot().flags(), SLOT_HEADER | SLOT_DATA | SLOT_ALLOCATED);
    EXPECT_TRUE(models.find("gate")->slot().has(SLOT_ALLOCATED));
    models.sweep(); // gate, lamp
    models.sweep(); // table, then around to chair
    // The cursor went 0, 2, 4; the third sweep takes index 4, wraps to 0 and stops at 1.
    EXPECT_EQ(models.sweepCursor(), 1);
    for (const char* name : {"gate", "lamp", "table"})
        EXPECT_EQ(models.find(name)->slot().flags(), 0) << name;
    EXPECT_EQ(models.find("door")->slot().flags(), SLOT_HEADER | SLOT_DATA | SLOT_ALLOCATED);
    EXPECT_EQ(models.count(), 5);
    // Four of the five entries are released once each; the second visit to chair finds nothing
    // loaded and adds no call.
    EXPECT_EQ(test::probeCalls.releaseHeader, 4);
    EXPECT_EQ(test::probeCalls.deallocate, 4);
    EXPECT_EQ(game.log->recordCount(), 0);
}

TEST_F(ResourceManagerTest, ManagersStartAtARandomSweepPhase)
{
    // A fixed seed makes both timers repeatable, so the check that they differ cannot fail by
    // chance.
    seedRandom(7);
    test::ProbeManager<> first(*game.context);
    test::ProbeManager<> second(*game.context);
    EXPECT_GE(first.sweepTimer(), 0.0);
    EXPECT_LE(first.sweepTimer(), 1.0);
    // With different phases, two managers fed the same frame times complete their second in
    // different frames.
    EXPECT_NE(first.sweepTimer(), second.sweepTimer());
    EXPECT_EQ(first.sweepCursor(), 0);
    EXPECT_FALSE(first.allocated());
    EXPECT_EQ(first.count(), 0);
}

} // namespace
} // namespace kv
