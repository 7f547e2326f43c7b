// A camera's visibility data: locating the camera among the areas, the walk
// through open portals in view, and the saved record.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "scene/pvs/PVSData.h"
#include "scene/pvs/PVSFixtures.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kv {
namespace {

using test::FakeVisibilityObject;

// Goes through the areas by index, so the result is ascending whatever order the walk reached them
// in, and can be compared with a plain list.
std::vector<int32_t> seenAreas(const PVSData& data)
{
    std::vector<int32_t> seen;
    for (size_t i = 0; i < data.areas.size(); ++i)
        if (data.areas[i].visible)
            seen.push_back(static_cast<int32_t>(i));
    return seen;
}

// Each case gets a fresh corridor, changes it through `author`, and runs a single update, so no
// case inherits current areas from the one before.
TEST(PVSData, PortalWalk)
{
    ScopedLogger log;
    const Vector3 north{0, 0, -1};
    const Vector3 south{0, 0, 1};
    // The view stands in for the frustum: a volume around the corridor north
    // of the hall, which holds portals 0 and 1 but not 2.
    IntersectionSphere northView;
    northView.setPoseUniform(PoseMatrix::translation({0, 0, -6}), 4.5f);
    struct Case {
        const char* what;
        std::function<void(ScenePVS&)> author;
        Vector3 position;
        Vector3 forward;
        // Null means no view volume limits the walk; the test for portals behind the camera still
        // applies.
        const Intersection* frustum;
        bool outside;
        std::vector<int32_t> current;
        std::vector<int32_t> seen;
    };
    const auto none = [](ScenePVS&) {};
    // Hall, stairs, cellar and porch are areas 0 to 3. From the hall, portal 0 leads to the
    // stairs, portal 1 on to the cellar and portal 2 to the porch. Excluding portal 1 on portal 0
    // therefore loses the cellar, while the porch, reached straight from the hall, stays: {0, 1,
    // 3}.
    const Case cases[] = {
        {"no areas: outside, no walk", [](ScenePVS& pvs) { pvs.release(); }, {0, 0, 0}, north, nullptr, true, {}, {}},
        {"facing north, everything open", none, {0, 0, 0}, north, nullptr, false, {0}, {0, 1, 2, 3}},
        {"portal outside the view", none, {0, 0, 0}, north, &northView, false, {0}, {0, 1, 2}},
        {"facing south: the second portal lies behind", none, {0, 0, 0}, south, nullptr, false, {0}, {0, 1, 3}},
        {"door still", [](ScenePVS& pvs) { pvs.portals()[0].attachedObject.setName("door"); }, {0, 0, 0}, north,
         &northView, false, {0}, {0}},
        {"far side -1 is never walked", [](ScenePVS& pvs) { pvs.portals()[0].sides[1].area = -1; }, {0, 0, 0},
         north, &northView, false, {0}, {0}},
        {"reached only through an excluded portal",
         [](ScenePVS& pvs) { pvs.portals()[0].excludedPortals = {1}; }, {0, 0, 0}, north, nullptr, false, {0},
         {0, 1, 3}},
        {"excluded area", [](ScenePVS& pvs) { pvs.portals()[0].excludedAreas = {2}; }, {0, 0, 0}, north, nullptr,
         false, {0}, {0, 1, 3}},
        {"overlapping areas are both current",
         [](ScenePVS& pvs) { pvs.addArea(test::pvsArea("landing", {0, 0, 1}, {1, 1, 1}, {})); }, {0, 0, 0.5f},
         north, &northView, false, {0, 4}, {0, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        ScenePVS pvs;
        test::buildCorridor(pvs);
        // Runs before the door is registered and the data is sized, so a portal that names the
        // door already has the name, and an added fifth area gets its slot.
        c.author(pvs);
        FakeVisibilityObject door("door", {{0, 0, -2}}, 4);
        // Registration must succeed in the case without areas as well.
        ASSERT_TRUE(pvs.registerObject(door));
        PVSData data;
        data.fitToScene(pvs);
        data.update(pvs, {c.position, c.forward, c.frustum});
        EXPECT_EQ(data.outside != 0, c.outside) << c.what;
        EXPECT_EQ(data.currentAreas, c.current) << c.what;
        // With the camera outside there is no walk, so the seen list means nothing and is not
        // compared.
        if (!c.outside) {
            EXPECT_EQ(seenAreas(data), c.seen) << c.what;
        }
    }
}

// Twelve areas each joined to every other by an opening straight ahead:
// more simple paths than any frame could walk. The walk stops after a
// bounded number of steps, having seen every area.
TEST(PVSData, AWalkThroughEveryPairOfAreasEnds)
{
    ScenePVS pvs;
    // Twelve rooms give 66 portals. From room 0 there are over a hundred million paths that never
    // repeat a room, so a walk limited only by not going back would take far too long.
    constexpr int32_t AREAS = 12;
    for (int32_t i = 0; i < AREAS; ++i)
        pvs.addArea(test::pvsArea("room" + std::to_string(i), {0, 0, -4.0f * static_cast<float>(i)}, {2, 2, 2}, {}));
    for (int32_t a = 0; a < AREAS; ++a)
        for (int32_t b = a + 1; b < AREAS; ++b) {
            // Taken before the portal is added, so it is the index the new portal will have. Both
            // rooms list it, which lets the walk cross it either way.
            const auto index = static_cast<int32_t>(pvs.portals().size());
            pvs.addPortal(test::pvsPortal("p", -2.0f - 4.0f * static_cast<float>(a), a, b));
            pvs.areas()[static_cast<size_t>(a)].portals.push_back(index);
            pvs.areas()[static_cast<size_t>(b)].portals.push_back(index);
        }
    PVSData data;
    data.fitToScene(pvs);
    data.update(pvs, {{0, 0, 0}, {0, 0, -1}, nullptr});
    EXPECT_EQ(seenAreas(data).size(), static_cast<size_t>(AREAS));
}

// A chain of rooms, each seen through the one before: the walk goes only so
// many portals deep, so data of any length cannot run its recursion away.
TEST(PVSData, AWalkGoesOnlySoManyPortalsDeep)
{
    ScenePVS pvs;
    // Twenty rooms more than the limit, so it is the limit that stops the walk and not the end of
    // the chain.
    constexpr int32_t AREAS = PVS_WALK_DEPTH_LIMIT + 20;
    for (int32_t i = 0; i < AREAS; ++i)
        pvs.addArea(test::pvsArea("room" + std::to_string(i), {0, 0, -4.0f * static_cast<float>(i)}, {2, 2, 2}, {}));
    // One portal fewer than rooms. Portal `a` joins rooms `a` and `a + 1`, so the loop variable is
    // also the portal's index.
    for (int32_t a = 0; a + 1 < AREAS; ++a) {
        pvs.addPortal(test::pvsPortal("p", -2.0f - 4.0f * static_cast<float>(a), a, a + 1));
        pvs.areas()[static_cast<size_t>(a)].portals.push_back(a);
        pvs.areas()[static_cast<size_t>(a + 1)].portals.push_back(a);
    }
    PVSData data;
    data.fitToScene(pvs);
    data.update(pvs, {{0, 0, 0}, {0, 0, -1}, nullptr});
    // The camera's own room costs no portal, and each portal crossed adds one room, hence the
    // limit plus one.
    EXPECT_EQ(seenAreas(data).size(), static_cast<size_t>(PVS_WALK_DEPTH_LIMIT + 1));
}

TEST(PVSData, CameraThatLeavesEveryBoxKeepsItsAreas)
{
    ScenePVS pvs;
    test::buildCorridor(pvs);
    PVSData data;
    data.fitToScene(pvs);
    data.update(pvs, {{0, 0, -4}, {0, 0, -1}, nullptr});
    ASSERT_EQ(data.currentAreas, std::vector<int32_t>{1});
    // Moved 40 to the side, the camera is in no box. The update must fall back on the areas from
    // the previous one, so both updates have to use the same data.
    data.update(pvs, {{40, 0, -4}, {0, 0, -1}, nullptr});
    EXPECT_EQ(data.outside, 0);
    EXPECT_EQ(data.currentAreas, std::vector<int32_t>{1});
    // The portals out of the camera's own area face no plane: both neighbours.
    EXPECT_EQ(seenAreas(data), (std::vector<int32_t>{0, 1, 2}));
}

TEST(PVSData, DrawnPartsFollowTheWalk)
{
    ScopedLogger log;
    ScenePVS pvs;
    test::buildCorridor(pvs);
    // Named before the door is registered, the same order as in the portal walk.
    pvs.portals()[0].attachedObject.setName("door");
    FakeVisibilityObject door("door", {{0, 0, -2}}, 1);
    FakeVisibilityObject crate("crate", {{0, 0, -5}}, 2);
    ASSERT_TRUE(pvs.registerObject(door));
    ASSERT_TRUE(pvs.registerObject(crate));
    PVSData data;
    data.fitToScene(pvs);
    data.update(pvs, {{0, 0, 0}, {0, 0, -1}, nullptr});
    EXPECT_FALSE(pvs.partVisible(crate, 0)) << "the door is still";
    // Nothing is registered again: the next update alone must notice that the door is moving and
    // let the walk through its portal.
    door.animating = true;
    data.update(pvs, {{0, 0, 0}, {0, 0, -1}, nullptr});
    EXPECT_TRUE(pvs.partVisible(crate, 0)) << "the door opens";
    EXPECT_TRUE(pvs.partVisible(door, 0));
}

TEST(PVSData, WriteThenReadRestoresEverything)
{
    ScenePVS pvs;
    test::buildCorridor(pvs);
    PVSData data;
    data.fitToScene(pvs);
    data.update(pvs, {{0, 0, -4}, {0, 0, -1}, nullptr});
    // Filled by hand so that the record carries a list with entries, not just empty ones.
    data.portals[1].list = {0, 2};
    MemoryStream out;
    const int32_t written = data.write(out);
    // Two flag bytes; the area count and four areas of a byte plus an empty list's count; the
    // portal count and three portals alike; 8 bytes for the two entries in portal 1's list; then
    // the count of current areas and the one entry. That makes 61.
    ASSERT_EQ(written, 2 + 4 + 4 * 5 + 4 + 3 * 5 + 8 + 4 + 4);
    MemoryStream in = test::memoryStreamOf(test::contentsOf(out));
    PVSData back;
    ASSERT_EQ(back.read(in), written);
    EXPECT_EQ(back.outside, data.outside);
    EXPECT_EQ(back.valid, 1);
    EXPECT_EQ(seenAreas(back), seenAreas(data));
    ASSERT_EQ(back.portals.size(), 3u);
    EXPECT_EQ(back.portals[1].list, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(back.portals[1].visible, data.portals[1].visible);
    EXPECT_EQ(back.currentAreas, std::vector<int32_t>{1});

    // The stand-in's record of a scene without areas reads the same.
    MemoryStream empty;
    // Two flag bytes and three zero counts of four bytes each: 2 + 12 = 14.
    EXPECT_EQ(PVSData().write(empty), 14);
}

// A saved record sized unlike the scene, or naming areas the scene lacks:
// taken as stored, and the walk stays within both.
TEST(PVSData, ForeignCountsStayInBounds)
{
    ScopedLogger log;
    ScenePVS pvs;
    test::buildCorridor(pvs);
    // The corridor has four areas and three portals, so these sizes fall short of it or go past
    // it. fitToScene is left out on purpose, as it would even them out.
    const size_t sizes[] = {0, 1, 2, 9};
    for (size_t n : sizes) {
        PVSData data;
        data.areas.resize(n);
        data.portals.resize(n);
        // With the camera in no box these areas are kept, but only those that exist in both the
        // scene and the data. 7 is beyond the scene's four areas even when the data has nine, and
        // -4 is no index. Area 1 survives once the data has two slots; with fewer nothing is left
        // and the camera counts as outside.
        data.currentAreas = {7, 1, -4};
        data.outside = 0;
        data.update(pvs, {{50, 50, 50}, {0, 0, -1}, nullptr});
        EXPECT_EQ(data.areas.size(), n);
        if (n >= 2) {
            EXPECT_EQ(data.currentAreas, std::vector<int32_t>{1}) << n;
        } else {
            EXPECT_EQ(data.outside, 1) << n;
        }
    }

    struct Case {
        const char* what;
        std::string bytes;
    };
    // The lengths are given explicitly because the bytes may include zeros. Three areas need at
    // least 15 bytes, five each, and only 10 follow the count.
    const Case cases[] = {
        {"negative area count", std::string("\1\1", 2) + test::int32Bytes(-1)},
        {"area count the bytes cannot hold", std::string("\1\1", 2) + test::int32Bytes(3) + std::string(10, '\0')},
        {"negative list count", std::string("\1\1", 2) + test::int32Bytes(1) + std::string(1, '\1') +
                                    test::int32Bytes(-5)},
        {"truncated", std::string("\1", 1)},
    };
    for (const Case& c : cases) {
        MemoryStream in = test::memoryStreamOf(c.bytes);
        PVSData data;
        // A marker value: a read that fails must leave the current areas as they were.
        data.currentAreas = {3};
        EXPECT_LT(data.read(in), 0) << c.what;
        EXPECT_EQ(data.currentAreas, std::vector<int32_t>{3}) << c.what;
    }
}

} // namespace
} // namespace kv
