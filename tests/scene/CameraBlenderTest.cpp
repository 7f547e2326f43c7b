// A camera's blender playing lists of camera words: the envelopes' timeline,
// the blend of a lone item from the start pose, the picture blend's still
// frame, the hand-over to the input rigs, the saved record, and the
// depth-of-field focus with its near and far distances.
#include "core/log/Logger.h"
#include "core/math/Rotation.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "scene/CameraBlender.h"
#include "scene/CameraBlenderFocus.h"
#include "scene/CameraBlenderHost.h"
#include "scene/CameraCoreRecord.h"
#include "support/LoggedTexts.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace kv {
namespace {

// Each colour channel starts at -1, a value the expected fade never gives, so a frame whose colour
// was never set fails the colour check instead of passing by chance.
struct StillFrame {
    std::string image;
    float colour[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

// Host that answers the blender's questions from public fields and notes its calls in counters,
// maps and a list, so a test sets the scene beforehand and reads the effects afterwards. It holds
// plain values, so a copy is an independent scene with the same waypoints and frames.
class BlenderTestHost : public CameraBlenderHost {
public:
    virtual ~BlenderTestHost() = default;
    void kindPose(PoseMatrix& pose, const CurrentTime&) override { pose = kind; }
    PoseMatrix cameraPose() const override { return camera; }
    // Counts every call, even one that repeats the current mode, so a test can tell "never called"
    // from "called with false".
    void setPlayerCamera(bool on, const CurrentTime&) override
    {
        playerCamera = on;
        ++modeApplied;
    }
    void resetCharacterRig(const CurrentTime&) override {}
    // Always succeeds with `head`; the camera name "head" is expected to end up at this pose.
    bool thirdPersonPose(PoseMatrix& pose, const CurrentTime&) override
    {
        pose = head;
        return true;
    }
    void handPoseToRigs(const PoseMatrix& pose, const CurrentTime&) override { handed.push_back(pose); }
    // Leaves `pose` untouched and returns false for an unknown name, which is what makes the
    // blender log its missing camera message.
    bool findCameraWaypoint(const std::string& name, PoseMatrix& pose) override
    {
        const auto found = waypoints.find(name);
        if (found == waypoints.end())
            return false;
        pose = found->second;
        return true;
    }
    // Looks up by object only and ignores the bone, so a target resolves to the same pose whatever
    // bone the command names.
    bool entityPose(const char* object, const char*, PoseMatrix& pose) override
    {
        const auto found = entities.find(object);
        if (found == entities.end())
            return false;
        pose = found->second;
        return true;
    }
    void captureStillPicture() override { ++captures; }
    // Creating a name that already exists replaces its image but keeps its colour, because the map
    // entry is reused.
    void createStillFrame(const std::string& name, const std::string& image) override { frames[name].image = image; }
    // Uses find rather than operator[], so colouring a frame that was never created or is already
    // deleted does not bring it into being. The tests count frames and would otherwise see one too
    // many.
    void setStillFrameColour(const std::string& name, float r, float g, float b, float a) override
    {
        const auto found = frames.find(name);
        if (found == frames.end())
            return;
        const float c[4] = {r, g, b, a};
        std::copy(c, c + 4, found->second.colour);
    }
    void deleteStillFrame(const std::string& name) override { frames.erase(name); }
    // A constant in place of a random number keeps every run repeatable.
    float randomUnit() override { return 1.0f; }

    PoseMatrix kind;
    PoseMatrix camera;
    PoseMatrix head;
    bool playerCamera = false;
    int modeApplied = 0;
    std::vector<PoseMatrix> handed;
    std::map<std::string, PoseMatrix> waypoints;
    std::map<std::string, PoseMatrix> entities;
    std::map<std::string, StillFrame> frames;
    int captures = 0;
};

// A waypoint as the scene stores it for a camera looking along `look` from
// `at`: its third axis points the way the camera looks.
PoseMatrix cameraWaypoint(const Vector3& at, float yawRadians)
{
    PoseMatrix pose{PoseMatrix::fromAxisAngle(yawRadians, {0.0f, 1.0f, 0.0f}), at};
    // A camera looks along minus its third axis, while a stored waypoint's third axis points along
    // the look, hence the sign change. Negating a single row also turns the rotation into a mirror
    // image, so expected camera axes are compared with the rotation before this step.
    pose.rotation.row[2] = -pose.rotation.row[2];
    return pose;
}

CameraCommand word(const char* camera, float blend, float hold)
{
    // Starting from a zeroed command means that a test sets only the fields it is about; flags are
    // then added with |= so that tracking and timing stay on.
    CameraCommand command = zeroCameraCommand();
    command.flags = CAMERA_COMMAND_TRACKING;
    command.blendCurve = 1.0f;
    copyCommandName(command.camera, camera);
    command.blendTime = blend;
    command.hold = hold;
    command.flags |= CAMERA_COMMAND_TIMING;
    return command;
}

// Gives all three clocks the same step, so the results do not depend on which of them the blender
// reads.
CurrentTime stepOf(double delta)
{
    CurrentTime time;
    time.world.delta = delta;
    time.game.delta = delta;
    time.real.delta = delta;
    return time;
}

// Matches a part of a line, so the message is found whatever else the logger puts around it.
bool logged(Logger& log, const std::string& text)
{
    for (const std::string& line : test::loggedTexts(log))
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Shared scene with two waypoints: cama at x = 10, turned a quarter about the up axis, and camb at
// y = 4, unturned. Their origins lie on different axes, so a blended position shows how much of
// each went into it. Members are destroyed in reverse order, so the blender goes before the host
// whose address it was given.
class CameraBlenderFixture : public ::testing::Test {
protected:
    CameraBlenderFixture()
    {
        host.waypoints["cama"] = cameraWaypoint({10.0f, 0.0f, 0.0f}, std::numbers::pi_v<float> / 2.0f);
        host.waypoints["camb"] = cameraWaypoint({0.0f, 4.0f, 0.0f}, 0.0f);
    }

    // Advances the world clock by `delta` until `until` (inclusive); the
    // clock reads `now` after each step.
    void runUntil(double until, double delta = 0.25)
    {
        // The small margin lets the last step happen when repeated additions, for example of 0.1,
        // have landed a hair above the wanted time.
        while (now + delta <= until + 1e-9) {
            now += delta;
            // The update stands left of && so that it runs even after an earlier failure; the
            // other way round, one failed frame would freeze the blender for the rest of the test.
            // `ok` stays false once any update has failed.
            ok = blender.update(pose, zoom, stepOf(delta)) && ok;
        }
    }

    ScopedLogger log;
    BlenderTestHost host;
    CameraBlender blender{&host};
    PoseMatrix pose;
    float zoom = 0.0f;
    double now = 0.0;
    bool ok = true;
};

void expectNear(const Vector3& a, const Vector3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST_F(CameraBlenderFixture, TwoWordsFollowTheirEnvelopes)
{
    // "2 [5 cama] 1 [3 camb]"
    ASSERT_TRUE(blender.play({word("cama", 2.0f, 5.0f), word("camb", 1.0f, 3.0f)}, stepOf(0.0)));
    EXPECT_TRUE(host.playerCamera);
    // State expected at one moment. The weights go by position in the item list, so once cama is
    // removed `firstWeight` is that of camb.
    struct Row {
        double at;
        size_t items;
        float firstWeight;
        float secondWeight; // -1: no second item
        bool playerCamera;
    };
    // cama blends in from 0 to 2 s and holds for 5 s, up to 7 s. camb then blends in from 7 to 8 s
    // and holds for 3 s, ending at 11 s. At 7.5 s the change is half done, which gives 0.5 and
    // 0.5. The rows must be in rising time, because the clock only runs forward.
    const Row rows[] = {
        {1.0, 2, 0.5f, 0.0f, true},   // cama halfway in
        {2.0, 2, 1.0f, 0.0f, true},   // in, holding
        {6.75, 2, 1.0f, 0.0f, true},  // still held
        {7.5, 2, 0.5f, 0.5f, true},   // cama fades out as camb fades in
        {8.25, 1, 1.0f, -1.0f, true}, // cama gone: camb alone at full weight
        {10.75, 1, 1.0f, -1.0f, true},
        {11.0, 0, 0.0f, -1.0f, false}, // camb ended at 11 s
    };
    for (const Row& row : rows) {
        runUntil(row.at);
        // Asserting the size first guards the indexing below: a shorter list ends the test here
        // instead of being read past its end.
        ASSERT_EQ(blender.items().size(), row.items) << "at " << row.at;
        if (row.items > 0) {
            EXPECT_NEAR(blender.items()[0].envelope.weight, row.firstWeight, 1e-4f) << "at " << row.at;
        }
        if (row.secondWeight >= 0.0f) {
            EXPECT_NEAR(blender.items()[1].envelope.weight, row.secondWeight, 1e-4f) << "at " << row.at;
        }
        EXPECT_EQ(host.playerCamera, row.playerCamera) << "at " << row.at;
    }
    EXPECT_TRUE(ok) << ::testing::PrintToString(test::loggedTexts(log.get()));
    // The updates made with an empty list leave `pose` as it was, so the last position of camb is
    // still in it.
    expectNear(pose.origin, {0.0f, 4.0f, 0.0f}, "the camera stays where camb left it");
}

TEST_F(CameraBlenderFixture, FlagClearsAtTheFirstUpdateAfterTheEnd)
{
    ASSERT_TRUE(blender.play({word("cama", 2.0f, 5.0f), word("camb", 1.0f, 3.0f)}, stepOf(0.0)));
    // The list ends at 2 + 5 + 1 + 3 = 11 s. Steps of 0.1 s add up inexactly, so the checks stand
    // a step to either side of the end and not on it.
    runUntil(10.9, 0.1);
    EXPECT_TRUE(host.playerCamera);
    runUntil(11.1, 0.1);
    EXPECT_FALSE(host.playerCamera);
    EXPECT_TRUE(blender.empty());
}

TEST_F(CameraBlenderFixture, LoneItemHalfwaySitsHalfwayWithHalfItsZoom)
{
    // Both poses the blend could start from are the identity, so the expected values are simply a
    // share of cama's own.
    host.camera = PoseMatrix::identity();
    host.kind = PoseMatrix::identity();
    CameraCommand command = word("cama", 2.0f, 5.0f);
    command.flags |= CAMERA_COMMAND_FOV;
    command.fov = 0.5f;
    ASSERT_TRUE(blender.play({command}, stepOf(0.0)));
    // One second into a two second blend with curve 1 gives weight 0.5, so x is half of 10.
    runUntil(1.0);
    ASSERT_NEAR(blender.items()[0].envelope.weight, 0.5f, 1e-5f);
    expectNear(pose.origin, {5.0f, 0.0f, 0.0f}, "linear position");
    // The fov of 0.5 comes out as a zoom of 1.5 at full weight, as checked further down, and half
    // of that is 0.75.
    EXPECT_NEAR(zoom, 0.75f, 1e-5f);
    // cama is turned by 90 degrees, so halfway means 45. A plain average of two axes 90 degrees
    // apart would have a length of only about 0.71 and fail here.
    const Matrix3 halfway = PoseMatrix::fromAxisAngle(std::numbers::pi_v<float> / 4.0f, {0.0f, 1.0f, 0.0f});
    for (int r = 0; r < 3; ++r)
        expectNear(pose.rotation.row[r], halfway.row[r], "slerped axes");
    runUntil(2.0);
    EXPECT_NEAR(zoom, 1.5f, 1e-5f);
    expectNear(pose.origin, {10.0f, 0.0f, 0.0f}, "full weight");
}

TEST_F(CameraBlenderFixture, PictureBlendCutsAndFadesTheStillFrame)
{
    // "b2 [3 cama]"
    CameraCommand command = word("cama", 2.0f, 3.0f);
    command.pictureBlend = 1;
    ASSERT_TRUE(blender.play({command}, stepOf(0.0)));
    runUntil(0.25);
    expectNear(pose.origin, {10.0f, 0.0f, 0.0f}, "cut at once");
    // Must come before the lookups below: operator[] on the map would add an empty frame for a
    // missing name.
    ASSERT_EQ(host.frames.count("camera_blend"), 1u);
    EXPECT_EQ(host.frames["camera_blend"].image, "procScreenShot");
    EXPECT_EQ(host.captures, 1);
    // The fade takes the blend time of 2 s and is counted from the first update, at 0.25 s. At
    // 1.25 s one second has gone, so alpha is 0.5, while the colour channels are already down to a
    // quarter.
    runUntil(1.25);
    const float* colour = host.frames["camera_blend"].colour;
    EXPECT_NEAR(colour[0], 0.25f, 1e-5f);
    EXPECT_NEAR(colour[1], 0.25f, 1e-5f);
    EXPECT_NEAR(colour[2], 0.25f, 1e-5f);
    EXPECT_NEAR(colour[3], 0.5f, 1e-5f);
    runUntil(2.5);
    EXPECT_EQ(host.frames.count("camera_blend"), 0u) << "deleted when its fade has run out";
    // The item itself lives on until its hold ends, so it is still there to be asked; only its
    // effect has been given up.
    EXPECT_FALSE(blender.items()[0].effect.named());
    EXPECT_TRUE(ok);
}

TEST_F(CameraBlenderFixture, ANewListTakesTheStillFrameOnlyWhenItKeepsItsItem)
{
    // Expected number of still frames directly after the new list is played, before any further
    // update: play itself drops or keeps the shown item.
    struct Case {
        float newBlend;
        size_t framesLeft;
        const char* what;
    } cases[] = {
        {0.0f, 0u, "a cut drops the fading item and its still frame with it"},
        {1.0f, 1u, "a blend keeps the item, which carries its still frame on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A host for each case, so that a frame left over by one case cannot be counted in the
        // next.
        BlenderTestHost local;
        local.waypoints = host.waypoints;
        CameraBlender fresh(&local);
        // "b2 [5 cama]", then a new list half a second into the fade.
        CameraCommand picture = word("cama", 2.0f, 5.0f);
        picture.pictureBlend = 1;
        ASSERT_TRUE(fresh.play({picture}, stepOf(0.0)));
        PoseMatrix out;
        float z = 0.0f;
        (void)fresh.update(out, z, stepOf(0.25));
        (void)fresh.update(out, z, stepOf(0.25));
        ASSERT_EQ(local.frames.count("camera_blend"), 1u);
        ASSERT_TRUE(fresh.play({word("camb", c.newBlend, 5.0f)}, stepOf(0.0)));
        EXPECT_EQ(local.frames.size(), c.framesLeft);
        fresh.stop(stepOf(0.0));
        EXPECT_TRUE(local.frames.empty()) << "stop takes whatever frame is left";
    }
}

TEST_F(CameraBlenderFixture, HandOverWordGivesItsPoseToTheRigsOnItsFirstShownFrame)
{
    CameraCommand command = word("cama", 1.0f, 1.0f);
    command.flags |= CAMERA_COMMAND_RIGS;
    ASSERT_TRUE(blender.play({command}, stepOf(0.0)));
    runUntil(0.75);
    // Three updates have run by now, yet the pose was handed over once only.
    ASSERT_EQ(host.handed.size(), 1u);
    // On the first update the weight is 0.25, so a blended position would be x = 2.5. The value 10
    // shows that the rigs get the word's full placement and not the picture on screen.
    expectNear(host.handed[0].origin, {10.0f, 0.0f, 0.0f}, "the word's placement");
    // The handed pose also replaces the start pose, so the rest of the blend runs from cama to
    // cama and the view stays put.
    expectNear(blender.startPose().origin, {10.0f, 0.0f, 0.0f}, "blends on from there");
}

TEST_F(CameraBlenderFixture, NamedPlacesAndAMissingWaypoint)
{
    host.camera.origin = {1.0f, 2.0f, 3.0f};
    // The kind's pose and the camera's pose are made equal, so "current" has one expected answer
    // whichever of them is used.
    host.kind = host.camera;
    host.head.origin = {7.0f, 1.0f, 0.0f};
    struct Case {
        const char* camera;
        bool placed;
        Vector3 at;
    };
    // With a blend time of 0 each word has full weight at its first update, so the output is the
    // named place itself, with nothing mixed in.
    const Case cases[] = {
        {"current", true, {1.0f, 2.0f, 3.0f}},
        {"head", true, {7.0f, 1.0f, 0.0f}},
        {"cama", true, {10.0f, 0.0f, 0.0f}},
        {"nowhere", false, {}},
    };
    for (const Case& c : cases) {
        CameraBlender fresh(&host);
        PoseMatrix out;
        float z = 0.0f;
        ASSERT_TRUE(fresh.play({word(c.camera, 0.0f, 1.0f)}, stepOf(0.0)));
        // A word whose camera cannot be found makes update return false; play had accepted it,
        // since names are resolved only when the item is shown.
        EXPECT_EQ(fresh.update(out, z, stepOf(0.1)), c.placed) << c.camera;
        if (c.placed) {
            expectNear(out.origin, c.at, c.camera);
        }
        fresh.stop(stepOf(0.0));
    }
    EXPECT_TRUE(logged(log.get(), "Can't find camera with name [nowhere]"));
}

TEST_F(CameraBlenderFixture, ATurnedWaypointIsLookedAlongAsStored)
{
    // As kvscene stores a camera waypoint: a rotation whose third axis is
    // the way the camera looks, turned about the up axis.
    for (const float turn : {0.0f, 0.5f, 1.0f, -0.5f}) {
        const float angle = turn * std::numbers::pi_v<float>;
        // Unlike the fixture's waypoints this is a true rotation with no negated row, so both
        // forms of stored pose are covered by the tests.
        const PoseMatrix stored{PoseMatrix::fromAxisAngle(angle, {0.0f, 1.0f, 0.0f}), Vector3{1.0f, 2.0f, 3.0f}};
        host.waypoints["turned"] = stored;
        CameraBlender fresh(&host);
        ASSERT_TRUE(fresh.play({word("turned", 0.0f, 1.0f)}, stepOf(0.0)));
        PoseMatrix out;
        float z = 0.0f;
        ASSERT_TRUE(fresh.update(out, z, stepOf(0.25)));
        const Matrix3& axes = out.rotation;
        expectNear(-axes.row[2], stored.rotation.row[2], "looks the way the waypoint's third axis points");
        expectNear(axes.row[1], {0.0f, 1.0f, 0.0f}, "up stays up");
        // With the third axis reversed and up kept, the first axis has to be reversed too. Leaving
        // it as stored would make this product negative and show the picture mirrored.
        EXPECT_GT(dot(cross(axes.row[0], axes.row[1]), axes.row[2]), 0.0f) << "a rotation, not a mirror";
        fresh.stop(stepOf(0.0));
    }
}

TEST_F(CameraBlenderFixture, LookingAtATargetAndOrbiting)
{
    // The target has the same x as cama but lies 5 m further along -z. cama's own direction is -x,
    // so the result can only come from the target.
    host.entities["hero"] = PoseMatrix::translation({10.0f, 0.0f, -5.0f});
    CameraCommand command = word("cama", 0.0f, 1.0f);
    command.flags |= CAMERA_COMMAND_TARGET;
    copyCommandName(command.target.object, "hero");
    ASSERT_TRUE(blender.play({command}, stepOf(0.0)));
    runUntil(0.25);
    // Looking along minus the third axis: towards the target.
    expectNear(pose.rotation.row[2], {0.0f, 0.0f, 1.0f}, "looks at hero");

    CameraCommand orbit = word("cama", 0.0f, 1.0f);
    orbit.flags |= CAMERA_COMMAND_CENTRE | CAMERA_COMMAND_ROTATION;
    // With no object named in the centre, the offset is a distance along the view, here 2 m ahead
    // of the camera.
    orbit.centre.offset = 2.0f;
    orbit.rotation[0] = std::numbers::pi_v<float>;
    // Blend time 0 makes this a cut, so the first word is dropped and cannot pull the position
    // towards itself.
    ASSERT_TRUE(blender.play({orbit}, stepOf(0.0)));
    runUntil(0.5);
    // cama at x = 10 looks along -x; the centre 2 m ahead is x = 8, and half a
    // turn about it puts the camera at x = 6.
    expectNear(pose.origin, {6.0f, 0.0f, 0.0f}, "half a turn about the point ahead");
}

TEST_F(CameraBlenderFixture, TrackingWordsFollowAMovingTargetOthersPlaceOnce)
{
    struct Case {
        bool tracking;
        Vector3 look; // minus the third axis after the target moved
        const char* what;
    };
    // The hero moves from z = -5 to z = 5 while the camera stays at z = 0, so a camera that
    // follows turns right round, from -z to +z.
    const Case cases[] = {
        {true, {0.0f, 0.0f, 1.0f}, "recomputed every frame"},
        {false, {0.0f, 0.0f, -1.0f}, "computed on its first shown frame only"},
    };
    for (const Case& c : cases) {
        host.entities["hero"] = PoseMatrix::translation({10.0f, 0.0f, -5.0f});
        CameraCommand command = word("cama", 0.0f, 5.0f);
        command.flags |= CAMERA_COMMAND_TARGET;
        if (!c.tracking)
            command.flags &= ~CAMERA_COMMAND_TRACKING;
        copyCommandName(command.target.object, "hero");
        CameraBlender fresh(&host);
        PoseMatrix out;
        float z = 0.0f;
        ASSERT_TRUE(fresh.play({command}, stepOf(0.0)));
        // This update must come before the move: it is the first shown frame, on which a word
        // without tracking fixes its placement for good.
        ASSERT_TRUE(fresh.update(out, z, stepOf(0.1)));
        host.entities["hero"] = PoseMatrix::translation({10.0f, 0.0f, 5.0f});
        ASSERT_TRUE(fresh.update(out, z, stepOf(0.1)));
        expectNear(out.rotation.row[2] * -1.0f, c.look, c.what);
        fresh.stop(stepOf(0.0));
    }
}

TEST_F(CameraBlenderFixture, StandingAtATargetNeedsOne)
{
    // Both names ask for a place at the target, and these words have none, so play accepts them
    // but update reports failure.
    for (const char* name : {"link", "trace"}) {
        CameraBlender fresh(&host);
        PoseMatrix out;
        float z = 0.0f;
        ASSERT_TRUE(fresh.play({word(name, 0.0f, 1.0f)}, stepOf(0.0)));
        EXPECT_FALSE(fresh.update(out, z, stepOf(0.1))) << name;
        fresh.stop(stepOf(0.0));
    }
    host.entities["hero"] = PoseMatrix::translation({2.0f, 1.0f, 0.0f});
    CameraCommand link = word("link", 0.0f, 1.0f);
    link.flags |= CAMERA_COMMAND_TARGET;
    copyCommandName(link.target.object, "hero");
    // The offset is added to the height: 1 + 0.5 = 1.5.
    link.target.offset = 0.5f;
    ASSERT_TRUE(blender.play({link}, stepOf(0.0)));
    runUntil(0.25);
    expectNear(pose.origin, {2.0f, 1.5f, 0.0f}, "at the target raised by its offset");
}

TEST_F(CameraBlenderFixture, AnEmptyListChangesNothing)
{
    EXPECT_FALSE(blender.play({}, stepOf(0.0)));
    EXPECT_FALSE(host.playerCamera);
    // The host was not called at all, not even to confirm the mode it already had.
    EXPECT_EQ(host.modeApplied, 0);
    EXPECT_TRUE(blender.empty());
}

TEST_F(CameraBlenderFixture, AKeptItemFadesOutUnderTheNewList)
{
    // A hold of 100 s would outlast the whole test, so it must be the new list that ends this
    // item.
    ASSERT_TRUE(blender.play({word("cama", 1.0f, 100.0f)}, stepOf(0.0)));
    runUntil(2.0);
    ASSERT_TRUE(blender.play({word("camb", 1.0f, 1.0f)}, stepOf(0.0)));
    ASSERT_EQ(blender.items().size(), 2u) << "the shown item stays under the new one";
    runUntil(2.5);
    // The midpoint of (10, 0, 0) and (0, 4, 0) is (5, 2, 0).
    expectNear(pose.origin, {5.0f, 2.0f, 0.0f}, "halfway from the kept item to camb");
    runUntil(3.25);
    EXPECT_EQ(blender.items().size(), 1u) << "the kept item has faded out";
    // camb blends in from 2 to 3 s and holds until 4 s. The list is then empty, although the hold
    // of cama would have run far longer.
    runUntil(4.25);
    EXPECT_TRUE(blender.empty());
    EXPECT_FALSE(host.playerCamera) << "the scripted camera ends with its list";
}

TEST_F(CameraBlenderFixture, SavedRecordRestoresAndGoesOnBlending)
{
    // The picture still fading and both items shown when saved.
    CameraCommand first = word("cama", 4.0f, 3.0f);
    first.pictureBlend = 1;
    ASSERT_TRUE(blender.play({first, word("camb", 1.0f, 3.0f)}, stepOf(0.0)));
    runUntil(3.5);
    ASSERT_EQ(blender.items().size(), 2u);
    ASSERT_TRUE(blender.items()[0].effect.named());

    MemoryStream saved;
    const int32_t written = blender.write(saved);
    // Two blocks of 48 bytes, a 4 byte item count, then one fixed-size record per item. A change
    // to this layout also moves the byte offsets used by the damaged record and unterminated name
    // tests.
    ASSERT_EQ(written, 48 + 48 + 4 + 2 * BlendItem::RECORD_SIZE);
    const std::string bytes = test::contentsOf(saved);

    // The copy gives the loaded blender the same waypoints and still frames, but frames it changes
    // or deletes are its own.
    BlenderTestHost otherHost = host;
    CameraBlender loaded(&otherHost);
    MemoryStream in = test::memoryStreamOf(bytes);
    ASSERT_EQ(loaded.read(in), written);
    MemoryStream again;
    ASSERT_EQ(loaded.write(again), written);
    // Writing the loaded blender again must give the same bytes, which shows that no saved field
    // is lost or altered on the way in.
    EXPECT_EQ(test::contentsOf(again), bytes);

    PoseMatrix loadedPose;
    float loadedZoom = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // These updates bypass runUntil, so the fixture's clock is moved on by hand to stay in
        // step.
        now += 0.25;
        ASSERT_TRUE(blender.update(pose, zoom, stepOf(0.25)));
        ASSERT_TRUE(loaded.update(loadedPose, loadedZoom, stepOf(0.25)));
        expectNear(loadedPose.origin, pose.origin, "the loaded blender blends on alike");
    }
}

TEST_F(CameraBlenderFixture, DamagedRecordsAreRefusedAndChangeNothing)
{
    ASSERT_TRUE(blender.play({word("cama", 2.0f, 1.0f)}, stepOf(0.0)));
    runUntil(0.5);
    MemoryStream saved;
    ASSERT_GT(blender.write(saved), 0);
    const std::string bytes = test::contentsOf(saved);
    std::string badCount = bytes;
    const std::string huge = test::int32Bytes(1000);
    // The count stands at byte 96, behind the two 48 byte blocks. 1000 promises far more records
    // than the stream holds, and -1 is no count at all.
    badCount.replace(96, 4, huge);
    std::string negative = bytes;
    negative.replace(96, 4, test::int32Bytes(-1));
    // The first case lacks just the last byte, so it fails only at the end of the item; the last
    // one stops inside the second block, before the count.
    const std::string cases[] = {bytes.substr(0, bytes.size() - 1), badCount, negative, bytes.substr(0, 50)};
    for (const std::string& damaged : cases) {
        CameraBlender target(&host);
        // The target gets a list of its own first. Finding camb still there afterwards proves that
        // a refused record is not partly taken over.
        ASSERT_TRUE(target.play({word("camb", 0.0f, 1.0f)}, stepOf(0.0)));
        MemoryStream in = test::memoryStreamOf(damaged);
        EXPECT_LT(target.read(in), 0);
        ASSERT_EQ(target.items().size(), 1u);
        EXPECT_EQ(commandNameText(target.items()[0].command.camera), "camb");
        target.stop(stepOf(0.0));
    }
}

TEST_F(CameraBlenderFixture, UnterminatedNamesAreTerminatedOnRead)
{
    ASSERT_TRUE(blender.play({word("cama", 2.0f, 1.0f)}, stepOf(0.0)));
    runUntil(0.5);
    MemoryStream saved;
    ASSERT_GT(blender.write(saved), 0);
    std::string bytes = test::contentsOf(saved);
    // The item's effect name and command name filled to the last byte.
    const size_t item = 100;
    // Each replacement is exactly as long as what it overwrites, so all later offsets still hold.
    // The effect name takes bytes 97 to 224 of the item, and the command's camera name starts at
    // byte 233.
    bytes.replace(item + 1 + 96, 128, std::string(128, 'x'));
    bytes.replace(item + 1 + 224 + 4 + 4, 128, std::string(128, 'y'));
    CameraBlender loaded(&host);
    MemoryStream in = test::memoryStreamOf(bytes);
    ASSERT_GT(loaded.read(in), 0);
    // The last of the 128 bytes becomes the terminator, which leaves 127 characters.
    EXPECT_EQ(commandNameText(loaded.items()[0].command.camera), std::string(127, 'y'));
    EXPECT_EQ(loaded.items()[0].effect.nameText(), std::string(127, 'x'));
    loaded.stop(stepOf(0.0));
}

// The first subject sets the starting focus, then the later one is tracked long enough for the
// focus to settle.
TEST(CameraBlenderFocus, FocusByKindAndTarget)
{
    const DepthOfFieldSettings settings;
    PoseMatrix camera; // at the origin, looking along -z
    struct Case {
        // A `later` without a kind means that the first subject is kept throughout.
        int32_t kind;
        FocusSubject first;
        FocusSubject later;
        float expected;
        const char* what;
    };
    // A direction 80 degrees off the view axis, built from its cosine along the view and its sine
    // sideways. Scaled by 3, the target is closer than the old focus of 12, so only the angle can
    // be the reason for ignoring it.
    const float off = std::cos(80.0f * std::numbers::pi_v<float> / 180.0f);
    const float offSide = std::sin(80.0f * std::numbers::pi_v<float> / 180.0f);
    // The character and third person cameras give 20 although their target is only 5 away, so
    // these kinds do not follow it; movie cameras do, up to the same limit of 20.
    const Case cases[] = {
        {CK_CHARACTER, {FocusSubject::LOOK_TARGET, {0.0f, 0.0f, -5.0f}}, {}, 20.0f, "character camera"},
        {CK_THIRD_PERSON, {FocusSubject::LOOK_TARGET, {0.0f, 0.0f, -5.0f}}, {}, 20.0f, "third person"},
        {CK_MOVIE, {FocusSubject::LOOK_TARGET, {0.0f, 0.0f, -12.0f}}, {FocusSubject::LOOK_TARGET, {0.0f, 0.0f, -5.0f}},
         5.0f, "a target ahead pulls the focus"},
        {CK_MOVIE, {FocusSubject::LOOK_TARGET, {0.0f, 0.0f, -12.0f}},
         {FocusSubject::LOOK_TARGET, Vector3{offSide, 0.0f, -off} * 3.0f}, 12.0f, "80 degrees off holds it"},
        {CK_MOVIE, {FocusSubject::LOOK_TARGET, {0.0f, 0.0f, -50.0f}}, {}, 20.0f, "at most the farthest focus"},
    };
    for (const Case& c : cases) {
        DepthOfFieldFocus focus;
        float record[DOF_SLOTS] = {};
        float f = focus.track(record, c.kind, camera, c.first, 0.0f, settings, 0.0);
        const FocusSubject& later = c.later.kind == FocusSubject::NONE ? c.first : c.later;
        // 400 steps of 0.05 make 20 s, with the time passed as a running total and not as a step.
        for (int step = 1; step <= 400; ++step)
            f = focus.track(record, c.kind, camera, later, 0.0f, settings, step * 0.05);
        EXPECT_NEAR(f, c.expected, 1e-2f) << c.what;
        // Compared exactly, because the returned focus and the stored one must be the same number.
        EXPECT_EQ(record[DOF_FOCUS], f) << c.what;
    }
}

TEST(CameraBlenderFocus, NearAndFarFromTheFocus)
{
    struct Case {
        float focus;
        float zoom;
        float r4, r5, r6, r7;
        float near, far;
        const char* what;
    };
    // Near is r4 + r5 * (t * F)^2 and far is r6 + r7 * (t * F)^2. With F = 5 and t = 1 the first
    // row gives 0.1 + 0.02 * 25 = 0.6 and 4 + 0.5 * 25 = 16.5. In the last row far would be 2 *
    // 0.25 = 0.5, which lies before the focus of 1, so it becomes 1.1.
    const Case cases[] = {
        {5.0f, 0.0f, 0.1f, 0.02f, 4.0f, 0.5f, 0.1f + 0.02f * 25.0f, 4.0f + 0.5f * 25.0f, "without zoom t = 1"},
        {5.0f, 0.0f, 0.1f, 0.0f, 1.0f, 0.0f, 0.1f, 5.5f, "far below the focus becomes 1.1 F"},
        {6.0f, 2.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 9.0f, "zoom 2: t = 0.5, far (0.5 F)^2"},
        {1.0f, 3.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 1.1f, "t below 0 gains 1: 0.5, far 0.5 below F"},
    };
    for (const Case& c : cases) {
        // The focus is slot 1 and the four coefficients are slots 4 to 7; the rest start at 0 and
        // are filled in by the call.
        float record[DOF_SLOTS] = {0.0f, c.focus, 0.0f, 0.0f, c.r4, c.r5, c.r6, c.r7};
        updateDepthOfFieldRange(record, c.zoom);
        EXPECT_NEAR(record[DOF_NEAR], c.near, 1e-5f) << c.what;
        EXPECT_NEAR(record[DOF_FAR], c.far, 1e-5f) << c.what;
    }
}

} // namespace
} // namespace kv
