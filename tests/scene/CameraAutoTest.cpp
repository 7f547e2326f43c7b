// The automatic camera by behaviour: which volumes a mask admits and which
// area and cameras follow from where the character stands; which camera is
// chosen and how a name's suffix and "=" parameter shape it; the flyer's
// distance band, also from the character's own spot; the line camera's
// segment; the signals and the empty-mask error, each once; the saved
// record; and the camera core handing kind CK_AUTO to it.
#include "core/log/Logger.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "scene/CameraAuto.h"
#include "scene/CameraAutoHost.h"
#include "scene/CameraAutoLine.h"
#include "scene/CameraCore.h"
#include "scene/CameraHost.h"
#include "scene/CameraKinds.h"
#include "scene/pose/KvPoseCamera.h"
#include "scene/pose/KvPoseVolume.h"
#include "scene/waypoint/WaypointDataInstance.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

using test::near;

// Moves a character through volumes and cameras held by a fake host and reads back what CameraAuto
// makes of them. An update goes from the host's mask and the character's position to an area name,
// from that to a list of cameras, then to one choice and a pose. The camera settings are shared by
// the whole process, so the fixture puts the defaults back before and after each test. The last
// test places the same host behind a CameraCore.
constexpr int32_t MODE_3D = 10;

// Keeps the world in public fields that a test may change between updates. hasSet and hasCharacter
// switch off the waypoints and the character without removing them, and signals keeps what was
// posted, in order.
struct FakeAutoHost final : CameraAutoHost {
    std::string cameraMask() const override { return mask; }
    const WaypointDataInstance* cameraWaypoints() override { return hasSet ? &set : nullptr; }
    bool mainCharacter(CameraAutoCharacter& out) override
    {
        if (!hasCharacter)
            return false;
        out = character;
        return true;
    }
    // Nothing is ever under the pointer, so only the leaving hint can be expected.
    bool pickUnderPointer(Vector3&) override { return false; }
    // The full length is always free, so no obstacle shortens the flyer's distance in these tests.
    float freeDistance(const Vector3&, const Vector3&, float length) override { return length; }
    void postSignal(const char* eventName, const char* function) override
    {
        signals.emplace_back(eventName, function);
    }

    int32_t signalCount(const std::string& function) const
    {
        int32_t n = 0;
        for (const auto& [event, name] : signals)
            n += name == function ? 1 : 0;
        return n;
    }
    // A square area of half side `half` round (x, 0, z); the fan's centre
    // lies off the middle, where characters stand (its edges count outside).
    void addVolume(const char* name, float x, float z, float half = 5.0f)
    {
        auto volume = std::make_unique<KvPose_Volume>();
        volume->setName(name);
        volume->pose.origin = Vector3{x + 0.3f, 0.0f, z + 0.2f};
        // The corners are world positions round (x, 0, z), not offsets from the shifted origin
        // above.
        volume->points.points = {Vector3{x - half, 0.0f, z - half}, Vector3{x + half, 0.0f, z - half},
                                 Vector3{x + half, 0.0f, z + half}, Vector3{x - half, 0.0f, z + half}};
        ASSERT_TRUE(set.insert(std::move(volume)));
    }
    // Returns a reference to a camera the set now owns, so a test can still change its rotation,
    // second pose or ranges. The reference is taken before the move, which hands over the pointer
    // and leaves the object where it is.
    KvPose_Camera& addCamera(const char* name, const Vector3& origin)
    {
        auto camera = std::make_unique<KvPose_Camera>();
        KvPose_Camera& kept = *camera;
        camera->setName(name);
        camera->pose.origin = origin;
        EXPECT_TRUE(set.insert(std::move(camera)));
        return kept;
    }
    // Builds the rotation from the facing: first row ahead, second row up, third row their cross
    // product. Facing +x gives a third row of +z. The facing must be a horizontal unit vector for
    // the rows to stay at right angles and of unit length.
    void standAt(const Vector3& position, const Vector3& facing = Vector3{1.0f, 0.0f, 0.0f})
    {
        character.pose.origin = position;
        character.pose.rotation.row[0] = facing;
        character.pose.rotation.row[1] = Vector3{0.0f, 1.0f, 0.0f};
        character.pose.rotation.row[2] = cross(facing, Vector3{0.0f, 1.0f, 0.0f});
    }

