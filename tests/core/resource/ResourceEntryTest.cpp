/*
 * Checks how a named resource entry keeps its list of owners: push adds an owner and sets a flag
 * bit in it, pop takes it out and clears the bit, and a refusal returns false and goes to the log.
 * Each test packs a fresh game folder with two header files, puts a manager over its context and
 * gets its entries by name. Owners are plain locals, so where they are declared matters: a manager
 * that goes away with owners still listed reports them by name.
 */
#include "NamedOwner.h"
#include "ProbeData.h"
#include "ResourceGame.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class ResourceEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The probe counters are shared by the whole test program, and one test below expects an
        // exact releaseHeader count.
        test::resetProbes();
        game.file("door.mh4", "door header");
        game.file("gate.mh4", "gate header");
        ASSERT_TRUE(game.start()) << game.log->lastText();
    }

    test::ResourceGame game;
};

TEST_F(ResourceEntryTest, PushAndPopKeepTheOwnersPushedFlag)
{
    test::ProbeManager<> models(*game.context);
    ResourceEntry& door = *models.findOrCreate("door", true);
    test::NamedOwner first("door01");
    test::NamedOwner second("door02");
    first.ownerFlags = 0x1; // the owner's other bits stay as they are

    ASSERT_TRUE(door.push(first));
    ASSERT_TRUE(door.push(second));
    EXPECT_EQ(first.ownerFlags, 0x1 | ResourceOwner::OWNER_PUSHED);
    EXPECT_EQ(door.owners().count(), 2);

    ASSERT_TRUE(door.pop(first));
    EXPECT_EQ(first.ownerFlags, 0x1);
    ASSERT_EQ(door.owners().count(), 1);
    EXPECT_EQ(door.owners()[0], &second);
    ASSERT_TRUE(door.pop(second));
    EXPECT_FALSE(door.hasOwners());
    EXPECT_EQ(game.log->recordCount(), 0);
}

TEST_F(ResourceEntryTest, PopLetsTheLastOwnerTakeThePlace)
{
    test::ProbeManager<> models(*game.context);
    ResourceEntry& door = *models.findOrCreate("door", true);
    test::NamedOwner a("a"), b("b"), c("c");
    ASSERT_TRUE(door.push(a) && door.push(b) && door.push(c));
    // The last owner fills the hole: [a, b, c] without a becomes [c, b]. The order of owners is
    // therefore not kept, and an index into owners() does not survive a pop.
    ASSERT_TRUE(door.pop(a));
    ASSERT_EQ(door.owners().count(), 2);
    EXPECT_EQ(door.owners()[0], &c);
    EXPECT_EQ(door.owners()[1], &b);
    // These owners are declared after the manager and die before it, so none may still be listed
    // when the manager goes away and reads the names of those left.
    ASSERT_TRUE(door.pop(b) && door.pop(c));
}

TEST_F(ResourceEntryTest, RefusedPushesAndPops)
{
    test::ProbeManager<> models(*game.context);
    ResourceEntry& door = *models.findOrCreate("door", true);
    ResourceEntry& gate = *models.findOrCreate("gate", true);
    ResourceEntry& window = *models.findOrCreate("window", false);
    test::NamedOwner pushed("door01");
    test::NamedOwner idle("door02");
    ASSERT_TRUE(door.push(pushed));

    // The rows share one state: door01 sits in door throughout. The pushed flag is a single bit in
    // the owner, so gate refuses door01 as well, although its own list is empty. The last row
    // passes the flag check and fails at gate's list, which gives two messages.
    const struct {
        std::function<bool()> call;
        std::vector<std::string> messages;
    } cases[] = {
        {[&] { return door.push(pushed); }, {"Can't push model [door01] twice"}},
        {[&] { return gate.push(pushed); }, {"Can't push model [door01] twice"}},
        {[&] { return door.pop(idle); }, {"Can't pop model [door02]: push first"}},
        {[&] { return window.push(idle); },
         {"Can't push model: resourse [window] is invalid", "Can't push model instance to object resource repository"}},
        {[&] { return gate.pop(pushed); },
         {"Can't delete object [door01] from model references list [gate]",
          "Can't pop model instance from object resources repository"}},
    };
    for (const auto& c : cases) {
        game.log->clear();
        EXPECT_FALSE(c.call());
        EXPECT_EQ(game.messages(), c.messages);
        EXPECT_EQ(game.log->record(0).kind, LOG_ERROR);
        EXPECT_EQ(game.log->record(0).channel, LOG_CHANNEL_ERRORS);
    }
    // A failed pop from the wrong entry must leave the flag set, or door01 could never be popped
    // from door again.
    EXPECT_TRUE(pushed.pushedIntoResource());
    EXPECT_FALSE(idle.pushedIntoResource());
    EXPECT_EQ(door.owners().count(), 1);
    EXPECT_FALSE(gate.hasOwners());
    EXPECT_FALSE(window.hasOwners());

    // An owner in the list without its pushed flag: already registered.
    pushed.ownerFlags = 0;
    game.log->clear();
    EXPECT_FALSE(door.push(pushed));
    EXPECT_EQ(game.messages(), (std::vector<std::string>{"Can't push object [door01] to model [door]: Already registered",
                                                         "Can't push model instance to object resource repository"}));
    // pop goes by the flag first, so the bit has to be put back before the owner can leave the
    // list.
    pushed.ownerFlags = ResourceOwner::OWNER_PUSHED;
    EXPECT_TRUE(door.pop(pushed));
}

TEST_F(ResourceEntryTest, SubstituteDataAllowsPushingIntoAMissingResource)
{
    test::ProbeManager<> models(*game.context);
    ResourceEntry& window = *models.findOrCreate("window", false);
    // There is no window.mh4, so the slot is unavailable and push would be refused; this flag
    // alone makes the difference.
    window.slot().setFlags(SLOT_SUBSTITUTE);
    test::NamedOwner owner("window01");
    EXPECT_TRUE(window.push(owner));
    EXPECT_TRUE(window.pop(owner));
}

TEST_F(ResourceEntryTest, ClearingReportsOwnersThatStillHoldAnEntry)
{
    // Declared outside the block because the report reads their names when the manager lets go of
    // them.
    test::NamedOwner first("door01");
    test::NamedOwner second("door02");
    {
        test::ProbeManager<> models(*game.context);
        ResourceEntry& door = *models.findOrCreate("door", true);
        ASSERT_TRUE(door.push(first) && door.push(second));
        ASSERT_TRUE(door.slot().loadHeader(nullptr));
        game.log->clear();
        models.clear();
        EXPECT_EQ(models.count(), 0);
    }
    // Compared after the block, so this also shows that destroying a manager that was already
    // cleared adds no second report.
    EXPECT_EQ(game.messages(), (std::vector<std::string>{"Resource model [door] has lost references to object(s):",
                                                         " [0]->door01", " [1]->door02"}));
    EXPECT_EQ(test::probeCalls.releaseHeader, 1);
}

TEST_F(ResourceEntryTest, QuietStateSilencesTheLostReferenceReport)
{
    test::NamedOwner first("door01");
    // The context holds the address of this word, so a change made after start() still reaches the
    // manager.
    game.stateFlags = ResourceContext::STATE_QUIET_RELEASE;
    {
        test::ProbeManager<> models(*game.context);
        ASSERT_TRUE(models.findOrCreate("door", true)->push(first));
    }
    EXPECT_EQ(game.log->recordCount(), 0);
}

} // namespace
} // namespace kv
