// A scene's camera by behaviour: its default field of view by display mode,
// the zoom's narrowing, the screen projection and the portrait aspect, the
// near box, the effect names, the kind it follows across mode changes, the
// action events it announces, its saved record, its reflection for the
// mirror pass and the views it draws outside the frame, and the depth-of-field
// focus its update writes into the game's view values.
#include "core/log/Logger.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "render/pass/RenderViewDrawer.h"
#include "scene/CameraCore.h"
#include "scene/CameraHost.h"
#include "scene/CameraKinds.h"
#include "scene/SceneEvents.h"
#include "support/MathExpect.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace kv {
namespace {

// The tests hand these values to the host as its game camera mode, and each mode picks the kind of
// camera in the cases below: MODE_GAME resolves to CK_CHARACTER, MODE_OBSERVER to CK_POINTER and
// MODE_2D to CK_SCREEN.
constexpr int32_t MODE_OBSERVER = 0;
constexpr int32_t MODE_GAME = 1;
constexpr int32_t MODE_DIALOG_CURSOR = 3;
constexpr int32_t MODE_STILLFRAME = 6;
constexpr int32_t MODE_2D = 9;
constexpr int32_t MODE_3D_AUTOMATIC = 10;

// The camera reads the game through this host, so a test sets plain fields to choose the answers
// and reads back the lists and counters the calls leave. The camera holds a pointer to it, and
// changes made to the fields after the camera is built are meant to be seen by it; the host
// therefore has to outlive the camera.
struct FakeCameraHost final : CameraHost {
    int32_t worldCameraMode() const override { return cameraMode; }
    const VideoSettings& videoSettings() const override { return video; }
    const IniConfig& gameSettings() const override { return settings; }
    bool cameraSourcePose(int32_t kind, PoseMatrix& pose, const CurrentTime&) override
    {
        // The kind is recorded before the lookup, so a question that finds no pose still shows in
        // `asked`. The pose is left untouched when false is returned.
        asked.push_back(kind);
        const auto found = sourcePoses.find(kind);
        if (found == sourcePoses.end())
            return false;
        pose = found->second;
        return true;
    }
    void resetCharacterRig(const PoseMatrix&, const CurrentTime&) override { ++rigResets; }
    void pointerPosition(float& x, float& y) const override
    {
        x = pointerX;
        y = pointerY;
    }
    int32_t testActionAtCursor() override { return layerUnderPointer; }
    bool actionItemPoint(uint32_t link, int32_t item, Vector3& point) const override
    {
        const auto found = items.find(std::make_pair(link, item));
        if (found == items.end())
            return false;
        point = found->second;
        return true;
    }
    void raiseWorldEvent(int32_t event) override { events.push_back(event); }
    void logScriptPosition() override { ++scriptPositions; }
    // The game's player-camera flag: the mode answers Player while it is on.
    void setPlayerCamera(bool on, const CurrentTime&) override
    {
        // The flag acts on a change alone. Were a second "on" to store the mode again,
        // modeBeforePlayer would become Player itself and switching off could no longer lead back
        // to the game's mode.
        if (on && cameraMode != CAMERA_MODE_PLAYER) {
            modeBeforePlayer = cameraMode;
            cameraMode = CAMERA_MODE_PLAYER;
        } else if (!on && cameraMode == CAMERA_MODE_PLAYER) {
            cameraMode = modeBeforePlayer;
        }
    }
    bool findCameraWaypoint(const std::string& name, PoseMatrix& pose) override
    {
        const auto found = waypoints.find(name);
        if (found == waypoints.end())
            return false;
        pose = found->second;
        return true;
    }
    float* viewValues() override { return gameViewValues ? gameViewValues->data() : nullptr; }
    FocusSubject focusSubject() override
    {
        ++subjectsAsked;
        return subject;
    }