    std::string mask = "auto";
    WaypointDataInstance set;
    bool hasSet = true;
    bool hasCharacter = true;
    CameraAutoCharacter character{PoseMatrix{}, 1.7f};
    std::vector<std::pair<std::string, std::string>> signals;
};

// The logger is shared and keeps earlier lines, so the count starts at `from`, the record count
// taken before the calls under test.
int32_t loggedCount(const std::string& text, int32_t from)
{
    int32_t n = 0;
    for (int32_t i = from; i < logger().recordCount(); ++i)
        n += logger().record(i).text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

std::vector<std::string> namesOf(const std::vector<const KvPose*>& poses)
{
    std::vector<std::string> names;
    for (const KvPose* pose : poses)
        names.push_back(pose->name());
    return names;
}

// Leaves y out, because the flyer is placed above the character and its distance band is measured
// on the ground plane.
float horizontal(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

bool finite(const PoseMatrix& pose)
{
    bool all = std::isfinite(pose.origin.x) && std::isfinite(pose.origin.y) && std::isfinite(pose.origin.z);
    for (const Vector3& axis : pose.rotation.row)
        all = all && std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z);
    return all;
}

class CameraAutoTest : public ::testing::Test {
protected:
    void SetUp() override { setAutoCameraSettings(CameraAutoSettings{}); }
    void TearDown() override { setAutoCameraSettings(CameraAutoSettings{}); }

    // Advances the world clock a frame and updates.
    bool step(CameraAuto& camera, PoseMatrix& pose)
    {
        time.world.time += 0.04;
        time.world.delta = 0.04;
        return camera.update(pose, time);
    }

    FakeAutoHost host;
    CurrentTime time;
};

TEST_F(CameraAutoTest, MaskAndStandingPlaceGiveTheAreaAndItsCameras)
{
    // The "#2" is dropped from the area name, which becomes "2d>hall". Cameras are then taken by
    // that beginning, so both "2d>hall.fixed" and "2d>hall2" belong to it.
    host.addVolume("2d:hall#2", 0.0f, 0.0f);
    host.addVolume("2d+street:road", 20.0f, 0.0f);
    host.addVolume("2d+a:alley", 40.0f, 0.0f);
    host.addVolume("2d+b:bay", 60.0f, 0.0f);
    host.addCamera("2d>hall.fixed", Vector3{3.0f, 0.0f, 3.0f});
    host.addCamera("2d>hall2", Vector3{-3.0f, 0.0f, -3.0f});
    host.addCamera("2d>street:road", Vector3{22.0f, 0.0f, 2.0f});
    host.addCamera("2d>a:alley", Vector3{42.0f, 0.0f, 2.0f});
    host.addCamera("2d>b:bay", Vector3{62.0f, 0.0f, 2.0f});
    host.addCamera("elsewhere", Vector3{1.0f, 0.0f, 1.0f});
    struct Case {
        const char* mask;
        float x;
        const char* area;
        std::vector<std::string> cameras;
    } cases[] = {
        {"auto", 0.0f, "2d>hall", {"2d>hall.fixed", "2d>hall2"}},
        // The area keeps what follows "2d" and one character: "2d>street:road".
        {"street;auto", 20.0f, "2d>street:road", {"2d>street:road"}},
        {"street;auto", 0.0f, "2d>hall", {"2d>hall.fixed", "2d>hall2"}},
        {"a;;b", 40.0f, "2d>a:alley", {"2d>a:alley"}},
        // Nothing after ";;" counts, "auto" included.
        {"a;;b", 60.0f, "", {}},
        {"a;;auto", 0.0f, "", {}},
        {"street", 0.0f, "", {}},
        {"auto", 100.0f, "", {}},
    };
    // "auto" admits the volume without a "+" tag, and another word admits a volume with that tag.
    // So "street;auto" finds the road at x 20 and the hall at x 0, whereas "street" alone finds
    // nothing in the hall. At x 100 no volume holds the character and the area stays empty.
    for (const Case& c : cases) {
        FakeAutoHost& h = host;
        h.mask = c.mask;
        h.standAt(Vector3{c.x, 0.0f, 0.0f});
        // A new camera for each case, since an area in use could otherwise carry over from the
        // case before.
        CameraAuto camera(&h);
        PoseMatrix pose;
        const bool placed = step(camera, pose);
        EXPECT_EQ(placed, !c.cameras.empty()) << c.mask << " at " << c.x;
        EXPECT_EQ(camera.mask(), c.area) << c.mask << " at " << c.x;
        EXPECT_EQ(namesOf(camera.cameras()), c.cameras) << c.mask << " at " << c.x;
        EXPECT_EQ(camera.inArea(), c.area[0] != '\0') << c.mask << " at " << c.x;
    }
}

TEST_F(CameraAutoTest, OverlappingAreasKeepTheOneInUseAndOutsideKeepsTheList)
{
    // The two areas span x -5 to 5 and x 1 to 11, so x 8 lies in b alone, x 3 in both, x 30 in
    // neither and x -2 in a alone.
    host.addVolume("2d:a", 0.0f, 0.0f);
    host.addVolume("2d:b", 6.0f, 0.0f);
    host.addCamera("2d>a.fixed", Vector3{0.0f, 0.0f, 4.0f});
    host.addCamera("2d>b.fixed", Vector3{6.0f, 0.0f, 4.0f});
    CameraAuto camera(&host);
    PoseMatrix pose;
    host.standAt(Vector3{8.0f, 0.0f, 0.0f});
    ASSERT_TRUE(step(camera, pose));
    EXPECT_EQ(camera.mask(), "2d>b");
    host.standAt(Vector3{3.0f, 0.0f, 0.0f});
    ASSERT_TRUE(step(camera, pose));
    EXPECT_EQ(camera.mask(), "2d>b") << "both areas hold the character: the one in use stays";
    // No area holds the character here, yet the last list remains and the camera is still placed
    // from it.
    host.standAt(Vector3{30.0f, 0.0f, 0.0f});
    ASSERT_TRUE(step(camera, pose));
    EXPECT_EQ(camera.mask(), "2d>b");
    EXPECT_FALSE(camera.inArea());
    EXPECT_EQ(namesOf(camera.cameras()), std::vector<std::string>{"2d>b.fixed"});
    host.standAt(Vector3{3.0f, 0.0f, 0.0f});
    ASSERT_TRUE(step(camera, pose));
    host.standAt(Vector3{-2.0f, 0.0f, 0.0f});
    ASSERT_TRUE(step(camera, pose));
    EXPECT_EQ(camera.mask(), "2d>a");
}

TEST_F(CameraAutoTest, ChoiceByDistanceTypeAndParameter)
{
    struct Camera {
        const char* name;
        Vector3 origin;
    };
    struct Case {
        const char* what;
        std::vector<Camera> cameras;
        bool placed;
        const char* chosen;
        int32_t type;
        // The number after "=", or a default when the name has none: 1 for a flyer, 0 for the
        // other types in the table.
        float param;
    } cases[] = {
        {"nearest wins", {{"2d>hall.far", {4, 0, 0}}, {"2d>hall.near", {2, 0, 0}}}, true, "2d>hall.near", 0, 0.0f},
        {"a tie keeps the earlier", {{"2d>hall.b", {0, 0, 2}}, {"2d>hall.a", {0, 0, -2}}}, true, "2d>hall.a", 0, 0.0f},
        {"exactly on a camera never wins", {{"2d>hall.a", {0, 0, 0}}, {"2d>hall.b", {5, 0, 0}}}, true, "2d>hall.b",
         0, 0.0f},
        {"pairs are never chosen among several", {{"2d>hall.pair", {1, 0, 0}}, {"2d>hall2.pair", {2, 0, 0}}},
         false, "", 3, 0.0f},
        {"a lone pair is used", {{"2d>hall.pair", {1, 0, 0}}}, true, "2d>hall.pair", 3, 0.0f},
        {"none gives the default flyer", {}, true, "flyer_camera", 4, 1.0f},
        {"parameter before the flyer suffix", {{"2d>hall.cam=2.flyer", {5, 0, 0}}}, true, "2d>hall.cam", 4, 2.0f},
        {"a fraction before the suffix", {{"2d>hall.cam=2.5.fixed", {5, 0, 0}}}, true, "2d>hall.cam", 1, 2.5f},
        {"a flyer without parameter", {{"2d>hall.cam.flyer", {5, 0, 0}}}, true, "2d>hall.cam.flyer", 4, 1.0f},
        {"parameter after the suffix: plain", {{"2d>hall.cam.flyer=2", {5, 0, 0}}}, true, "2d>hall.cam.flyer", 0,
         2.0f},
        {"fixed", {{"2d>hall.fixed", {5, 0, 0}}}, true, "2d>hall.fixed", 1, 0.0f},
        {"a line without an end stands as a plain camera", {{"2d>hall.line", {5, 0, 0}}}, true, "2d>hall.line", 0,
         0.0f},
    };
    // A type is read only at the end of the name, and a parameter just before it is cut off with
    // it: "2d>hall.cam=2.5.fixed" becomes "2d>hall.cam", type 1, parameter 2.5. In
    // "2d>hall.cam.flyer=2" the suffix is no longer last, so the camera is plain and keeps
    // ".flyer" in its name. Ties go by name order: hall.b is added first, but hall.a wins.
    for (const Case& c : cases) {
        FakeAutoHost local;
        local.addVolume("2d:hall", 0.0f, 0.0f, 10.0f);
        for (const Camera& added : c.cameras)
            local.addCamera(added.name, added.origin);
        local.standAt(Vector3{});
        CameraAuto camera(&local);
        PoseMatrix pose;
        const bool placed = camera.update(pose, time);
        EXPECT_EQ(placed, c.placed) << c.what;
        if (!c.placed) {
            // A negative index is how chosen() says that no camera was picked; the type and
            // parameter of such a row are not compared.
            EXPECT_LT(camera.chosen().index, 0) << c.what;
            continue;
        }
        EXPECT_EQ(camera.chosen().camera.name, c.chosen) << c.what;
        EXPECT_EQ(camera.current().name, c.chosen) << c.what;
        EXPECT_EQ(camera.chosen().type, c.type) << c.what;
        EXPECT_FLOAT_EQ(camera.chosen().param, c.param) << c.what;
        EXPECT_TRUE(finite(pose)) << c.what;
    }
}

TEST_F(CameraAutoTest, FixedCameraLooksAlongItsWaypointAndPlainCameraTurnsToTheCharacter)
{
    host.addVolume("2d:hall", 0.0f, 0.0f, 10.0f);
    KvPose_Camera& fixed = host.addCamera("2d>hall.fixed", Vector3{4.0f, 1.0f, 0.0f});
    fixed.pose.rotation = Matrix3::identity();
    host.standAt(Vector3{});
    CameraAuto camera(&host);
    PoseMatrix pose;
    ASSERT_TRUE(step(camera, pose));
    EXPECT_TRUE(near(pose.origin, Vector3{4.0f, 1.0f, 0.0f}));
    // The waypoint looks along plus its third axis and a camera along minus its own, so the
    // waypoint's +z row must come out as -z for both to look the same way.
    EXPECT_TRUE(near(pose.rotation.row[2], Vector3{0.0f, 0.0f, -1.0f}));

    FakeAutoHost plainHost;
    plainHost.addVolume("2d:hall", 0.0f, 0.0f, 10.0f);
    plainHost.addCamera("2d>hall.plain", Vector3{4.0f, 0.0f, 0.0f});
    plainHost.standAt(Vector3{});
    CameraAuto plain(&plainHost);
    plain.restart();
    ASSERT_TRUE(step(plain, pose));
    EXPECT_TRUE(near(pose.origin, Vector3{4.0f, 0.0f, 0.0f}));
    // The camera looks along minus its third axis: towards the character.
    EXPECT_TRUE(near(-pose.rotation.row[2], Vector3{-1.0f, 0.0f, 0.0f}, 1e-4f));
    EXPECT_NEAR(pose.rotation.row[0].y, 0.0f, 1e-6f) << "no roll";
}

TEST_F(CameraAutoTest, FlyerKeepsItsDistanceBandBehindAWalkingCharacter)
{
    host.addVolume("2d:hall", 0.0f, 0.0f, 50.0f);
    // The waypoint stands far off at (30, 30) and supplies the type and the parameter, while the
    // flyer's place follows the character. With parameter 2 the farthest distance is twice the
    // default of 1.5, that is 3.
    host.addCamera("2d>hall.cam=2.flyer", Vector3{30.0f, 0.0f, 30.0f});
    CameraAuto camera(&host);
    camera.restart();
    PoseMatrix pose;
    host.standAt(Vector3{});
    // A walk ahead, a turn, and a walk back past where the camera was.
    std::vector<std::pair<Vector3, Vector3>> path;
    for (int32_t i = 0; i < 40; ++i)
        path.emplace_back(Vector3{0.1f * static_cast<float>(i), 0.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f});
    for (int32_t i = 0; i < 40; ++i)
        path.emplace_back(Vector3{4.0f, 0.0f, 0.1f * static_cast<float>(i)}, Vector3{0.0f, 0.0f, 1.0f});
    for (int32_t i = 0; i < 120; ++i)
        path.emplace_back(Vector3{4.0f - 0.1f * static_cast<float>(i), 0.0f, 4.0f}, Vector3{-1.0f, 0.0f, 0.0f});
    for (const auto& [at, facing] : path) {
        host.standAt(at, facing);
        ASSERT_TRUE(step(camera, pose));
        ASSERT_EQ(camera.chosen().type, AUTO_CAMERA_FLYER);
        EXPECT_EQ(camera.current().name, "2d>hall.cam");
        // Measured on current(), where the flyer itself stands; the pose handed back is checked
        // only for being finite.
        const float dist = horizontal(camera.current().pose.origin, at);
        EXPECT_GE(dist, 1.6f - 0.05f) << at.x << "," << at.z;
        EXPECT_LE(dist, 3.0f + 0.05f) << at.x << "," << at.z;
        EXPECT_TRUE(finite(pose));
    }
}

TEST_F(CameraAutoTest, FlyerRestartsBehindTheCharacterAtItsFarthestDistance)
{
    host.addVolume("2d:hall", 0.0f, 0.0f, 50.0f);
    host.addCamera("2d>hall.cam=2.flyer", Vector3{30.0f, 0.0f, 30.0f});
    host.standAt(Vector3{1.0f, 0.0f, 2.0f}, Vector3{0.0f, 0.0f, 1.0f});
    CameraAuto camera(&host);
    camera.restart();
    PoseMatrix pose;
    ASSERT_TRUE(step(camera, pose));
    EXPECT_TRUE(camera.flags() & CameraAuto::FLAG_FLYER_RESTART);
    // Facing +z from (1, 0, 2), the spot 3 behind has z 2 - 3 = -1, and y is the 1.7 stored with
    // the character.
    EXPECT_TRUE(near(camera.current().pose.origin, Vector3{1.0f, 1.7f, -1.0f}, 1e-4f));
    EXPECT_TRUE(finite(pose));
}

// A flyer standing on the character's own spot has no direction to it: it
// backs away behind the character instead of becoming a NaN camera.
TEST_F(CameraAutoTest, FlyerOnTheCharactersSpotBacksAwayBehindIt)
{
    host.addVolume("2d:hall", 0.0f, 0.0f, 50.0f);
    host.addCamera("2d>hall.cam=2.flyer", Vector3{30.0f, 0.0f, 30.0f});
    host.standAt(Vector3{3.0f, 0.0f, 5.0f}, Vector3{1.0f, 0.0f, 0.0f});
    CameraAuto camera(&host);
    camera.restart();
    PoseMatrix pose;
    ASSERT_TRUE(step(camera, pose));
    // Placed 3 behind x 3, the flyer stands at x 0. The rest of the test depends on this, because
    // the character is moved onto exactly that spot.
    ASSERT_NEAR(camera.current().pose.origin.x, 0.0f, 1e-4f);
    // The character steps back onto the camera's spot, still facing +x.
    host.standAt(Vector3{0.0f, 0.0f, 5.0f}, Vector3{1.0f, 0.0f, 0.0f});
    ASSERT_TRUE(step(camera, pose));
    EXPECT_TRUE(finite(pose));
    EXPECT_TRUE(finite(camera.current().pose));
    // It backs off by the near end of the band, 1.6, and not by the 3 of a restart, so x becomes 0
    // - 1.6.
    EXPECT_NEAR(camera.current().pose.origin.x, -1.6f, 1e-4f);
    EXPECT_NEAR(camera.current().pose.origin.z, 5.0f, 1e-4f);
}

TEST_F(CameraAutoTest, SegmentClampFootAndRope)
{
    const AutoCameraSegment segment(Vector3{0.0f, 0.0f, 0.0f}, Vector3{10.0f, 0.0f, 0.0f});
    struct Case {
        Vector3 p;
        Vector3 clamped;
        Vector3 rope;
    } cases[] = {
        {{5, 0, 3}, {5, 0, 3}, {5, 0, 0}},    // farther than the rope: the foot
        {{5, 0, 0.6f}, {5, 0, 0.6f}, {4.2f, 0, 0}}, // nearer: on the start side
        {{-4, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{14, 0, 1}, {10, 0, 0}, {10, 0, 0}},
    };
    // In the second case the foot of the point is at x 5 and 0.6 away; a rope of 1 then reaches
    // back sqrt(1 - 0.36) = 0.8 along the segment, to x 4.2. clamp() leaves a point alone while
    // its foot lies on the segment, sideways offset included, but moves one beyond an end onto
    // that end: (14, 0, 1) becomes (10, 0, 0).
    for (const Case& c : cases) {
        EXPECT_TRUE(near(segment.ropePoint(1.0f, c.p), c.rope, 1e-5f)) << c.p.x << "," << c.p.z;
        EXPECT_TRUE(near(segment.clamp(c.p), c.clamped)) << c.p.x << "," << c.p.z;
    }
    // Following: only by as much as the foot lies beyond the rope.
    EXPECT_TRUE(near(segment.ropeFollow(1.0f, Vector3{5, 0, 4}, Vector3{2, 0, 0}), Vector3{4, 0, 0}, 1e-5f));
    // In the call before, the foot at x 5 is 3 from the old point at 2, which is 2 more than the
    // rope, so the point moves to 4. Here the foot at 2.5 is only 0.5 away and the point stays.
    EXPECT_TRUE(near(segment.ropeFollow(1.0f, Vector3{2.5f, 0, 4}, Vector3{2, 0, 0}), Vector3{2, 0, 0}, 1e-5f));
}

TEST_F(CameraAutoTest, LineCameraNeverLeavesItsSegment)
{
    struct Case {
        const char* what;
        bool secondPose;
        const char* line;
        const char* twin;
    } cases[] = {
        {"second pose", true, "2d>hall.line", nullptr},
        {"pair twin", false, "2d>hall.line", "2d>hall.pair"},
        {"twin of a named parameter", false, "2d>hall=0.line", "2d>hall=0.pair"},
    };
    for (const Case& c : cases) {
        FakeAutoHost local;
        local.addVolume("2d:hall", 0.0f, 0.0f, 50.0f);
        KvPose_Camera& line = local.addCamera(c.line, Vector3{-4.0f, 1.0f, 4.0f});
        // The line's other end comes from its own second pose or, without one, from the camera of
        // the same name with ".pair" for ".line", a "=0" before the suffix included. Either way
        // the segment runs from x -4 to 4 at y 1 and z 4.
        if (c.secondPose)
            line.pose2 = PoseMatrix{Matrix3::identity(), Vector3{4.0f, 1.0f, 4.0f}};
        if (c.twin)
            local.addCamera(c.twin, Vector3{4.0f, 1.0f, 4.0f});
        CameraAuto camera(&local);
        camera.restart();
        PoseMatrix pose;
        // Walks x from -15 to 15, well past both ends at -4 and 4, where a camera that merely
        // followed would leave the segment.
        for (int32_t i = -30; i <= 30; ++i) {
            const float x = 0.5f * static_cast<float>(i);
            // Every third step goes to z 3.5, half a unit short of the line on the ground, and the
            // others to z 0. The character thus jumps between near and far.
            local.standAt(Vector3{x, 0.0f, (i % 3 == 0) ? 3.5f : 0.0f});
            ASSERT_TRUE(step(camera, pose)) << c.what;
            ASSERT_EQ(camera.chosen().type, AUTO_CAMERA_LINE) << c.what;
            EXPECT_NEAR(pose.origin.z, 4.0f, 1e-4f) << c.what << " at " << x;
            EXPECT_NEAR(pose.origin.y, 1.0f, 1e-4f) << c.what << " at " << x;
            EXPECT_GE(pose.origin.x, -4.0f - 1e-4f) << c.what << " at " << x;
            EXPECT_LE(pose.origin.x, 4.0f + 1e-4f) << c.what << " at " << x;
            EXPECT_TRUE(finite(pose)) << c.what;
        }
    }
}

TEST_F(CameraAutoTest, ChangeSignalsOnceAndCursorHintOnce)
{
    host.addVolume("2d:tower", 0.0f, 0.0f);
    host.addVolume("2d:quay", 20.0f, 0.0f);
    host.addCamera("2d>tower.fixed", Vector3{0.0f, 2.0f, 4.0f});
    host.addCamera("2d>quay.fixed", Vector3{20.0f, 2.0f, 4.0f});
    CameraAuto camera(&host);
    camera.restart();
    PoseMatrix pose;
    host.standAt(Vector3{});
    // The area changes in the first of the three updates only, so a signal repeated on later ones
    // would show in the count.
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(step(camera, pose));
    EXPECT_EQ(host.signalCount("signal_area_camera_changed"), 1);
    host.standAt(Vector3{20.0f, 0.0f, 0.0f});
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(step(camera, pose));
    EXPECT_EQ(host.signalCount("signal_area_camera_changed"), 2);
    EXPECT_EQ(camera.current().name, "2d>quay.fixed");
    // Nothing can be picked: one hint that the pointer left, on the update
    // after the first area pass.
    EXPECT_EQ(host.signalCount("signal_cursor_hint_leave"), 1);
    EXPECT_EQ(host.signalCount("signal_cursor_hint_enter"), 0);
    for (const auto& [event, function] : host.signals)
        EXPECT_EQ(event, function == "signal_area_camera_changed" ? "CameraAuto camera changed"
                                                                   : "CameraAuto cursor hint signal");
}

TEST_F(CameraAutoTest, EmptyMaskAndMissingWaypointsAreReportedOnce)
{
    host.addVolume("2d:hall", 0.0f, 0.0f);
    host.addCamera("2d>hall.fixed", Vector3{0.0f, 2.0f, 4.0f});
    host.standAt(Vector3{});
    host.mask = "";
    CameraAuto camera(&host);
    // A place where no camera stands, so a pose written by a failed update would show.
    PoseMatrix pose = PoseMatrix::translation(Vector3{7.0f, 8.0f, 9.0f});
    const int32_t from = logger().recordCount();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(step(camera, pose));
    EXPECT_EQ(loggedCount("AutoCamera mask MUST be defined. NOW MASK IS EMPTY.", from), 1);
    EXPECT_TRUE(near(pose.origin, Vector3{7.0f, 8.0f, 9.0f})) << "no pose: the camera is left as it was";

    // The error does not stick: the same camera works again as soon as the mask is there.
    host.mask = "auto";
    EXPECT_TRUE(step(camera, pose));
    // The waypoints go away while a camera is in use, and the update fails at once instead of
    // carrying on with that camera.
    host.hasSet = false;
    const int32_t later = logger().recordCount();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(step(camera, pose));
    EXPECT_EQ(loggedCount("CameraAuto: Waypoint not loaded. Fail to build current camera's list", later), 1);

    host.hasSet = true;
    host.hasCharacter = false;
    EXPECT_FALSE(step(camera, pose)) << "no main character";
}

TEST_F(CameraAutoTest, RecordRoundTripAndTheFirstUpdateAfterALoadCountsAsAChange)
{
    host.addVolume("2d:hall", 0.0f, 0.0f, 20.0f);
    KvPose_Camera& line = host.addCamera("2d>hall.line", Vector3{-4.0f, 1.0f, 4.0f});
    line.pose2 = PoseMatrix{Matrix3::identity(), Vector3{4.0f, 1.0f, 4.0f}};
    line.minRange = 2.0f;
    line.maxRange = 30.0f;
    CameraAuto camera(&host);
    camera.restart();
    PoseMatrix pose;
    host.standAt(Vector3{1.0f, 0.0f, 0.0f});
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_TRUE(step(camera, pose));
    // Pins the count before loading, so a second signal can only come from the loaded camera.
    ASSERT_EQ(host.signalCount("signal_area_camera_changed"), 1);

    MemoryStream stream;
    const CameraAutoRecord saved = camera.record();
    const int32_t written = saved.write(stream);
    ASSERT_GT(written, 0);
    stream.setPosition(0);
    CameraAutoRecord read;
    // read() must consume exactly what write() produced, or whatever follows the record in a
    // stream would be read from the wrong place.
    ASSERT_EQ(read.read(stream), written);

    CameraAuto loaded(&host);
    loaded.restore(read);
    // Reading leaves the smoothers' stage times unset: compare with what
    // was read, not with what was written.
    MemoryStream readBack;
    ASSERT_EQ(read.write(readBack), written);
    MemoryStream again;
    // The loaded camera must give back the bytes that restore() was given, before an update has
    // changed its state.
    ASSERT_EQ(loaded.record().write(again), written);
    EXPECT_EQ(0, std::memcmp(again.data(), readBack.data(), static_cast<size_t>(written)));
    EXPECT_EQ(loaded.mask(), "2d>hall");
    EXPECT_FLOAT_EQ(loaded.currentEnd().maxRange, 30.0f);

    // The loaded camera announces its area although the saved one had already done so, taking the
    // count from 1 to 2; the next update adds nothing.
    ASSERT_TRUE(step(loaded, pose));
    EXPECT_EQ(host.signalCount("signal_area_camera_changed"), 2);
    EXPECT_NEAR(pose.origin.z, 4.0f, 1e-4f);
    ASSERT_TRUE(step(loaded, pose));
    EXPECT_EQ(host.signalCount("signal_area_camera_changed"), 2);
}

TEST_F(CameraAutoTest, SettingsAreReadFromTheCameraSection)
{
    IniConfig settings;
    // flyerMaxDistance has no line here, so it must keep its default of 1.5 below.
    const std::string text = "[camera]\nflyer_offset=2.5\nrope_length=3\nsmooth_count=2\nflyer_physics_test=false\n";
    MemoryStream stream;
    ASSERT_EQ(stream.write(text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
    stream.setPosition(0);
    ASSERT_GE(settings.parse(stream, false), 0);
    readAutoCameraSettings(settings);
    EXPECT_FLOAT_EQ(autoCameraSettings().flyerOffset, 2.5f);
    EXPECT_FLOAT_EQ(autoCameraSettings().ropeLength, 3.0f);
    EXPECT_EQ(autoCameraSettings().smoothCount, 2);
    EXPECT_FALSE(autoCameraSettings().flyerPhysicsTest);
    EXPECT_FLOAT_EQ(autoCameraSettings().flyerMaxDistance, 1.5f);
    // Built only after the settings were read: the smoother has its two stages straight from
    // construction, with no update in between.
    CameraAuto camera(&host);
    EXPECT_EQ(camera.record().targetSmoother.stages.size(), 2u);
}

// The camera core in kind CK_AUTO: the automatic camera places it; without
// a choice the pointer control does.
struct AutoCameraCoreHost final : CameraHost {
    int32_t worldCameraMode() const override { return MODE_3D; }
    const VideoSettings& videoSettings() const override { return video; }
    const IniConfig& gameSettings() const override { return settings; }
    // Notes each kind the core asks for, which shows whether it went to the host for a pose or
    // used the automatic camera.
    bool cameraSourcePose(int32_t kind, PoseMatrix& pose, const CurrentTime&) override
    {
        asked.push_back(kind);
        pose = pointerPose;
        return true;
    }
    void resetCharacterRig(const PoseMatrix&, const CurrentTime&) override {}
    void pointerPosition(float& x, float& y) const override { x = y = 0.0f; }
    int32_t testActionAtCursor() override { return -1; }
    bool actionItemPoint(uint32_t, int32_t, Vector3&) const override { return false; }
    void raiseWorldEvent(int32_t) override {}
    void logScriptPosition() override {}
    CameraAutoHost* autoCameraHost() override { return autoHost; }

    VideoSettings video;
    IniConfig settings;
    PoseMatrix pointerPose = PoseMatrix::translation(Vector3{0.0f, 50.0f, 0.0f});
    std::vector<int32_t> asked;
    CameraAutoHost* autoHost = nullptr;
};

TEST_F(CameraAutoTest, CameraCoreTakesTheAutomaticPlacementInKindAuto)
{
    host.addVolume("2d:hall", 0.0f, 0.0f);
    KvPose_Camera& fixed = host.addCamera("2d>hall.fixed", Vector3{2.0f, 3.0f, 4.0f});
    fixed.pose.rotation = Matrix3::identity();
    host.standAt(Vector3{});
    AutoCameraCoreHost core;
    core.autoHost = &host;
    CameraCore camera(&core, "default", time);
    ASSERT_EQ(camera.resolvedKind(), CK_AUTO);
    camera.update(time);
    EXPECT_TRUE(near(camera.pose().origin, Vector3{2.0f, 3.0f, 4.0f}));
    EXPECT_TRUE(core.asked.empty());

    // Without a character CameraAuto gives no pose, and the core then asks the host for
    // CK_POINTER, once.
    host.hasCharacter = false;
    camera.update(time);
    EXPECT_TRUE(near(camera.pose().origin, Vector3{0.0f, 50.0f, 0.0f}));
    EXPECT_EQ(core.asked, std::vector<int32_t>{CK_POINTER});
}

} // namespace
} // namespace kv
