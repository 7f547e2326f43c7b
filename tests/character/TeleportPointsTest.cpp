// Teleport points: which offers are kept, how a refresh ages, faces and
// sorts them, which point a follower may take, and the saved record.
#include "character/NavigationSettings.h"
#include "character/TeleportPoints.h"
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/volume/IntersectionOBBox.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kv {
namespace {

// Ground everywhere: every offer stays where it is.
bool openGround(Vector3&)
{
    return true;
}

// The settings a test changes come back afterwards.
class TeleportPointsTest : public ::testing::Test {
protected:
    // The settings are shared by all the tests in the program, so a range left changed here would
    // alter the results of later ones.
    void TearDown() override { navigationSettings() = NavigationSettings {}; }
};

TEST_F(TeleportPointsTest, OffersCloserThanOneToAHeldPointAddNothing)
{
    struct Case {
        float apart;
        size_t kept;
        const char* what;
    } const cases[] = {
        {0.9f, 1, "0.9 apart: the second lies within 1.0"},
        {1.0f, 1, "exactly 1.0 apart still counts as within"},
        {1.1f, 2, "1.1 apart: both kept"},
    };
    for (const Case& c : cases) {
        TeleportPoints list;
        EXPECT_TRUE(list.insert({0.0f, 0.0f, 0.0f}, openGround, 3.0));
        // The second offer comes with a later time. Where it is refused, the held point must keep
        // its time of 3.0: a near offer does not make an old point young again.
        EXPECT_EQ(list.insert({c.apart, 0.0f, 0.0f}, openGround, 4.0), c.kept == 2) << c.what;
        ASSERT_EQ(list.points.size(), c.kept) << c.what;
        EXPECT_EQ(list.points[0].time, 3.0);
        EXPECT_EQ(list.points[0].usable, 1) << "a new point is usable until a refresh says otherwise";
    }
}

TEST_F(TeleportPointsTest, AnOfferOffOpenGroundIsNotAdded)
{
    TeleportPoints list;
    // The ground moves a position onto its cell's centre.
    const auto snapping = [](Vector3& p) {
        // Negative x stands for a place without ground, where the finder refuses the offer.
        if (p.x < 0.0f)
            return false;
        p = {std::floor(p.x) + 0.5f, 2.0f, std::floor(p.z) + 0.5f};
        return true;
    };
    EXPECT_FALSE(list.insert({-3.0f, 0.0f, 0.0f}, snapping, 1.0));
    // A finder that was given no function adds nothing either.
    EXPECT_FALSE(list.insert({0.0f, 0.0f, 0.0f}, TeleportPoints::GroundFinder {}, 1.0));
    // The point is stored where the finder put it, not where it was offered: 4.2 becomes 4.5, 7.9
    // becomes 7.5 and the height becomes 2.
    ASSERT_TRUE(list.insert({4.2f, 0.0f, 7.9f}, snapping, 1.0));
    EXPECT_FLOAT_EQ(list.points[0].position.x, 4.5f);
    EXPECT_FLOAT_EQ(list.points[0].position.y, 2.0f);
    EXPECT_FLOAT_EQ(list.points[0].position.z, 7.5f);
    EXPECT_TRUE(list.points[0].rotation == Matrix3::identity());
}

// A list of one point at `distance` along x from the main character at the
// origin, added at `added`, its flag `usable` and its rotation marked; then
// one refresh at `now` without offering a new point.
struct RefreshCase {
    float distance;
    double added;
    double now;
    uint8_t usable;
    bool kept;
    uint8_t usableAfter;
    bool turned;
    const char* what;
};

TEST_F(TeleportPointsTest, ARefreshAgesMeasuresAndFlagsEachPoint)
{
    // Distance decides first. At 26 a point goes at any age; at 20 it stays while young (25 s) and
    // goes when old (31 s), with flag and rotation left alone; from 15 inwards it stays even at
    // 500 s and is turned and flagged anew. Usable then means from 2 to 10 away, both ends
    // included. The old flags are chosen to be the opposite of the new ones where a change is
    // expected.
    const RefreshCase cases[] = {
        {20.0f, 0.0, 25.0, 1, true, 1, false, "20 away and 25 s old: kept with its old flag"},
        {20.0f, 0.0, 25.0, 0, true, 0, false, "20 away: an unusable flag stays too"},
        {20.0f, 0.0, 31.0, 1, false, 0, false, "20 away and 31 s old: gone"},
        {20.0f, 31.0, 0.0, 1, false, 0, false, "age counts either way of the clock"},
        {26.0f, 100.0, 100.0, 1, false, 0, false, "26 away: gone whatever its age"},
        {1.5f, 0.0, 500.0, 1, true, 0, true, "1.5 away: kept, too close to use"},
        {2.0f, 0.0, 0.0, 0, true, 1, true, "2.0 away: usable"},
        {10.0f, 0.0, 0.0, 0, true, 1, true, "10.0 away: usable"},
        {10.5f, 0.0, 0.0, 1, true, 0, true, "10.5 away: kept, too far to use"},
        {15.0f, 0.0, 0.0, 1, true, 0, true, "15 away: still turned and flagged, beyond use"},
    };
    for (const RefreshCase& c : cases) {
        TeleportPoints list;
        TeleportPoint point;
        point.position = {c.distance, 0.0f, 0.0f};
        point.time = c.added;
        point.usable = c.usable;
        // Marks the rotation with a first row along z. Facing the origin from a point on the x
        // axis gives -x instead, so the two outcomes cannot be confused.
        point.rotation.row[0] = {0.0f, 0.0f, 1.0f};
        list.points.push_back(point);
        // No ground: the main character's own position is not added.
        ASSERT_TRUE(list.update(Vector3 {0.0f, 0.0f, 0.0f}, TeleportPoints::GroundFinder {}, c.now)) << c.what;
        ASSERT_EQ(list.points.size(), c.kept ? 1u : 0u) << c.what;
        // A dropped point leaves the list empty, and the checks below read its first element.
        if (!c.kept)
            continue;
        EXPECT_FLOAT_EQ(list.points[0].distance, c.distance) << c.what;
        EXPECT_EQ(list.points[0].usable, c.usableAfter) << c.what;
        const Vector3 row0 = list.points[0].rotation.row[0];
        if (c.turned) {
            EXPECT_FLOAT_EQ(row0.x, -1.0f) << c.what << ": row 0 points at the main character";
            EXPECT_FLOAT_EQ(list.points[0].rotation.row[1].y, 1.0f) << c.what;
            EXPECT_FLOAT_EQ(list.points[0].rotation.row[2].z, -1.0f) << c.what << ": (-1,0,0) x (0,1,0)";
        } else {
            EXPECT_FLOAT_EQ(row0.z, 1.0f) << c.what << ": its rotation stays";
        }
    }
}

TEST_F(TeleportPointsTest, APointStraightAboveOrBelowFacesPlusX)
{
    // Facing straight up or down leaves no sideways axis to build a rotation with, and a point on
    // the character has no direction at all, so these fall back to plus x. For (0.5, -5, 0) the
    // direction is about 0.995 upwards, which still counts as steep; for (0, 3, 4), 5 away, it is
    // (0, -0.6, -0.8), which does not.
    struct Case {
        Vector3 point;
        Vector3 row0;
        const char* what;
    } const cases[] = {
        {{0.0f, 5.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, "straight above"},
        {{0.5f, -5.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, "steeply below"},
        {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, "on the main character itself"},
        {{0.0f, 3.0f, 4.0f}, {0.0f, -0.6f, -0.8f}, "0.6 up is not steep: it faces the main character"},
    };
    for (const Case& c : cases) {
        TeleportPoints list;
        TeleportPoint point;
        point.position = c.point;
        list.points.push_back(point);
        ASSERT_TRUE(list.update(Vector3 {0.0f, 0.0f, 0.0f}, TeleportPoints::GroundFinder {}, 0.0));
        const Vector3 row0 = list.points[0].rotation.row[0];
        EXPECT_NEAR(row0.x, c.row0.x, 1e-5f) << c.what;
        EXPECT_NEAR(row0.y, c.row0.y, 1e-5f) << c.what;
        EXPECT_NEAR(row0.z, c.row0.z, 1e-5f) << c.what;
    }
}

TEST_F(TeleportPointsTest, ARefreshAddsTheMainCharactersPlaceAndSortsNearestFirst)
{
    TeleportPoints list;
    // Out of order on purpose, with the two far points placed among the near ones, so dropping and
    // sorting are both put to work. The nearest is 3 away, which leaves the character's own place
    // free to be added.
    for (const float x : {30.0f, 8.0f, 40.0f, 3.0f, 5.0f}) {
        TeleportPoint point;
        point.position = {x, 0.0f, 0.0f};
        list.points.push_back(point);
    }
    ASSERT_TRUE(list.update(Vector3 {0.0f, 0.0f, 0.0f}, openGround, 7.0));
    std::vector<float> distances;
    for (const TeleportPoint& point : list.points)
        distances.push_back(point.distance);
    EXPECT_EQ(distances, (std::vector<float> {0.0f, 3.0f, 5.0f, 8.0f}))
        << "the two beyond 25 went and the main character's own place came";
    EXPECT_EQ(list.points[0].time, 7.0);
    EXPECT_EQ(list.points[0].usable, 0) << "standing on it, it is too close to use";
}

TEST_F(TeleportPointsTest, WithoutAVisiblePushedMainCharacterNothingChanges)
{
    TeleportPoints list;
    TeleportPoint point;
    // At 100 away a refresh would drop this point, so finding it still there, its distance
    // unmeasured, shows that none took place.
    point.position = {100.0f, 0.0f, 0.0f};
    list.points.push_back(point);
    EXPECT_FALSE(list.update(std::nullopt, openGround, 0.0));
    ASSERT_EQ(list.points.size(), 1u);
    EXPECT_EQ(list.points[0].distance, 0.0f);
}

TEST_F(TeleportPointsTest, TheFreePointIsTheFirstUsableOneNotSeen)
{
    TeleportPoints list;
    // The first point is unusable, the second will be reported as seen and the third is free, so
    // the search has to pass over one of each kind.
    for (const auto& [x, usable] : {std::pair {1.0f, uint8_t {0}}, {2.0f, uint8_t {1}}, {3.0f, uint8_t {1}}}) {
        TeleportPoint point;
        point.position = {x, 4.0f, 0.0f};
        point.usable = usable;
        // Turns the first row to the world's z, so the box below is tested with turned axes.
        point.rotation = makeRotationFromDirection({0.0f, 0.0f, 1.0f});
        list.points.push_back(point);
    }
    std::vector<IntersectionOBBox> asked;
    // Keeps each box it is asked about and reports only the first as seen.
    const auto seeFirstAsked = [&asked](const IntersectionOBBox& place) {
        asked.push_back(place);
        return asked.size() == 1 ? TeleportPoints::Sight::SEEN : TeleportPoints::Sight::UNSEEN;
    };
    PoseMatrix pose;
    ASSERT_TRUE(list.findFreePoint(pose, seeFirstAsked));
    EXPECT_FLOAT_EQ(pose.origin.x, 3.0f) << "the unusable one is never asked about, the seen one skipped";
    EXPECT_FLOAT_EQ(pose.origin.y, 4.0f) << "the pose comes without the standing raise";
    EXPECT_FLOAT_EQ(pose.rotation.row[0].z, 1.0f);
    ASSERT_EQ(asked.size(), 2u);
    const IntersectionOBBox& box = asked[0];
    EXPECT_FLOAT_EQ(box.pose().origin.x, 2.0f);
    EXPECT_FLOAT_EQ(box.pose().origin.y, 5.0f) << "a standing character's box is raised by 1.0";
    // Fits half sizes of 0.7, 1.0 and 0.7: 0.49 + 1 + 0.49 = 1.98. The probes below agree: from
    // the centre at height 5, 0.9 up with 0.6 along z is inside, while 1.1 up or 0.8 along x is
    // outside.
    EXPECT_NEAR(box.radius(), std::sqrt(1.98f), 1e-5f);
    EXPECT_TRUE(box.contains({2.0f, 5.9f, 0.6f}));
    EXPECT_FALSE(box.contains({2.0f, 6.1f, 0.0f}));
    EXPECT_FALSE(box.contains({2.8f, 5.0f, 0.0f}));

    const auto seeAll = [](const IntersectionOBBox&) { return TeleportPoints::Sight::SEEN; };
    // With every usable point seen there is none to give, and the search answers false.
    EXPECT_FALSE(list.findFreePoint(pose, seeAll));
}

TEST_F(TeleportPointsTest, WithoutASceneThePointIsTakenWithAMessage)
{
    ScopedLogger log;
    TeleportPoints list;
    TeleportPoint point;
    point.usable = 1;
    list.points.push_back(point);
    PoseMatrix pose;
    // A missing scene means nothing can see the place, so the point is taken as if unseen, and the
    // log tells why.
    EXPECT_TRUE(list.findFreePoint(pose, [](const IntersectionOBBox&) { return TeleportPoints::Sight::NO_SCENE; }));
    EXPECT_EQ(log->lastText(), "Can't intersect in scene: Create scene first");
}

TEST_F(TeleportPointsTest, TheRecordCarriesTheTwoRangesWhichReadingReplaces)
{
    MemoryStream empty;
    // The count takes 4 bytes and the ranges 8, even with no points.
    EXPECT_EQ(TeleportPoints {}.write(empty), 12) << "a count and two floats";

    // The ranges live in the shared settings, not in the list, and write takes them from there.
    navigationSettings().nearTeleportRange = 6.0f;
    navigationSettings().closestTeleportLimit = 0.5f;
    TeleportPoints saved;
    ASSERT_TRUE(saved.insert({1.0f, 2.0f, 3.0f}, openGround, 9.5));
    saved.points[0].distance = 4.0f;
    MemoryStream out;
    // The count, one point of 64 bytes and the two ranges: 76 in all.
    ASSERT_EQ(saved.write(out), 4 + 64 + 8);
    const std::string bytes = test::contentsOf(out);

    // Back to the defaults, so the 6.0 and 0.5 found after reading must come from the record.
    navigationSettings() = NavigationSettings {};
    TeleportPoints loaded;
    MemoryStream in = test::memoryStreamOf(bytes);
    ASSERT_EQ(loaded.read(in), 76);
    ASSERT_EQ(loaded.points.size(), 1u);
    EXPECT_EQ(loaded.points[0].time, 9.5);
    EXPECT_FLOAT_EQ(loaded.points[0].position.z, 3.0f);
    EXPECT_EQ(navigationSettings().nearTeleportRange, 6.0f);
    EXPECT_EQ(navigationSettings().closestTeleportLimit, 0.5f);

    // The restored ranges decide usability from then on.
    ASSERT_TRUE(loaded.update(Vector3 {1.0f, 2.0f, 10.0f}, TeleportPoints::GroundFinder {}, 10.0));
    EXPECT_EQ(loaded.points[0].usable, 0) << "7 away lies beyond the restored range of 6";
}

TEST_F(TeleportPointsTest, ADamagedRecordChangesNothing)
{
    TeleportPoints saved;
    // Two points make a record of 4 + 128 + 8 = 140 bytes; a count of 3 would need 204.
    saved.points.resize(2);
    MemoryStream out;
    ASSERT_GE(saved.write(out), 0);
    const std::string bytes = test::contentsOf(out);
    // The first three cases replace the count and keep the rest. A cut at 40 ends inside the first
    // point, which fills bytes 4 to 67. With one byte missing at the end both points are whole,
    // and still neither they nor the ranges may be taken over.
    struct Case {
        std::string bytes;
        const char* what;
    } const cases[] = {
        {test::int32Bytes(-1) + bytes.substr(4), "negative count"},
        {test::int32Bytes(3) + bytes.substr(4), "a count beyond the bytes"},
        {test::int32Bytes(0x7FFFFFFF) + bytes.substr(4), "a huge count"},
        {bytes.substr(0, bytes.size() - 1), "the last range cut short"},
        {bytes.substr(0, 40), "a point cut short"},
        {"", "nothing at all"},
    };
    for (const Case& c : cases) {
        ScopedLogger log;
        // Set again for each case, and different from the range in the record, so a value taken
        // over from it would show.
        navigationSettings().nearTeleportRange = 7.0f;
        TeleportPoints loaded;
        // One point against the record's two, so a list that was replaced or emptied shows in its
        // size.
        loaded.points.resize(1);
        MemoryStream in = test::memoryStreamOf(c.bytes);
        EXPECT_LT(loaded.read(in), 0) << c.what;
        EXPECT_EQ(loaded.points.size(), 1u) << c.what;
        EXPECT_EQ(navigationSettings().nearTeleportRange, 7.0f) << c.what;
    }
}

} // namespace
} // namespace kv