    int32_t cameraMode = MODE_OBSERVER;
    int32_t modeBeforePlayer = MODE_OBSERVER;
    std::map<std::string, PoseMatrix> waypoints;
    VideoSettings video;
    IniConfig settings;
    std::map<int32_t, PoseMatrix> sourcePoses;
    std::vector<int32_t> asked;
    int32_t rigResets = 0;
    // The default pointer is the middle of the 1024 by 768 virtual screen, where a point straight
    // ahead of the camera projects. The action spot tests rely on this to have the pointer exactly
    // on an item.
    float pointerX = 512.0f;
    float pointerY = 384.0f;
    // -1 stands for no layer under the pointer; the action event steps expect no layer event for
    // it.
    int32_t layerUnderPointer = -1;
    // Item points are keyed by link and item index, the same pair that the camera packs into its
    // single spot number.
    std::map<std::pair<uint32_t, int32_t>, Vector3> items;
    std::vector<int32_t> events;
    int32_t scriptPositions = 0;
    // The game's view values; none: the camera has nowhere to write.
    std::array<float, 16>* gameViewValues = nullptr;
    FocusSubject subject;
    int32_t subjectsAsked = 0;
};

// The helper returns void because the fatal assertions need it. A failed one leaves this helper
// but not the calling test, which then goes on with whatever was parsed. Empty text is valid
// input: zero bytes are written and the parse still has to succeed.
void parseCameraSettings(IniConfig& settings, const std::string& text)
{
    MemoryStream stream;
    ASSERT_EQ(stream.write(text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
    // Writing leaves the position at the end, so without this the parser would find nothing to
    // read.
    stream.setPosition(0);
    ASSERT_GE(settings.parse(stream, false), 0);
}

// Zoom divides the tangent of the half angle, not the angle itself. For 73 degrees at zoom 2, the
// tangent of 36.5 degrees is about 0.740, halved 0.370, which is 20.3 degrees and doubled about
// 40.6. Zoom 0.5 widens the same angle to about 111.9. The zoom must be above zero here; the cases
// for 0 and -1 give their expected angle directly.
float zoomedFov(float degrees, float zoom)
{
    const double half = degrees * 0.5 * 3.14159265358979323846 / 180.0;
    return static_cast<float>(2.0 * std::atan(std::tan(half) / zoom) * 180.0 / 3.14159265358979323846);
}

// At the origin looking along +x (minus the third axis).
PoseMatrix lookingAlongX(const Vector3& origin)
{
    // The rows are the camera's axes, and the first crossed with the second gives the third, so
    // this is a pure rotation without mirroring.
    return PoseMatrix{Matrix3{{Vector3{0.0f, 0.0f, 1.0f}, Vector3{0.0f, 1.0f, 0.0f}, Vector3{-1.0f, 0.0f, 0.0f}}},
        origin};
}

class CameraCoreTest : public ::testing::Test {
protected:
    // A new camera takes its field of view from the host at once, so resolution, settings and mode
    // have to be set on the host before this is called.
    CameraCore make(const char* name = "default") { return CameraCore(&host, name, time); }

    FakeCameraHost host;
    CurrentTime time;
};

// Without settings the shape of the mode decides: 1440x900 (1.6) and 1920x1080 (1.78) give 80
// degrees, while 1024x768 (1.33), 1280x1024 (1.25) and the portrait mode give 73. A configured fov
// replaces either value, and camera_fov in turn replaces fov under the Player mode.
TEST_F(CameraCoreTest, DefaultFieldOfViewFollowsTheDisplayModeAndSettings)
{
    struct Case {
        int32_t width;
        int32_t height;
        const char* settings;
        int32_t cameraMode;
        float fov;
    } cases[] = {
        {1440, 900, "", MODE_OBSERVER, 80.0f},
        {1280, 1024, "", MODE_OBSERVER, 73.0f},
        {1024, 768, "", MODE_OBSERVER, 73.0f},
        {1920, 1080, "", MODE_OBSERVER, 80.0f},
        {900, 1440, "", MODE_OBSERVER, 73.0f},
        {1440, 900, "[camera]\nfov=65\n", MODE_OBSERVER, 65.0f},
        // camera_fov holds only for a scripted camera (Player).
        {1440, 900, "[camera]\nfov=65\ncamera_fov=40\n", MODE_OBSERVER, 65.0f},
        {1440, 900, "[camera]\nfov=65\ncamera_fov=40\n", CAMERA_MODE_PLAYER, 40.0f},
    };
    for (const Case& c : cases) {
        FakeCameraHost local;
        local.video.res_width = c.width;
        local.video.res_height = c.height;
        local.cameraMode = c.cameraMode;
        parseCameraSettings(local.settings, c.settings);
        // Each case builds a new camera after its host is filled in, since the second check is
        // about the value taken during construction.
        CameraCore camera(&local, "default", time);
        EXPECT_FLOAT_EQ(camera.defaultFov(), c.fov) << c.width << "x" << c.height << " " << c.settings;
        EXPECT_FLOAT_EQ(camera.fov(), c.fov) << "a new camera takes the default";
    }
}

TEST_F(CameraCoreTest, ProjectionScalesFollowTheAspect)
{
    struct Case {
        int32_t width;
        int32_t height;
        float aspect;
    } cases[] = {
        {1024, 768, 1024.0f / 768.0f},
        {1440, 900, 1.6f},
        {768, 1024, 1.25f},
        {800, 800, 1.25f},
    };
    for (const Case& c : cases) {
        FakeCameraHost local;
        local.video.res_width = c.width;
        local.video.res_height = c.height;
        CameraCore camera(&local, "default", time);
        // The constant is pi / 360, which turns the full angle in degrees into half of it in
        // radians. At 73 degrees the horizontal scale is 1 / tan(36.5 degrees), about 1.351, and
        // at 1024x768 the vertical scale is 4/3 of that, about 1.802.
        const float xScale = 1.0f / std::tan(camera.fov() * 0.008726646f);
        EXPECT_NEAR(camera.xScale(), xScale, 1e-5f);
        EXPECT_NEAR(camera.yScale(), c.aspect * xScale, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR(camera.projection().m[0][0], xScale, 1e-5f);
        EXPECT_NEAR(camera.projection().m[1][1], c.aspect * xScale, 1e-4f) << "the frustum's vertical angle";
    }
}

TEST_F(CameraCoreTest, ViewportIsFittedOnlyOnPortraitModes)
{
    struct Case {
        int32_t width;
        int32_t height;
        platform::GfxViewport fitted;
    } cases[] = {
        {1024, 768, {0, 0, 1000, 1000, 0.0f, 1.0f}},
        // 0.75 wide per high: letter box at 1.25.
        {768, 1024, {0, 100, 1000, 800, 0.0f, 1.0f}},
        {800, 800, {0, 100, 1000, 800, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        host.video.res_width = c.width;
        host.video.res_height = c.height;
        const CameraCore camera = make();
        // A mode wider than high gets the viewport back unchanged. Otherwise the full width is
        // kept and the height follows from 1.25: 1000 / 1.25 = 800, and the remaining 200 is split
        // into bars of 100 above and below. The square 800x800 mode counts as portrait too.
        EXPECT_EQ(camera.fitViewport(platform::GfxViewport{0, 0, 1000, 1000, 0.0f, 1.0f}, 1000, 1000), c.fitted)
            << c.width << "x" << c.height;
    }
}

// render/fixed_aspect_ratio: on (the default) a mode at most as wide as high
// projects at 1.25 into a fitted viewport; off, every mode keeps its own
// aspect and the whole back buffer.
TEST_F(CameraCoreTest, TheFixedAspectSettingDecidesThePortraitAspect)
{
    // The fitted numbers come from the same rule on a 600x800 buffer: 600 / 1.25 = 480 high, and
    // (800 - 480) / 2 = 160 from the top. With the setting off, the aspect is plain width over
    // height, 600 / 800 = 0.75.
    struct Case {
        const char* settings;
        int32_t width;
        int32_t height;
        float aspect;
        platform::GfxViewport fitted;
    } cases[] = {
        {"", 600, 800, 1.25f, {0, 160, 600, 480, 0.0f, 1.0f}},
        {"[render]\nfixed_aspect_ratio = yes\n", 600, 800, 1.25f, {0, 160, 600, 480, 0.0f, 1.0f}},
        {"[render]\nfixed_aspect_ratio = no\n", 600, 800, 0.75f, {0, 0, 600, 800, 0.0f, 1.0f}},
        {"[render]\nfixed_aspect_ratio = no\n", 800, 800, 1.0f, {0, 0, 800, 800, 0.0f, 1.0f}},
        {"[render]\nfixed_aspect_ratio = no\n", 1024, 768, 1024.0f / 768.0f, {0, 0, 1024, 768, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + std::to_string(c.width) + "x" + std::to_string(c.height));
        IniConfig settings;
        parseCameraSettings(settings, c.settings);
        // The setting is passed without any camera or host, so it is state shared by all cameras.
        // It has to be read before the camera is built, whose projection depends on it.
        readCameraRenderSettings(settings);
        FakeCameraHost local;
        local.video.res_width = c.width;
        local.video.res_height = c.height;
        const CameraCore camera(&local, "default", time);
        EXPECT_NEAR(camera.yScale(), c.aspect * camera.xScale(), 1e-5f);
        EXPECT_NEAR(camera.projection().m[1][1], c.aspect * camera.projection().m[0][0], 1e-4f);
        const platform::GfxViewport whole{0, 0, c.width, c.height, 0.0f, 1.0f};
        EXPECT_EQ(camera.fitViewport(whole, c.width, c.height), c.fitted);
    }
    // An empty configuration puts the default back. The last case leaves the setting off, and that
    // would carry over into later tests of the same process, where portrait modes are expected to
    // project at 1.25.
    readCameraRenderSettings(IniConfig{});
}

TEST_F(CameraCoreTest, SetFovWithTheCurrentValueRebuildsNothing)
{
    CameraCore camera = make();
    // The effect makes a rebuild visible. The projection is captured at world time 1 and the time
    // then moves to 7, so a matrix that is still equal after setFov shows that it was not computed
    // again.
    ASSERT_TRUE(camera.setEffect("crazy"));
    time.world.time = 1.0;
    camera.setPose(camera.pose(), time);
    const Matrix4 wobbled = camera.projection();
    time.world.time = 7.0;
    // Success is reported even though nothing changes: true means the value was accepted, not that
    // the projection was rebuilt.
    EXPECT_TRUE(camera.setFov(time, camera.fov()));
    EXPECT_EQ(camera.projection(), wobbled) << "the same value does not rebuild the projection";
    EXPECT_TRUE(camera.setFov(time, 50.0f));
    EXPECT_FLOAT_EQ(camera.fov(), 50.0f);
    EXPECT_NE(camera.projection(), wobbled);
    EXPECT_TRUE(camera.setFov(time, -1.0f));
    EXPECT_FLOAT_EQ(camera.fov(), camera.defaultFov()) << "a negative value is the default";
}

TEST_F(CameraCoreTest, ZoomNarrowsTheFieldOfView)
{
    // The starting angle is 73 degrees, the default for the host's untouched video settings. Zoom
    // values of 0 and -1 leave it as it is instead of dividing by them.
    struct Case {
        float zoom;
        float fov;
    } cases[] = {{2.0f, zoomedFov(73.0f, 2.0f)}, {0.5f, zoomedFov(73.0f, 0.5f)}, {0.0f, 73.0f}, {-1.0f, 73.0f}};
    for (const Case& c : cases) {
        CameraCore camera = make();
        camera.setZoom(c.zoom);
        // The angle is read after a pose has been set, with the pose itself unchanged, so the zoom
        // has passed through the camera's rebuild by the time it is checked.
        camera.setPose(camera.pose(), time);
        EXPECT_NEAR(camera.fov(), c.fov, 1e-4f) << c.zoom;
    }
}

TEST_F(CameraCoreTest, PointsProjectToTheVirtualScreen)
{
    CameraCore camera = make();
    camera.setPose(lookingAlongX(Vector3{0.0f, 0.0f, 0.0f}), time);
    struct Case {
        Vector3 point;
        bool onScreen;
    } cases[] = {
        {{10.0f, 0.0f, 0.0f}, true},
        {{10.0f, 1.0f, 2.0f}, true},
        {{-10.0f, 0.0f, 0.0f}, false},
        {{-1.0f, 0.5f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        // A point behind the camera still yields a result, but one far outside the 1024 by 768
        // screen on both axes. This keeps it from being mistaken for a visible point, which a
        // plain division by a depth of the wrong sign would allow.
        const Vector3 screen = camera.projectToScreen(c.point);
        if (c.onScreen) {
            EXPECT_GE(screen.x, 0.0f);
            EXPECT_LE(screen.x, 1024.0f);
            EXPECT_GE(screen.y, 0.0f);
            EXPECT_LE(screen.y, 768.0f);
            EXPECT_LT(screen.z, 0.0f) << "the view depth in front is negative";
        } else {
            EXPECT_GT(screen.x, 20000.0f) << "behind the camera";
            EXPECT_GT(screen.y, 20000.0f);
        }
    }
    // The camera looks along +x from the origin, so a point on that axis has no sideways offset
    // and must land in the exact middle, whatever the field of view.
    const Vector3 centre = camera.projectToScreen(Vector3{10.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(centre.x, 512.0f);
    EXPECT_FLOAT_EQ(centre.y, 384.0f);
    // Up on the screen is up in the world, and a ray through the projected
    // point leads back to it.
    EXPECT_LT(camera.projectToScreen(Vector3{10.0f, 1.0f, 0.0f}).y, 384.0f);
    const Vector3 target{10.0f, 1.0f, 2.0f};
    const Vector3 onScreen = camera.projectToScreen(target);
    // The camera stands at the origin, so the direction to the target is the target itself,
    // normalized. Projecting and then casting the ray back checks that both use the same scales
    // and the same signs.
    const Vector3 ray = camera.screenRayDirection(onScreen.x, onScreen.y);
    EXPECT_TRUE(test::near(ray, normalized(target), 1e-4f));
}

TEST_F(CameraCoreTest, NearBoxLiesInFrontOfTheCamera)
{
    CameraCore camera = make();
    const PoseMatrix pose = lookingAlongX(Vector3{1.0f, 2.0f, 3.0f});
    camera.setPose(pose, time);
    camera.updateNearBox();
    // origin - axis2 x (1.8 / 2 + 0.6 + 0.2)
    EXPECT_TRUE(test::near(camera.nearBox().pose().origin, Vector3{2.7f, 2.0f, 3.0f}, 1e-5f));
    // The first value is halved and the second takes the place of 0.6: 4.0 / 2 + 0.6 + 0.2 = 2.8,
    // which added to the camera's x of 1 gives 3.8. The camera has not moved since the previous
    // call, so the difference comes from the size alone.
    camera.updateNearBoxSized(4.0f, 0.6f);
    EXPECT_TRUE(test::near(camera.nearBox().pose().origin, Vector3{3.8f, 2.0f, 3.0f}, 1e-5f));
}

TEST_F(CameraCoreTest, EffectNames)
{
    struct Case {
        const char* name;
        bool known;
        int32_t effect;
    } cases[] = {{"crazy", true, 1}, {"NONE", true, 0}, {"Crazy", true, 1}, {"x", false, 1}, {"", false, 1}};
    // One camera goes through all the names in order, so a refused name is seen to keep the effect
    // set before it: "x" and the empty name leave the 1 that "Crazy" set. The accepted names also
    // show that letter case is ignored.
    CameraCore camera = make();
    for (const Case& c : cases) {
        // A new logger for each case makes lastText the text of this case's refusal and not that
        // of an earlier one.
        ScopedLogger log;
        EXPECT_EQ(camera.setEffect(c.name), c.known) << c.name;
        EXPECT_EQ(camera.effect(), c.effect) << c.name;
        if (!c.known) {
            EXPECT_EQ(log->lastText(), "Can't set effect: invalid name: possible names is [none, crazy, ]");
        }
    }
    EXPECT_EQ(host.scriptPositions, 2) << "the script's position comes before each refusal";
}

TEST_F(CameraCoreTest, KindFollowsTheGameCameraMode)
{
    // Stillframe depends on what came before it. Coming from the character camera, the camera
    // stops following the mode and keeps CK_CHARACTER; coming from the Player mode it goes on
    // following and resolves to CK_STILL. Leaving Stillframe returns the camera to CK_FOLLOW_MODE.
    struct Case {
        const char* what;
        std::vector<int32_t> modes;
        int32_t mode;
        int32_t resolved;
    } cases[] = {
        {"following the character", {MODE_GAME}, CK_FOLLOW_MODE, CK_CHARACTER},
        {"still frame while following the character", {MODE_GAME, MODE_STILLFRAME}, CK_CHARACTER, CK_CHARACTER},
        {"still frame after the player camera", {CAMERA_MODE_PLAYER, MODE_STILLFRAME}, CK_FOLLOW_MODE, CK_STILL},
        {"back from the still frame", {MODE_GAME, MODE_STILLFRAME, MODE_OBSERVER}, CK_FOLLOW_MODE, CK_POINTER},
        {"2d", {MODE_2D}, CK_FOLLOW_MODE, CK_SCREEN},
    };
    for (const Case& c : cases) {
        CameraCore camera = make();
        for (int32_t mode : c.modes) {
            host.cameraMode = mode;
            // The sync runs after every single change, because the transition matters and not just
            // the last mode. Setting both modes and syncing once would lose the step from
            // MODE_GAME to MODE_STILLFRAME.
            camera.syncMode();
        }
        EXPECT_EQ(camera.mode(), c.mode) << c.what;
        EXPECT_EQ(camera.resolvedKind(), c.resolved) << c.what;
    }
}

TEST_F(CameraCoreTest, UpdateTakesThePoseOfTheKindsSource)
{
    const PoseMatrix fromSource = lookingAlongX(Vector3{5.0f, 1.0f, 0.0f});
    struct Case {
        int32_t cameraMode;
        int32_t askedKind; // -1: no source asked
    } cases[] = {
        {MODE_OBSERVER, CK_POINTER}, {MODE_GAME, CK_CHARACTER}, {4, CK_FREE}, {MODE_2D, CK_SCREEN},
        {10, CK_POINTER}, {11, CK_THIRD_PERSON}, {5, -1}, {MODE_STILLFRAME, -1}, {CAMERA_MODE_PLAYER, -1},
    };
    for (const Case& c : cases) {
        FakeCameraHost local;
        local.cameraMode = c.cameraMode;
        CameraCore camera(&local, "default", time);
        const PoseMatrix start = camera.pose();
        // For the cases without a source this stores a pose under -1. It does no harm, since those
        // cases expect that no kind is asked for at all.
        local.sourcePoses[c.askedKind] = fromSource;
        camera.update(time);
        if (c.askedKind < 0) {
            EXPECT_TRUE(local.asked.empty()) << c.cameraMode;
            EXPECT_EQ(camera.pose(), start) << c.cameraMode;
        } else {
            // The comparison is with a list of one, so an update must ask exactly once and for the
            // right kind; a second question for another kind would fail here.
            EXPECT_EQ(local.asked, std::vector<int32_t>{c.askedKind}) << c.cameraMode;
            EXPECT_EQ(camera.pose(), fromSource) << c.cameraMode;
            EXPECT_EQ(camera.renderCamera().pose, fromSource);
        }
    }
    // A source with nothing to give leaves the camera where it was.
    CameraCore camera = make();
    const PoseMatrix start = camera.pose();
    camera.update(time);
    EXPECT_EQ(camera.pose(), start);
}

TEST_F(CameraCoreTest, ActionEventsAreRaisedOnChangeOnly)
{
    CameraCore camera = make();
    camera.setPose(lookingAlongX(Vector3{0.0f, 0.0f, 0.0f}), time);
    // This point lies straight ahead and so projects to 512, 384, exactly where the host's pointer
    // rests by default.
    host.items[{5u, 0}] = Vector3{10.0f, 0.0f, 0.0f};
    host.cameraMode = MODE_DIALOG_CURSOR;
    // The steps share one camera and build on each other. Going from layer 2 to 3 leaves the old
    // layer before entering the new one, and when everything goes at once the layer's out event
    // comes before the action's.
    struct Step {
        bool spot;
        int32_t layer;
        std::vector<int32_t> events;
    } steps[] = {
        {true, -1, {WORLD_EVENT_ACTION_OVER}},
        {true, -1, {}},
        {true, 2, {WORLD_EVENT_ACTION_LAYER_OVER}},
        {true, 2, {}},
        {true, 3, {WORLD_EVENT_ACTION_LAYER_OUT, WORLD_EVENT_ACTION_LAYER_OVER}},
        {false, -1, {WORLD_EVENT_ACTION_LAYER_OUT, WORLD_EVENT_ACTION_OUT}},
        {false, -1, {}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        host.events.clear();
        host.layerUnderPointer = steps[i].layer;
        if (steps[i].spot) {
            // Raising the events empties the spot, so a spot that is still under the pointer has
            // to be tested again in each frame. Without this call the next step would count as
            // having left the item.
            EXPECT_TRUE(camera.testModelSpot(0, 5u, host.items[{5u, 0}]));
        }
        camera.raiseActionEvents();
        EXPECT_EQ(host.events, steps[i].events) << "step " << i;
        EXPECT_EQ(camera.spot(), 0u) << "emptied for the next frame";
    }
}

TEST_F(CameraCoreTest, NearestActionItemWinsAndTheLaterOnATie)
{
    CameraCore camera = make();
    camera.setPose(lookingAlongX(Vector3{0.0f, 0.0f, 0.0f}), time);
    const Vector3 centre{10.0f, 0.0f, 0.0f};
    const Vector3 aside{10.0f, 2.0f, 0.0f};
    // An exact copy of the other point makes the two distances equal to the last bit, which a tie
    // needs.
    const Vector3 mirrored = aside;
    host.items = {{{1u, 0}, centre}, {{2u, 3}, aside}, {{3u, 4}, mirrored}};
    EXPECT_TRUE(camera.testModelSpot(3, 2u, aside));
    EXPECT_TRUE(camera.testModelSpot(4, 3u, mirrored)) << "the same distance: the later one";
    // The link sits in the low bits and the item index from bit 24 upwards, so link 3 with item 4
    // is 0x04000003. That leaves 8 bits for the item, which is why index 256 is refused below.
    EXPECT_EQ(camera.spot(), 3u | (4u << 24));
    EXPECT_TRUE(camera.testModelSpot(0, 1u, centre));
    EXPECT_FALSE(camera.testModelSpot(3, 2u, aside)) << "farther from the centre";
    // The refused candidate leaves the nearer one in place: link 1 with item 0 packs to plain 1.
    EXPECT_EQ(camera.spot(), 1u);
    EXPECT_FALSE(camera.testModelSpot(0, 4u, Vector3{-10.0f, 0.0f, 0.0f})) << "outside the frustum";
    EXPECT_FALSE(camera.testModelSpot(256, 4u, centre)) << "item indexes fit in 8 bits";
}

// A camera waypoint at `x` on the x axis, stored looking along +z as the
// scene keeps them (the blender turns it to look along minus its third axis).
PoseMatrix cameraWaypointAt(float x)
{
    return PoseMatrix{Matrix3::identity(), Vector3{x, 1.0f, 0.0f}};
}

// Each step carries the same delta on all three clocks, while the times themselves stay at their
// defaults. Played words can therefore advance here just by adding up deltas.
CurrentTime frameAfter(double seconds)
{
    CurrentTime step;
    step.world.delta = seconds;
    step.game.delta = seconds;
    step.real.delta = seconds;
    return step;
}

// The sources are placed so that the camera's position tells who put it there: the tower at x 5
// and the quay at x -5, both at height 1, and the pointer control at height 9.
class ScriptedCameraTest : public CameraCoreTest {
protected:
    void SetUp() override
    {
        host.waypoints = {{"tower", cameraWaypointAt(5.0f)}, {"quay", cameraWaypointAt(-5.0f)}};
        host.sourcePoses[CK_POINTER] = PoseMatrix::translation({0.0f, 9.0f, 0.0f});
    }
    bool play(CameraCore& camera, const char* text)
    {
        // False can mean that the text did not parse or that the camera refused the stack. The
        // stack is moved into the camera, so it is built anew for each call.
        CameraStack stack;
        if (!parseCameraCommands(stack, text))
            return false;
        return camera.playCommands(std::move(stack), time);
    }
    // Updates in steps of a quarter second up to `seconds` in all.
    void run(CameraCore& camera, double seconds)
    {
        // The small margin keeps a rounding error in the sum from adding one more update. For 0.5
        // seconds the loop runs at 0 and 0.25, which makes two updates.
        for (double t = 0.0; t < seconds - 1e-9; t += 0.25)
            camera.update(frameAfter(0.25));
    }
};

TEST_F(ScriptedCameraTest, PlayedWordsPlaceTheCameraUntilTheLastHasEnded)
{
    CameraCore camera = make();
    ASSERT_TRUE(play(camera, "[1 tower]"));
    EXPECT_EQ(host.cameraMode, CAMERA_MODE_PLAYER) << "the player camera is on while words play";
    EXPECT_EQ(camera.resolvedKind(), CK_SCRIPTED);
    run(camera, 0.5);
    EXPECT_TRUE(test::near(camera.pose().origin, {5.0f, 1.0f, 0.0f})) << "held at the tower";
    // Together with the half second before, this makes 2 seconds, well past the single second of
    // the word, so the list has emptied and the player camera is off again.
    run(camera, 1.5);
    EXPECT_TRUE(camera.blender().empty());
    EXPECT_EQ(host.cameraMode, MODE_OBSERVER) << "the game camera mode takes over again";
    camera.update(frameAfter(0.25));
    EXPECT_TRUE(test::near(camera.pose().origin, {0.0f, 9.0f, 0.0f})) << "the observer's pointer control places it";
}

TEST_F(ScriptedCameraTest, PopStopsThePlayedWords)
{
    CameraCore camera = make();
    ASSERT_TRUE(play(camera, "[5 tower f60]"));
    // A quarter second of a five second word has passed, so the list is far from its end and it is
    // pop that empties it.
    camera.update(frameAfter(0.25));
    EXPECT_TRUE(camera.pop(time));
    EXPECT_TRUE(camera.blender().empty());
    EXPECT_EQ(host.cameraMode, MODE_OBSERVER);
}

TEST_F(ScriptedCameraTest, AnEmptyStackChangesNothing)
{
    CameraCore camera = make();
    ASSERT_TRUE(play(camera, "2 [tower] [quay]"));
    // The logger starts after the real list was played, so the error count covers the empty stacks
    // alone. They are refused by the return value and without an error in the log, even when they
    // come frame after frame.
    ScopedLogger log;
    for (int frame = 0; frame < 3; ++frame) {
        CameraStack empty;
        EXPECT_FALSE(camera.playCommands(std::move(empty), time));
    }
    EXPECT_EQ(camera.blender().items().size(), 2u) << "the list played before goes on";
    EXPECT_EQ(log->errorCount(), 0);
}

TEST_F(ScriptedCameraTest, ThePlayerCameraWithoutWordsGivesTheCameraBack)
{
    // A save that held the flag but no words, and a pop with none playing:
    // the game camera mode takes over either way.
    CameraCore camera = make();
    // The mode is set directly and not through setPlayerCamera, so modeBeforePlayer keeps its
    // default, and that observer mode is what the camera's handing back leads to.
    host.cameraMode = CAMERA_MODE_PLAYER;
    camera.update(frameAfter(0.25));
    EXPECT_EQ(host.cameraMode, MODE_OBSERVER);
    host.cameraMode = CAMERA_MODE_PLAYER;
    EXPECT_TRUE(camera.pop(time));
    EXPECT_EQ(host.cameraMode, MODE_OBSERVER);
}

TEST_F(ScriptedCameraTest, WordsUnderTheAutomaticCameraStartFromWhereItPlacedTheCamera)
{
    host.cameraMode = MODE_3D_AUTOMATIC;
    // With no pointer pose to take, the update below leaves the camera at (-20, 0, 0), which gives
    // the fade a starting place that differs from the pointer's.
    host.sourcePoses.erase(CK_POINTER);
    CameraCore camera = make();
    camera.setPose(lookingAlongX(Vector3{-20.0f, 0.0f, 0.0f}), time);
    camera.update(frameAfter(0.25));
    // The pointer control stands elsewhere; the words fade in from the
    // camera's own place, not from it.
    host.sourcePoses[CK_POINTER] = PoseMatrix::translation({0.0f, 9.0f, 0.0f});
    ASSERT_TRUE(play(camera, "2 [5 tower]"));
    camera.update(frameAfter(0.25));
    // A fade from height 0 to the tower's height 1 stays below 1 on its way. One that started from
    // the pointer control at height 9 would still be above 1 after a quarter second of its two.
    EXPECT_LT(camera.pose().origin.y, 1.0f) << "between (-20, 0, 0) and the tower at height 1";
}

TEST_F(ScriptedCameraTest, ASaveDuringABlendRestoresAndGoesOnBlending)
{
    CameraCore camera = make();
    ASSERT_TRUE(play(camera, "2 [5 tower] 1 [3 quay]"));
    // At 6.5 seconds the tower is still held: 2 seconds of fade and 5 of hold end at 7. The save
    // therefore falls in the middle of the list, with the second word still to come.
    run(camera, 6.5);
    MemoryStream saved;
    ASSERT_GT(camera.write(saved), 0);
    saved.setPosition(0);
    CameraCore loaded = make();
    ASSERT_GT(loaded.read(saved), 0);
    ASSERT_EQ(loaded.blender().items().size(), camera.blender().items().size());
    // Both go on from the same state: the fade from tower to quay starts at
    // 7 s and both end at 11 s.
    for (int frame = 0; frame < 12; ++frame) {
        // Twelve steps carry both cameras from 6.5 to 9.5 seconds. That is past the one second
        // fade, which ends at 8, and before the end of the list at 11, so the quay is reached
        // while the player camera is still on.
        camera.update(frameAfter(0.25));
        loaded.update(frameAfter(0.25));
        EXPECT_TRUE(test::near(loaded.pose().origin, camera.pose().origin)) << "restored blend";
    }
    EXPECT_TRUE(test::near(loaded.pose().origin, {-5.0f, 1.0f, 0.0f})) << "the second word reached";
    EXPECT_EQ(host.cameraMode, CAMERA_MODE_PLAYER);
}

TEST_F(CameraCoreTest, ReadRestoresViewButNotProjection)
{
    CameraCore saved = make("tower");
    saved.setPose(lookingAlongX(Vector3{3.0f, 4.0f, 5.0f}), time);
    // 30 degrees differs from the default a new camera takes, so the saved projection and the
    // loaded camera's own one cannot be equal by chance.
    ASSERT_TRUE(saved.setFov(time, 30.0f));
    ASSERT_TRUE(saved.setEffect("crazy"));
    MemoryStream out;
    ASSERT_GT(saved.write(out), 0);

    CameraCore loaded = make();
    const Matrix4 ownProjection = loaded.projection();
    MemoryStream in = test::memoryStreamOf(test::contentsOf(out));
    ASSERT_GT(loaded.read(in), 0);
    EXPECT_EQ(loaded.name(), "tower");
    EXPECT_EQ(loaded.pose(), saved.pose());
    EXPECT_EQ(loaded.view(), saved.view());
    EXPECT_EQ(loaded.viewProjection(), saved.viewProjection());
    EXPECT_EQ(loaded.effect(), CameraCore::EFFECT_CRAZY);
    EXPECT_EQ(loaded.projection(), ownProjection) << "the stored projection is not taken";
    EXPECT_EQ(loaded.renderCamera().viewProjection, saved.viewProjection());
    // Written again with the saved projection, it is the same record.
    CameraCoreRecord again = loaded.record();
    // These are the parts in which the loaded camera keeps its own values. With them replaced, the
    // byte comparison of the two records shows that everything else came through the read
    // unchanged.
    again.projection = saved.projection();
    again.frustum = saved.frustum();
    MemoryStream first;
    MemoryStream second;
    ASSERT_GT(saved.write(first), 0);
    ASSERT_GT(again.write(second), 0);
    EXPECT_TRUE(test::contentsOf(first) == test::contentsOf(second));
}

TEST_F(CameraCoreTest, SavedNameIsTerminated)
{
    const std::string longName(200, 'n');
    const CameraCore saved = make(longName.c_str());
    // The stored name has room for 128 bytes including its end, so 200 characters are cut to 127.
    EXPECT_EQ(saved.name(), longName.substr(0, 127));
    MemoryStream out;
    ASSERT_GT(saved.write(out), 0);
    std::string bytes = test::contentsOf(out);
    // All 128 bytes of the stored name filled.
    bytes[127] = 'x';
    CameraCore loaded = make();
    MemoryStream in = test::memoryStreamOf(bytes);
    ASSERT_GT(loaded.read(in), 0);
    EXPECT_EQ(loaded.name(), longName.substr(0, 127));
}

TEST_F(CameraCoreTest, CutRecordChangesNothing)
{
    const CameraCore saved = make("tower");
    MemoryStream out;
    ASSERT_GT(saved.write(out), 0);
    const std::string bytes = test::contentsOf(out);
    // The cuts begin with an empty stream and go on in steps of 97 bytes, always short of the full
    // record. From 194 bytes on the whole 128 byte name is present, so a reader that stored fields
    // as it went would already have replaced "kept".
    for (size_t cut = 0; cut < bytes.size(); cut += 97) {
        ScopedLogger log;
        CameraCore loaded = make("kept");
        MemoryStream in = test::memoryStreamOf(bytes.substr(0, cut));
        EXPECT_LT(loaded.read(in), 0) << cut;
        EXPECT_EQ(loaded.name(), "kept") << cut;
    }
}

// A camera at `height` looking along +z (minus the third axis along -z),
// pitched down by `down` radians.
PoseMatrix pitchedDown(float height, float down)
{
    PoseMatrix pose;
    pose.rotation.row[0] = {1.0f, 0.0f, 0.0f};
    pose.rotation.row[1] = {0.0f, std::cos(down), -std::sin(down)};
    // The view direction is minus this row. For 30 degrees that is (0, -0.5, -0.866), so a
    // positive angle tilts the view below the horizon and a negative one above it.
    pose.rotation.row[2] = {0.0f, std::sin(down), std::cos(down)};
    // x and z are not zero, so the mirror test can see that reflection in a level plane changes
    // the height and leaves these two alone.
    pose.origin = {4.0f, height, -7.0f};
    return pose;
}

// `point` in the clip space of `viewProjection` (row vectors), measured
// against `plane`: above 0 on the kept side.
float clipSide(const platform::GfxPlane& plane, const Matrix4& viewProjection, const Vector3& point)
{
    // The point is a row vector with w = 1, so each clip component sums over the rows of one
    // column. There is no division by w: the sign against the plane is wanted, and dividing by a
    // negative w would flip it.
    float clip[4] = {};
    const float in[4] = {point.x, point.y, point.z, 1.0f};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            clip[column] += in[row] * viewProjection.m[row][column];
    return plane.a * clip[0] + plane.b * clip[1] + plane.c * clip[2] + plane.d * clip[3];
}

TEST_F(CameraCoreTest, TheMirrorViewReflectsThePoseInTheWaterAndGivesItBack)
{
    // The mirrored height is twice the plane point's height minus the camera's: 2 * 2 - 10 = -6, 2
    // * 0.5 + 1 = 2 and 2 * 1 - 4 = -2. The pitch changes its sign along with it.
    struct Case {
        const char* what;
        float height;
        float down;
        Vector3 planePoint;
        Vector3 planeNormal;
        float mirroredHeight;
    };
    const float thirty = test::PI / 6.0f;
    const Case cases[] = {
        {"a level camera keeps its axes", 10.0f, 0.0f, {0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, -6.0f},
        {"looking down 30 degrees looks up 30 degrees", 10.0f, thirty, {0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, -6.0f},
        {"below the plane it goes above", -1.0f, -test::PI / 8.0f, {3.0f, 0.5f, 9.0f}, {0.0f, 1.0f, 0.0f}, 2.0f},
        {"a tilted plane counts as level at its point's height", 4.0f, thirty, {-2.0f, 1.0f, 5.0f},
            {0.0f, 0.8f, 0.6f}, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraCore camera = make();
        const PoseMatrix before = pitchedDown(c.height, c.down);
        camera.setPose(before, time);
        const Matrix4 viewProjection = camera.viewProjection();

        // The returned plane is in the clip space of the mirrored camera. It has to be measured
        // with the viewProjection read after this call and not with the one kept above.
        const platform::GfxPlane clip = camera.beginMirrorView(c.planePoint, c.planeNormal, time);
        EXPECT_EQ(camera.mirrorSavedPose(), before);
        const PoseMatrix expected = pitchedDown(c.mirroredHeight, -c.down);
        EXPECT_TRUE(test::near(camera.pose().origin, {4.0f, c.mirroredHeight, -7.0f}));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_TRUE(test::near(camera.pose().rotation.row[axis], expected.rotation.row[axis])) << axis;
        EXPECT_TRUE(test::near(camera.renderCamera().pose.origin, camera.pose().origin)) << "the drawn camera moves";
        // What lies on the normal's side of the plane is kept, the rest cut.
        const Vector3 kept = c.planePoint + c.planeNormal * 0.5f;
        // Both points lie half a unit from the plane along its real normal. For the tilted case
        // this shows that the clip plane keeps the tilt, although the pose was reflected as if the
        // plane were level.
        const Vector3 cut = c.planePoint - c.planeNormal * 0.5f;
        EXPECT_GT(clipSide(clip, camera.viewProjection(), kept), 0.0f);
        EXPECT_LT(clipSide(clip, camera.viewProjection(), cut), 0.0f);

        camera.endMirrorView(time);
        // The comparison is exact, so the pose has to come from the saved copy; reflecting a
        // second time could leave rounding errors behind.
        EXPECT_EQ(camera.pose(), before);
        EXPECT_EQ(camera.viewProjection(), viewProjection) << "the projection is rebuilt as it was";
    }
}

// The views a camera asked for: the kind and the camera's height each.
struct RecordedDrawer final : RenderViewDrawer {
    int32_t mode = 0;
    std::vector<std::string> calls;
    int32_t cameraMode() const override { return mode; }
    void beginView(const CurrentTime&) override { calls.emplace_back("begin"); }
    void drawView(const RenderCamera& camera, int32_t kind) override
    {
        // The height is cut to a whole number to keep the text simple, so the tests use whole
        // heights. Keeping begin and draw in one list also fixes their order.
        calls.push_back("draw " + std::to_string(kind) + " at " + std::to_string(static_cast<int>(camera.pose.origin.y)));
    }
};

TEST_F(CameraCoreTest, RenderViewDrawsTheKindAskedForOrTheCamerasOwn)
{
    struct Case {
        const char* what;
        int32_t gameMode;
        int32_t cameraMode;
        int32_t kind;
        std::vector<std::string> calls;
    };
    // A kind asked for comes first, then the camera's own kind, then the one the game's mode
    // gives. The numbers in the expected texts are kinds: 2 is CK_POINTER, 5 is CK_SCRIPTED and 7
    // is CK_SCREEN. When following the mode in Stillframe not even beginView is called.
    const Case cases[] = {
        {"the screenshot's pointer view", MODE_GAME, CK_FOLLOW_MODE, CK_POINTER, {"begin", "draw 2 at 3"}},
        {"a screen draws no scene", MODE_GAME, CK_FOLLOW_MODE, CK_SCREEN, {"begin", "draw 7 at 3"}},
        {"following the mode: the mode's kind", MODE_GAME, CK_FOLLOW_MODE, CK_FOLLOW_MODE,
            {"begin", "draw 4 at 3"}},
        {"a camera of its own kind keeps it", MODE_GAME, CK_SCRIPTED, CK_FOLLOW_MODE, {"begin", "draw 5 at 3"}},
        {"following the mode in Stillframe: nothing", MODE_STILLFRAME, CK_FOLLOW_MODE, CK_FOLLOW_MODE, {}},
        {"a kind asked for in Stillframe is drawn", MODE_STILLFRAME, CK_FOLLOW_MODE, CK_POINTER,
            {"begin", "draw 2 at 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.cameraMode = c.gameMode;
        CameraCore camera = make();
        camera.setMode(c.cameraMode);
        camera.setPose(lookingAlongX(Vector3 {0.0f, 3.0f, 0.0f}), time);
        RecordedDrawer drawer;
        // The drawer reports a camera mode of its own, so it is set to the same mode as the host
        // to keep the two in agreement.
        drawer.mode = c.gameMode;
        // The result tells whether a view was drawn, so it must be false exactly when no calls are
        // expected.
        EXPECT_EQ(camera.renderView(drawer, c.kind, time), !c.calls.empty());
        EXPECT_EQ(drawer.calls, c.calls);
    }
}

// The game's view values as the sky leaves them: near, focus and far of the
// sky's record (to be replaced), its amount, and the near and far bases and
// coefficients the camera derives its range from.
constexpr std::array<float, 16> SKY_VIEW_VALUES = {
    0.5f, 6.0f, 50.0f, 0.8f, 0.1f, 0.01f, 4.0f, 0.5f, 0.4f, 1.0f, 0.9f, 1000.0f, 3000.0f, 1.0f, 1.0f, 1.0f};

// A camera at the origin looking along +x, with the depth-of-field pass on.
class CameraFocusTest : public CameraCoreTest {
protected:
    CameraFocusTest()
    {
        // The depth pass needs both of these values: a test below sets each of them to 0 in turn
        // and expects nothing to be written.
        host.video.pp_depth = 1;
        host.video.details = 2;
        // The host hands the camera a pointer to the fixture's own array, so the tests can read
        // what an update wrote directly from `values`.
        host.gameViewValues = &values;
        host.sourcePoses[CK_POINTER] = lookingAlongX(Vector3{});
    }
    void lookAt(float x, float y = 0.0f) { host.subject = {FocusSubject::LOOK_TARGET, Vector3{x, y, 0.0f}}; }
    // One update a twentieth of a second after the last.
    void step(CameraCore& camera)
    {
        // The time and its delta advance together, and the fixture's clock keeps running from one
        // camera to the next. Twenty steps make one second.
        time.world.time += 0.05;
        time.world.delta = 0.05;
        camera.update(time);
    }
    void steps(CameraCore& camera, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            step(camera);
    }

    std::array<float, 16> values = SKY_VIEW_VALUES;
};

TEST_F(CameraFocusTest, UpdateWritesNearFocusAndFarFromTheSkysDepthValues)
{
    // A direction 80 degrees away from the view, scaled to 3 metres below. Such a target is too
    // far to the side to be focused on, so the focus stays at the 12 metres it had.
    const float off = std::cos(80.0f * std::numbers::pi_v<float> / 180.0f);
    const float offSide = std::sin(80.0f * std::numbers::pi_v<float> / 180.0f);
    struct Case {
        const char* what;
        int32_t cameraMode;
        float firstTarget;   // metres ahead, for the first second
        Vector3 laterTarget; // for the rest
        float focus;
    } cases[] = {
        {"character camera", MODE_GAME, 5.0f, Vector3{5.0f, 0.0f, 0.0f}, 20.0f},
        {"third person", 11, 5.0f, Vector3{5.0f, 0.0f, 0.0f}, 20.0f},
        {"a look target 5 m ahead", MODE_OBSERVER, 12.0f, Vector3{5.0f, 0.0f, 0.0f}, 5.0f},
        {"a look target 80 degrees off", MODE_OBSERVER, 12.0f, Vector3{off, offSide, 0.0f} * 3.0f, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.cameraMode = c.cameraMode;
        host.sourcePoses[CK_CHARACTER] = host.sourcePoses[CK_THIRD_PERSON] = host.sourcePoses[CK_POINTER];
        // The cameras write into this shared array, so each case has to begin again from the sky's
        // values.
        values = SKY_VIEW_VALUES;
        CameraCore camera = make();
        lookAt(c.firstTarget);
        steps(camera, 20);
        host.subject.point = c.laterTarget;
        step(camera);
        // This holds just for the case where the focus has to move. The fixed 20 metres of the
        // character and third person cameras and the target off to the side are left out. From 12
        // towards 5, one step must still leave the focus above 6.
        if (c.focus != 20.0f && c.focus != c.firstTarget) {
            EXPECT_GT(values[DOF_FOCUS], c.focus + 1.0f) << "the focus moves with the filter's delay";
        }
        // Twenty more seconds let the filter settle to within a hundredth of the wanted distance.
        steps(camera, 400);
        const float f = values[DOF_FOCUS];
        EXPECT_NEAR(f, c.focus, 1e-2f);
        // The bases and coefficients come from slots 4 to 7 of the sky's values, and the range
        // grows with the square of the focus. At 5 metres near is 0.1 + 0.01 * 25 = 0.35 and far
        // is 4 + 0.5 * 25 = 16.5.
        EXPECT_NEAR(values[DOF_NEAR], 0.1f + 0.01f * f * f, 1e-3f);
        EXPECT_NEAR(values[DOF_FAR], 4.0f + 0.5f * f * f, 1e-2f);
        // The sky's slots stay as the sky wrote them.
        EXPECT_TRUE(std::equal(values.begin() + 3, values.end(), SKY_VIEW_VALUES.begin() + 3));
    }
}

TEST_F(CameraFocusTest, NothingIsWrittenWithoutViewValuesOrTheDepthPass)
{
    struct Case {
        const char* what;
        bool viewValues;
        int32_t ppDepth;
        int32_t details;
    } cases[] = {
        {"no view values", false, 1, 2},
        {"depth of field off", true, 0, 2},
        {"fixed pipeline", true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A host of its own is needed because the fixture's constructor has already switched the
        // depth pass on for the shared one.
        FakeCameraHost local;
        local.video.pp_depth = c.ppDepth;
        local.video.details = c.details;
        local.gameViewValues = c.viewValues ? &values : nullptr;
        local.subject = {FocusSubject::LOOK_TARGET, Vector3{-15.0f, 0.0f, 0.0f}};
        CameraCore camera(&local, "default", time);
        camera.update(time);
        EXPECT_EQ(values, SKY_VIEW_VALUES);
        // Beyond leaving the values alone, the update must not start the filter either, so no old
        // focus is waiting when the pass is switched on later.
        EXPECT_FALSE(camera.focus().filtering());
    }
}

TEST_F(CameraFocusTest, AJumpOrARestartStartsTheFocusOverAndASmallMoveDoesNot)
{
    struct Case {
        const char* what;
        float move; // along the view, towards the target 12 m ahead
        bool restart;
        bool startsOver;
    } cases[] = {
        {"a jump of 7 m", 7.0f, false, true},
        {"a move of 0.2 m", 0.2f, false, false},
        {"a restart", 0.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have moved the pointer's pose, so it goes back to the origin first;
        // the 12 metres to the target are measured from there.
        host.sourcePoses[CK_POINTER] = lookingAlongX(Vector3{});
        CameraCore camera = make();
        lookAt(12.0f);
        steps(camera, 400);
        ASSERT_NEAR(values[DOF_FOCUS], 12.0f, 1e-2f);
        host.sourcePoses[CK_POINTER] = lookingAlongX(Vector3{c.move, 0.0f, 0.0f});
        if (c.restart) {
            // Closer to the target at once, as a restart's new distance.
            lookAt(4.0f);
            camera.restart(false, time);
        }
        step(camera);
        // The wanted distance is the one from the new place: 12 - 7 = 5 after the jump, 12 - 0.2 =
        // 11.8 after the small move and 4 after the restart.
        const float wanted = c.restart ? 4.0f : 12.0f - c.move;
        if (c.startsOver) {
            // Starting over takes the new distance in a single step, so the values must be equal
            // and not merely close.
            EXPECT_FLOAT_EQ(values[DOF_FOCUS], wanted);
        } else {
            // The filter is still running here, so after one step the focus lies short of its
            // goal, somewhere above 11.8.
            EXPECT_GT(values[DOF_FOCUS], wanted + 1e-3f);
        }
    }
}

} // namespace
} // namespace kv
