/*
 * Follows a single slot through its life: creation looks for the header file, loadHeader makes the
 * data object, loadData fills it from the second file, allocate completes it, and deallocate and
 * release undo the steps. The state is a set of flag bits, and the tests compare the exact set
 * after a step together with the log text. The probe takes the place of a real resource: its
 * script makes readers fail, throw or call back, and its counters show which calls reached it.
 * Both are global, so they are reset before and after each test.
 */
#include "ProbeData.h"
#include "ResourceGame.h"

#include <gtest/gtest.h>

#include <thread>

namespace kv {
namespace {

using test::ProbeData;
using test::probeCalls;
using test::probeScript;

class ResourceSlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProbes();
        game.file("door.mh4", "door header");
        game.file("door.mx4", "door data");
        game.file("chair.mh4", "chair header"); // no data file
        game.file("lamp.sprite", "lamp sprite");
        ASSERT_TRUE(game.start()) << game.log->lastText();
    }
    // The script can hold a callback that refers to a test's locals, so it must not stay behind
    // when the test ends.
    void TearDown() override { test::resetProbes(); }

    test::ResourceGame game;
};

TEST_F(ResourceSlotTest, MissingHeaderFileMakesTheEntryUnavailable)
{
    test::ProbeManager<> models(*game.context);
    // The second argument only decides whether a missing file is reported; the slot becomes
    // unavailable either way.
    ResourceEntry* const quiet = models.findOrCreate("window", false);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->slot().flags(), SLOT_UNAVAILABLE);
    EXPECT_EQ(game.log->recordCount(), 0);

    ResourceEntry* const door = models.findOrCreate("door", true);
    EXPECT_EQ(door->slot().flags(), 0);
    ResourceEntry* const gate = models.findOrCreate("gate", true);
    EXPECT_EQ(gate->slot().flags(), SLOT_UNAVAILABLE);
    EXPECT_EQ(game.log->lastText(), "Fail while create model [gate]: Resource file [gate.mh4] not found");
    EXPECT_EQ(game.log->record(0).channel, LOG_CHANNEL_RESOURCES);

    // Unavailable for good: nothing loads and nothing is said.
    const int32_t before = game.log->recordCount();
    // None of the three calls looks for the file again, so callers may retry without filling the
    // log.
    EXPECT_FALSE(gate->slot().loadHeader(nullptr));
    EXPECT_FALSE(gate->slot().loadData());
    EXPECT_FALSE(gate->slot().allocate());
    EXPECT_EQ(game.log->recordCount(), before);
}

