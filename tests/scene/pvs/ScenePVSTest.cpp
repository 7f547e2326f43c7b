// The visibility registry: which areas a registered object's parts touch,
// the rule that turns the camera's seen areas into drawn parts, portals
// opened by animating models, and the saved registry.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "scene/pvs/PVSData.h"
#include "scene/pvs/PVSFixtures.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace kv {
namespace {

using test::FakeVisibilityObject;

// A camera standing in `areas`, seeing `seen` (or outside every area).
PVSData cameraIn(std::vector<int32_t> areas, std::vector<int32_t> seen, bool outside, int32_t areaCount = 4)
{
    PVSData data;
    // One entry per area of the registry that the data is applied to; the default of 4 fits
    // buildCorridor. The `seen` indices below must stay under this count.
    data.areas.resize(static_cast<size_t>(areaCount));
    data.outside = outside ? 1 : 0;
    data.currentAreas = std::move(areas);
    // Seeing an area and standing in it are set apart, because the rule uses both: seen areas show
    // the parts inside them, and current areas decide which hiding lists apply.
    for (int32_t a : seen)
        data.areas[static_cast<size_t>(a)].visible = 1;
    return data;
}

// Each case runs on a fresh corridor with one lamp of one part. It checks first which areas the
// part was put in, then whether the part is drawn once the camera's data has been applied.
TEST(ScenePVS, MembershipAndTheVisibilityRule)
{
    ScopedLogger log;
    struct Case {
        const char* what;
        std::function<void(ScenePVS&)> author;
        Vector3 at;
        PVSData camera;
        std::vector<int32_t> areas;
        bool visible;
    };
    // The entry carries just a name. It is added before the lamp is registered, and registration
    // matches it by that name.
    const auto excludeFromHall = [](ScenePVS& pvs) {
        pvs.areas()[0].excludedObjects.emplace_back();
        pvs.areas()[0].excludedObjects.back().setName("lamp");
    };
    // Hiding differs from excluding: the lamp keeps its membership, but it is not drawn while the
    // camera stands in the hiding area.
    const auto hideFromStairs = [](ScenePVS& pvs) {
        pvs.areas()[1].hidingObjects.emplace_back();
        pvs.areas()[1].hidingObjects.back().setName("lamp");
    };
    // Take the lamp excluded from the hall: it stands at the origin, yet its area list is empty.
    // The camera in the cellar does not draw it, while the camera outside every area does, just
    // like the lamp at x = 30 that touches no box. In the hiding case the hall is seen and the
    // lamp is in it, but the current area 1 hides it.
    const Case cases[] = {
        {"in the hall, hall seen", nullptr, {0, 0, 0}, cameraIn({0}, {0}, false), {0}, true},
        {"in the hall, only the cellar seen", nullptr, {0, 0, 0}, cameraIn({2}, {2}, false), {0}, false},
        {"excluded from the hall it is in no area", excludeFromHall, {0, 0, 0}, cameraIn({2}, {2}, false), {}, false},
        {"excluded, shown only with the outside flag", excludeFromHall, {0, 0, 0}, cameraIn({}, {}, true), {}, true},
        {"hidden while the camera is in the stairs", hideFromStairs, {0, 0, 0}, cameraIn({1}, {0, 1}, false), {0},
         false},
        {"hiding area not current: the rule goes on", hideFromStairs, {0, 0, 0}, cameraIn({0}, {0, 1}, false), {0},
         true},
        {"in no area, camera inside", nullptr, {30, 0, 0}, cameraIn({0}, {0}, false), {}, false},
        {"in no area, camera outside", nullptr, {30, 0, 0}, cameraIn({}, {}, true), {}, true},
        {"on the border of hall and stairs", nullptr, {0, 0, -2}, cameraIn({1}, {1}, false), {0, 1}, true},
    };
    for (const Case& c : cases) {
        ScenePVS pvs;
        test::buildCorridor(pvs);
        // An empty std::function tests false, so the cases with nullptr keep the plain corridor.
        if (c.author)
            c.author(pvs);
        FakeVisibilityObject lamp("lamp", {c.at}, 7);
        ASSERT_TRUE(pvs.registerObject(lamp)) << c.what;
        std::vector<int32_t> areas = pvs.registrations()[0]->parts[0].areas;
        // Sorted because the order in which a part's areas are listed is not under test.
        // std::vector comparison would otherwise depend on it.
        std::sort(areas.begin(), areas.end());
        EXPECT_EQ(areas, c.areas) << c.what;
        // This stores the result per part in the registry, and partVisible then answers from
        // there. Without the call the camera has no effect.
        c.camera.applyToObjects(pvs);
        EXPECT_EQ(pvs.partVisible(lamp, 0), c.visible) << c.what;
    }
}

// Three kinds of refusal, then the life of a slot: registering appends one, unregistering empties
// it in place, and a later object does not move into the gap.
TEST(ScenePVS, RefusalsAndSlots)
{
    ScopedLogger log;
    ScenePVS pvs;
    test::buildCorridor(pvs);
    FakeVisibilityObject first("first", {{0, 0, 0}}, 1);
    FakeVisibilityObject second("second", {{0, 0, -4}}, 2);
    FakeVisibilityObject sound("bell", {{0, 0, 0}}, 3, VisibilityKind::OTHER);
    // Link 0 counts as no link. A saved slot is matched to its object by link, so such a
    // registration could not be told from an empty slot.
    FakeVisibilityObject unlinked("unlinked", {{0, 0, 0}}, 0);

    ASSERT_TRUE(pvs.registerObject(first));
    EXPECT_FALSE(pvs.registerObject(first));
    EXPECT_EQ(log->lastText(), "Can't register object [first] in PVS: already exist");
    EXPECT_FALSE(pvs.registerObject(sound));
    EXPECT_EQ(log->lastText(), "Invalid object type for PVS: [Sound(bell)]");
    EXPECT_FALSE(pvs.registerObject(unlinked)) << "its slot would be saved as an empty one";
    EXPECT_EQ(log->lastText(), "Can't register object [unlinked] in PVS: it has no link");
    // A refused object takes no slot, so the count is still that of the first object alone.
    EXPECT_EQ(pvs.registrations().size(), 1u);

    pvs.unregisterObject(first);
    EXPECT_EQ(first.visibilityIndex(), -1);
    // The slot stays as a null entry, so that the indices held by other objects keep their
    // meaning. The second object then gets index 1, not the free 0.
    ASSERT_EQ(pvs.registrations().size(), 1u);
    EXPECT_EQ(pvs.registrations()[0], nullptr);
    ASSERT_TRUE(pvs.registerObject(second));
    EXPECT_EQ(second.visibilityIndex(), 1);

    // An index that is not the object's own (stale, foreign or out of range)
    // touches no registration.
    const int32_t indices[] = {0, 1, 57, -3};
    // 0 is the emptied slot, 1 belongs to the second object, 57 lies past the end and -3 before
    // the start. For each of them the first object counts as unregistered: it is drawn, and the
    // second object's registration survives.
    for (int32_t index : indices) {
        // Set anew in every round, since unregistering may have changed what the object holds.
        first.setVisibilityIndex(index);
        pvs.updateObject(first, true);
        EXPECT_TRUE(pvs.partVisible(first, 0)) << index;
        pvs.unregisterObject(first);
        EXPECT_NE(pvs.registrations()[1], nullptr) << index;
    }
}

TEST(ScenePVS, PortalsOpenWithTheirModelsAnimation)
{
    ScopedLogger log;
    ScenePVS pvs;
    test::buildCorridor(pvs);
    // The portal is tied by name before the door exists; registering the door is what connects the
    // two.
    pvs.portals()[0].attachedObject.setName("door");
    FakeVisibilityObject door("door", {{0, 0, -2}}, 4);
    EXPECT_TRUE(pvs.portalOpen(0)) << "tied to nothing registered";
    ASSERT_TRUE(pvs.registerObject(door));
    EXPECT_FALSE(pvs.portalOpen(0)) << "the door stands still";
    door.animating = true;
    EXPECT_TRUE(pvs.portalOpen(0));
    pvs.unregisterObject(door);
    // The index is checked on its own because the door is still animating, and the portal would be
    // open with the tie in place too.
    EXPECT_EQ(pvs.portals()[0].attachedObject.index, -1);
    EXPECT_TRUE(pvs.portalOpen(0));
    // An index without a portal reads as closed, unlike a portal tied to nothing, which is open.
    EXPECT_FALSE(pvs.portalOpen(99));
}

// Writes a registry with an empty slot, reads it into a second one, then binds live objects to
// what came back.
TEST(ScenePVS, SavedRegistryComesBack)
{
    ScopedLogger log;
    ScenePVS pvs;
    test::buildCorridor(pvs);
    pvs.areas()[1].hidingObjects.emplace_back();
    pvs.areas()[1].hidingObjects.back().setName("keeper");
    // Registered first and removed again, so that slot 0 is saved empty and the keeper sits in
    // slot 1. The checks below would catch a writer that closes the gap, as every saved index
    // would shift.
    FakeVisibilityObject gone("gone", {{0, 0, 0}}, 5);
    // Two parts in two areas: part 0 in the stairs, part 1 in the hall. Their visibility can then
    // differ within one object.
    FakeVisibilityObject keeper("keeper", {{0, 0, -4}, {0, 0, 0}}, 6);
    ASSERT_TRUE(pvs.registerObject(gone));
    ASSERT_TRUE(pvs.registerObject(keeper));
    pvs.unregisterObject(gone);
    // The camera stands in the hall and sees just the hall. The stairs, which hide the keeper, are
    // not current, so part 1 is visible and part 0 is not; these are the 1 and 0 expected after
    // reading.
    cameraIn({0}, {0}, false).applyToObjects(pvs);

    MemoryStream out;
    const int32_t written = pvs.write(out);
    ASSERT_GT(written, 0);
    const std::string bytes = test::contentsOf(out);
    MemoryStream in = test::memoryStreamOf(bytes);
    ScenePVS back;
    // Both sides return the bytes they handled, so equal counts show that the reader stopped where
    // the writer did.
    ASSERT_EQ(back.read(in), written);
    ASSERT_EQ(back.areas().size(), 4u);
    EXPECT_EQ(back.areas()[1].name, "stairs");
    // The name "keeper" was resolved to slot 1 when the object was registered, and the index is
    // saved with it.
    EXPECT_EQ(back.areas()[1].hidingObjects[0].index, 1);
    EXPECT_EQ(back.portals()[2].sides[1].area, 3);
    ASSERT_EQ(back.registrations().size(), 2u);
    EXPECT_EQ(back.registrations()[0], nullptr);
    const PVSRegistration& saved = *back.registrations()[1];
    EXPECT_EQ(saved.link, 6);
    ASSERT_EQ(saved.parts.size(), 2u);
    EXPECT_EQ(saved.parts[0].areas, std::vector<int32_t>{1});
    EXPECT_EQ(saved.parts[0].visible, 0);
    EXPECT_EQ(saved.parts[1].visible, 1);
    // The registration keeps the reverse of the area's hiding list: the areas that hide this
    // object.
    EXPECT_EQ(saved.hidingAreas, std::vector<int32_t>{1});

    // A restored registration finds its object by link, once; an object
    // without a saved registration registers anew at the end.
    FakeVisibilityObject keeperAgain("keeper", {{0, 0, -4}, {0, 0, 0}}, 6);
    FakeVisibilityObject stranger("stranger", {{0, 0, 0}}, 8);
    EXPECT_TRUE(back.rebind(keeperAgain));
    EXPECT_EQ(keeperAgain.visibilityIndex(), 1);
    // The saved slot has its object now, so a second search by link 6 finds nothing left to bind.
    EXPECT_FALSE(back.rebind(keeperAgain));
    EXPECT_FALSE(back.rebind(stranger));
    ASSERT_TRUE(back.registerObject(stranger));
    // Slots 0 and 1 came back, the first of them empty, so a new object is appended at 2.
    EXPECT_EQ(stranger.visibilityIndex(), 2);
    // Part 0 lies in the stairs and the stairs are seen, so only the restored hiding list can keep
    // it from being drawn.
    cameraIn({1}, {1}, false).applyToObjects(back);
    EXPECT_FALSE(back.partVisible(keeperAgain, 0)) << "hidden while the camera is in the stairs";

    // An empty registry is the three zero counts.
    MemoryStream empty;
    // Three counts of four bytes each make the 12.
    EXPECT_EQ(ScenePVS().write(empty), 12);
    EXPECT_EQ(test::contentsOf(empty), test::int32Bytes(0) + test::int32Bytes(0) + test::int32Bytes(0));
}

// Stored counts and indices come from outside: a bad one refuses the whole
// record and leaves the registry as it was.
TEST(ScenePVS, BadStoredDataIsRefused)
{
    ScopedLogger log;
    ScenePVS source;
    // One-letter names and single-entry lists keep the block short enough to work out its offsets
    // by hand. A change to this scene shifts them.
    source.addArea(test::pvsArea("a", {0, 0, 0}, {1, 1, 1}, {0}));
    source.addArea(test::pvsArea("b", {0, 0, -3}, {1, 1, 1}, {0}));
    source.addPortal(test::pvsPortal("p", -1.5f, 0, 1));
    MemoryStream out;
    ASSERT_GT(source.writeAreasAndPortals(out), 0);
    const std::string block = test::contentsOf(out);
    // Offsets in the block written above.
    const int32_t area0 = 4;
    // A name is a length byte and its characters, so "a" takes two bytes.
    const int32_t area0Boxes = area0 + 2;
    // Past the box count, one box and the list's own count: this is the first portal index, not
    // the count. With a box record of R bytes it is at 6 + 4 + R + 4 = 14 + R.
    const int32_t area0PortalList = area0Boxes + 4 + IntersectionOBBox::RECORD_SIZE + 4;
    // The portal index and two more four-byte fields end the area, so the next one starts at 26 +
    // R.
    const int32_t area1 = area0PortalList + 4 + 4 + 4;
    // The second area has the same layout as the first, which puts the portal count at 48 + 2R.
    const int32_t portalCount = area1 + 2 + 4 + IntersectionOBBox::RECORD_SIZE + 4 + 4 + 4 + 4;
    // Skips the portal count, the two-byte name, the box and eight more bytes to reach the area of
    // side 1, at 62 + 3R.
    const int32_t portalSide1 = portalCount + 4 + 2 + IntersectionOBBox::RECORD_SIZE + 8;
    struct Case {
        const char* what;
        int32_t offset;
        std::string patch;
    };
    // The bad indices sit right at the limits: with one portal, index 1 is the first outside; with
    // two areas, index 2 is. For a side -1 is still allowed, so -2 is the first refused below.
    const Case cases[] = {
        {"negative area count", 0, test::int32Bytes(-1)},
        {"area count the bytes cannot hold", 0, test::int32Bytes(1000000)},
        {"name longer than its buffer", area0, std::string(1, '\xC8')},
        {"negative box count", area0Boxes, test::int32Bytes(-2)},
        {"area's portal outside the portals", area0PortalList, test::int32Bytes(1)},
        {"portal count the bytes cannot hold", portalCount, test::int32Bytes(2)},
        {"side area outside the areas", portalSide1, test::int32Bytes(2)},
        {"side area below -1", portalSide1, test::int32Bytes(-2)},
    };
    // The patch points must be where the writer put the fields they replace.
    ASSERT_EQ(block.substr(area0PortalList - 4, 4), test::int32Bytes(1));
    ASSERT_EQ(block.substr(portalCount, 4), test::int32Bytes(1));
    ASSERT_EQ(block.substr(portalSide1, 4), test::int32Bytes(1));
    for (const Case& c : cases) {
        std::string bytes = block;
        // Each patch is as long as the field it replaces, so the bytes after it stay where they
        // were.
        bytes.replace(static_cast<size_t>(c.offset), c.patch.size(), c.patch);
        MemoryStream in = test::memoryStreamOf(bytes);
        ScenePVS target;
        // The target already holds four areas while the block describes two. A count of 4 after
        // the refusal shows that nothing was replaced.
        test::buildCorridor(target);
        EXPECT_LT(target.readAreasAndPortals(in), 0) << c.what;
        EXPECT_EQ(target.areas().size(), 4u) << c.what;
    }

    // A saved registry whose named object holds an index past its slots.
    ScenePVS named;
    test::buildCorridor(named);
    named.areas()[0].excludedObjects.emplace_back();
    // No object is registered here, so index 3 has no slot to point at. Writing accepts it; the
    // check is made on reading.
    named.areas()[0].excludedObjects.back().index = 3;
    MemoryStream saved;
    ASSERT_GT(named.write(saved), 0);
    MemoryStream savedIn = test::memoryStreamOf(test::contentsOf(saved));
    ScenePVS back;
    EXPECT_LT(back.read(savedIn), 0);
    EXPECT_TRUE(back.areas().empty());
}

// The record is a four-byte index followed by a name buffer of fixed size.
TEST(PVSNamedObject, LayoutAndUnterminatedNames)
{
    PVSNamedObject named;
    named.index = 9;
    named.setName("door");
    MemoryStream out;
    ASSERT_EQ(named.write(out), PVSNamedObject::RECORD_SIZE);
    std::string bytes = test::contentsOf(out);
    EXPECT_EQ(bytes.substr(0, 4), test::int32Bytes(9));
    // The explicit length keeps the terminator in the expected string; without it the string would
    // end at "door".
    EXPECT_EQ(bytes.substr(4, 5), std::string("door\0", 5));
    // Fills the whole buffer and leaves no terminator. The reader has to stop by itself, keeping
    // one character less than the buffer size.
    bytes.replace(4, PVSNamedObject::NAME_SIZE, std::string(PVSNamedObject::NAME_SIZE, 'x'));
    MemoryStream in = test::memoryStreamOf(bytes);
    PVSNamedObject back;
    ASSERT_EQ(back.read(in), PVSNamedObject::RECORD_SIZE);
    EXPECT_EQ(back.nameView(), std::string(PVSNamedObject::NAME_SIZE - 1, 'x'));
}

} // namespace
} // namespace kv