TEST_F(ResourceSlotTest, HeaderLoadsOnceAndRestartsTheWorldClock)
{
    test::ProbeManager<> models(*game.context);
    ResourceSlot& door = models.findOrCreate("door", true)->slot();
    game.runWorldClock();
    ASSERT_TRUE(door.loadHeader(nullptr));
    EXPECT_EQ(door.flags(), SLOT_HEADER);
    EXPECT_TRUE(game.worldClockRestarted());
    const ProbeData* const first = models.dataOf(*models.find("door"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->header, "door header");

    // A repeated load is refused but does no harm: the first object stays at its address and the
    // slot is not marked unavailable.
    EXPECT_FALSE(door.loadHeader(nullptr));
    EXPECT_EQ(game.log->lastText(), "Can't twice load model [door] header resource: Already in RAM");
    EXPECT_EQ(door.data(), first);
    EXPECT_EQ(door.flags(), SLOT_HEADER);
    door.release();
}

TEST_F(ResourceSlotTest, HeaderFromAGivenStream)
{
    test::ProbeManager<> models(*game.context);
    ResourceSlot& door = models.findOrCreate("door", true)->slot();
    // The bytes differ from those in door.mh4, so the check below can tell that the stream was
    // read and not the file.
    MemoryStream stream = test::memoryStreamOf("given bytes");
    ASSERT_TRUE(door.loadHeader(&stream));
    EXPECT_EQ(static_cast<ProbeData*>(door.data())->header, "given bytes");
    door.release();
}

TEST_F(ResourceSlotTest, FailedHeaderReadersLeaveTheEntryUnavailable)
{
    // Three ways to fail: the reader returns a negative result, reports success without making an
    // object, or throws. The exception is caught inside loadHeader, and all three end in the same
    // slot state, told apart only by the message.
    const struct {
        void (*script)(test::ProbeScript&);
        const char* message;
    } cases[] = {
        {[](test::ProbeScript& s) { s.headerResult = -3; }, "Fail read model [door] header"},
        {[](test::ProbeScript& s) { s.headerCreatesNothing = true; }, "Fail while load model [door] header"},
        {[](test::ProbeScript& s) { s.headerThrows = true; }, "Exception: Failed to load model [door] header"},
    };
    for (const auto& c : cases) {
        c.script(probeScript);
        // A failure is final for its slot, so each case needs a new manager and a new slot.
        test::ProbeManager<> models(*game.context);
        ResourceSlot& door = models.findOrCreate("door", true)->slot();
        game.log->clear();
        game.runWorldClock();
        EXPECT_FALSE(door.loadHeader(nullptr));
        EXPECT_EQ(game.log->lastText(), c.message);
        EXPECT_EQ(door.flags(), SLOT_UNAVAILABLE) << c.message;
        EXPECT_EQ(door.data(), nullptr) << c.message;
        // The world clock restarts only after a successful load.
        EXPECT_FALSE(game.worldClockRestarted()) << c.message;

        // The next call is refused silently, even with a reader that works now.
        probeScript = {};
        EXPECT_FALSE(door.loadHeader(nullptr));
        EXPECT_EQ(game.log->recordCount(), 1) << c.message;
    }
}

TEST_F(ResourceSlotTest, DataLoadsAfterTheHeader)
{
    test::ProbeManager<> models(*game.context);
    ResourceSlot& door = models.findOrCreate("door", true)->slot();
    // Wrong order is a refusal, not a failure: the flags stay 0, and the same slot loads normally
    // once the header is there.
    EXPECT_FALSE(door.loadData());
    EXPECT_EQ(game.log->lastText(), "Can't load model [door] data resource: First load header");
    EXPECT_EQ(door.flags(), 0);

    ASSERT_TRUE(door.loadHeader(nullptr));
    game.runWorldClock();
    ASSERT_TRUE(door.loadData());
    EXPECT_EQ(door.flags(), SLOT_HEADER | SLOT_DATA);
    EXPECT_TRUE(game.worldClockRestarted());
    EXPECT_EQ(static_cast<ProbeData*>(door.data())->data, "door data");

    EXPECT_FALSE(door.loadData());
    EXPECT_EQ(game.log->lastText(), "Can't twice load model [door] data resource: Already in RAM");
    door.release();
}

TEST_F(ResourceSlotTest, FailedDataLoadsLeaveTheEntryUnavailable)
{
    // A missing file or a failing reader keeps the object the header made, while an exception
    // drops it. SLOT_HEADER stays set in all three cases, so that flag alone does not promise that
    // data() is not null.
    const struct {
        const char* name;
        void (*script)(test::ProbeScript&);
        const char* message;
        bool dataKept;
    } cases[] = {
        {"chair", [](test::ProbeScript&) {}, "Can't load model resource [chair] data: resource not found", true},
        {"door", [](test::ProbeScript& s) { s.dataResult = -2; }, "Fail read model [door] data", true},
        {"door", [](test::ProbeScript& s) { s.dataThrows = true; }, "Exception: Failed to load model [door] data",
         false},
    };
    for (const auto& c : cases) {
        test::ProbeManager<> models(*game.context);
        ResourceSlot& slot = models.findOrCreate(c.name, true)->slot();
        ASSERT_TRUE(slot.loadHeader(nullptr));
        // Set only after the header has loaded, so that the failure falls on the data step.
        c.script(probeScript);
        game.log->clear();
        EXPECT_FALSE(slot.loadData());
        EXPECT_EQ(game.log->lastText(), c.message);
        EXPECT_EQ(slot.flags(), SLOT_HEADER | SLOT_UNAVAILABLE) << c.message;
        EXPECT_EQ(slot.data() != nullptr, c.dataKept) << c.message;
        probeScript = {};
        EXPECT_FALSE(slot.loadData());
        EXPECT_FALSE(slot.allocate());
        slot.release();
        // release clears the header flag but not the unavailable one, so a released slot cannot be
        // used for another try.
        EXPECT_EQ(slot.flags(), SLOT_UNAVAILABLE);
        EXPECT_EQ(slot.data(), nullptr);
    }
}

TEST_F(ResourceSlotTest, AKindWithoutDataFileHasItsDataAtOnce)
{
    test::ProbeManager<> sprites(*game.context, RESOURCE_SPRITE);
    ResourceSlot& lamp = sprites.findOrCreate("lamp", true)->slot();
    ASSERT_TRUE(lamp.loadHeader(nullptr));
    // Sprites have no second file, so this call only sets the flag, and nothing is reported as
    // missing.
    EXPECT_TRUE(lamp.loadData());
    EXPECT_EQ(lamp.flags(), SLOT_HEADER | SLOT_DATA);
    EXPECT_EQ(game.log->recordCount(), 0);
    lamp.release();
}

TEST_F(ResourceSlotTest, AllocationLoadsWhatIsMissingUnderTheLoadingLock)
{
    test::ProbeManager<> models(*game.context);
    ResourceSlot& door = models.findOrCreate("door", true)->slot();
    bool lockedElsewhere = false;
    // The probe calls this in the middle of allocate. A second thread tries the lock because the
    // point is whether others are kept out at that moment; it is joined before the callback
    // returns, so the captured locals stay valid.
    probeScript.onAllocate = [&] {
        std::thread other([&] {
            lockedElsewhere = !game.loadingLock.try_lock();
            // If the lock was free after all, it is given back, so the test fails at its check and
            // does not leave the lock held.
            if (!lockedElsewhere)
                game.loadingLock.unlock();
        });
        other.join();
    };
    ASSERT_TRUE(door.loadHeader(nullptr));
    game.runWorldClock();
    ASSERT_TRUE(door.allocate());
    EXPECT_TRUE(lockedElsewhere);
    EXPECT_EQ(door.flags(), SLOT_HEADER | SLOT_DATA | SLOT_ALLOCATED);
    EXPECT_TRUE(game.worldClockRestarted());
    // Unlike the two load calls, a repeated allocate succeeds; it returns without reaching the
    // probe again.
    EXPECT_TRUE(door.allocate());
    EXPECT_EQ(probeCalls.allocate, 1);
    EXPECT_TRUE(game.loadingLock.try_lock());
    game.loadingLock.unlock();

    door.deallocate();
    // deallocate drops the data along with the allocation and keeps the header, so a later
    // allocate has to read the data file again.
    EXPECT_EQ(door.flags(), SLOT_HEADER);
    EXPECT_EQ(probeCalls.deallocate, 1);
    EXPECT_EQ(probeCalls.releaseData, 1);
    door.release();
    EXPECT_EQ(door.flags(), 0);
    EXPECT_EQ(probeCalls.releaseHeader, 1);
    EXPECT_EQ(door.data(), nullptr);
}

TEST_F(ResourceSlotTest, FailedAllocationCanBeTriedAgain)
{
    test::ProbeManager<> models(*game.context);
    ResourceSlot& door = models.findOrCreate("door", true)->slot();
    ASSERT_TRUE(door.loadHeader(nullptr));
    probeScript.allocateSucceeds = false;
    EXPECT_FALSE(door.allocate());
    EXPECT_EQ(game.log->lastText(), "Can't allocate model [door]: Allocation failed");
    // The data loaded on the way stays, and the slot is not marked unavailable, which is what
    // makes a second try possible.
    EXPECT_EQ(door.flags(), SLOT_HEADER | SLOT_DATA);

    probeScript.allocateSucceeds = true;
    EXPECT_TRUE(door.allocate());
    EXPECT_EQ(door.flags(), SLOT_HEADER | SLOT_DATA | SLOT_ALLOCATED);
    door.release();
    // One call for two tries: the failed allocation is not followed by a deallocate of its own.
    EXPECT_EQ(probeCalls.deallocate, 1);
    EXPECT_EQ(probeCalls.releaseData, 1);
}

TEST_F(ResourceSlotTest, ReleaseFreesTheDebugObjectsToo)
{
    test::ProbeManager<> models(*game.context);
    ResourceSlot& door = models.findOrCreate("door", true)->slot();
    ASSERT_TRUE(door.loadHeader(nullptr));
    ASSERT_TRUE(door.allocate());
    // Set by hand, as nothing in this test makes debug objects; release goes by the flags and
    // makes the matching call for each one.
    door.setFlags(SLOT_DEBUG_ALLOCATED);
    door.release();
    EXPECT_EQ(door.flags(), 0);
    EXPECT_EQ(probeCalls.deallocate, 1);
    EXPECT_EQ(probeCalls.deallocateDebug, 1);
    EXPECT_EQ(probeCalls.releaseData, 1);
    EXPECT_EQ(probeCalls.releaseHeader, 1);
}

TEST_F(ResourceSlotTest, ASlotStillLoadedReportsItWhenItGoesAway)
{
    {
        // Built without a manager, which would release the slot when it lets go of its entries.
        // Here the destructor meets a slot that is still loaded.
        ResourceEntry entry(*game.context, resourceType(RESOURCE_MODEL),
                            ResourceSlot::Readers{[](DataStream& stream, std::unique_ptr<ResourceData>& out) {
                                // The probe's create fills a pointer to its own type, while the
                                // reader hands out a pointer to the base, so the object passes
                                // through this local.
                                std::unique_ptr<test::ProbeData> data;
                                const int32_t result = test::ProbeData::create(stream, data);
                                out = std::move(data);
                                return result;
                            }});
        entry.slot().create("door", true);
        ASSERT_TRUE(entry.slot().loadHeader(nullptr));
        ASSERT_TRUE(entry.slot().allocate());
        entry.slot().setFlags(SLOT_DEBUG_ALLOCATED);
        game.log->clear();
    }
    // One line for each flag still set, in this fixed order, and a last one because the data
    // object itself still exists. The entry has to be gone before the log is read, hence the
    // block.
    EXPECT_EQ(game.messages(), (std::vector<std::string>{
                                   "~model(door): need deallocate resource",
                                   "~model(door): need deallocate resource debug",
                                   "~model(door): need release RAM header data",
                                   "~model(door): need release RAM data",
                                   "~model(door): need release resource data (Flags order logic failed)",
                               }));
}

} // namespace
} // namespace kv
