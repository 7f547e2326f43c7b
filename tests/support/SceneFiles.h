// A game's scene files for tests, made by kvscene's writers from sources of
// the tests' own: default light sets, skies and scene data. The scenes
// "harbour" and "lighthouse" place what tests look for: the cube (with its
// bone "top"), the lamp a quarter unit above it and the sprite "screen";
// the lighthouse also the water "sea", which the cube's shadow falls on.
// Both have the same waypoint set (.wp): see sceneWaypointsSource. The
// sprite "screen" is a chart: its background shows from the start, its
// route waits for a script. The test games' screen has no elements, so that
// its saved record is the one a scene without resources writes.
#pragma once

#include "core/stream/MemoryStream.h"
#include "kvscene/PlainPoseSource.h"
#include "kvscene/PlainSpriteSource.h"
#include "kvscene/PoseRecordWriter.h"
#include "kvscene/SceneDataWriter.h"
#include "kvscene/SceneFileWriter.h"
#include "scene/pose/KvPose.h"
#include "support/StreamBytes.h"

#include <memory>
#include <string>

namespace kv::test {

// A default light set's source: a dim blue-grey ambient and soft shadows
// blurred as far as the shadow settings' default (1.5 texels), the rest the
// parser's defaults.
inline constexpr const char* TEST_LIGHT_SET_SOURCE = "exterior\nambient 60 64 80\nshadow\nsoft 1.5\n";
// A sky's source: a blue day, every other part taking its values.
inline constexpr const char* TEST_SKY_SOURCE = "[day]\n(clear)\nskycolor 120 160 220\n";
inline constexpr const char* HARBOUR_SCENE_SOURCE =
    "scene harbour\nmodel cube cube 0 0 0\nmodel lamp lamp 0 0.25 0\nsprite screen screen 0 0 0\n";
inline constexpr const char* LIGHTHOUSE_SCENE_SOURCE = "scene lighthouse\nmodel cube cube 0 0 0\n"
                                                       "model sea sea 0 0 0\nmodel lamp lamp 0 0.25 0\n"
                                                       "sprite screen screen 0 0 0\n";

inline constexpr const char* TEST_SCREEN_SPRITE_SOURCE = "element background chart-paper\nelement route chart-route\n";
inline constexpr const char* TEST_BARE_SCREEN_SOURCE = "# a screen without elements\n";

// The compiled bytes, as kvscene writes them; "" when the writer refused.
inline std::string compiledLightSet(const std::string& name, const char* source = TEST_LIGHT_SET_SOURCE)
{
    SceneSourceResult result = compileLightSetSource(source, name);
    return result.written ? contentsOf(result.bytes) : std::string();
}
inline std::string compiledSky(const char* source = TEST_SKY_SOURCE)
{
    SceneSourceResult result = compileSkySource(source, "test sky");
    return result.written ? contentsOf(result.bytes) : std::string();
}
inline std::string compiledSprite(const char* source = TEST_SCREEN_SPRITE_SOURCE)
{
    SceneSourceResult result = compilePlainSprite(source);
    return result.written ? contentsOf(result.bytes) : std::string();
}
inline std::string compiledScene(const char* source)
{
    SceneSourceResult result = compileSceneSource(source);
    return result.written ? contentsOf(result.bytes) : std::string();
}

// The text source of the test scenes' waypoint set, written by the pose
// writer: the points "start" (one unit before the origin) and "aim_cube"
// (half a unit), the trigger "gate" (two units to the right, a unit each
// way) and the camera "default" (where the default camera stands, three
// units before the origin, looking along +z). Without `trigger` the set has
// no "gate": a test that counts the scene's objects need not count its
// trigger.
inline std::string sceneWaypointsSource(bool trigger = true)
{
    struct Placed {
        KvPoseKind kind;
        const char* name;
        Vector3 at;
    };
    const Placed placed[] = {{KVPOSE_POINT, "start", {0.0f, 0.0f, -1.0f}},
        {KVPOSE_POINT, "aim_cube", {0.0f, 0.0f, -0.5f}}, {KVPOSE_TRIGGER, "gate", {2.0f, 0.0f, 0.0f}},
        {KVPOSE_CAMERA, "default", {0.0f, 0.0f, -3.0f}}};
    MemoryStream text;
    for (const Placed& each : placed) {
        if (!trigger && each.kind == KVPOSE_TRIGGER)
            continue;
        std::unique_ptr<KvPose> pose = KvPose::create(each.kind);
        pose->setName(each.name);
        pose->pose = PoseMatrix::translation(each.at);
        (void)pose->setSize(Vector3{1.0f, 1.0f, 1.0f});
        if (KvPose::print(*pose, text) < 0)
            return std::string();
    }
    return contentsOf(text);
}

// A waypoint set compiled as kvscene compiles it; "" when refused.
inline std::string compiledWaypoints(const std::string& source = sceneWaypointsSource())
{
    SceneSourceResult result = compileWaypointSource(source, "test waypoints");
    return result.written && result.problems.empty() ? contentsOf(result.bytes) : std::string();
}

// A waypoint set of a plain description (kvscene posetext, then kvscene
// waypoints); "" when refused.
inline std::string compiledPlainWaypoints(const char* plain)
{
    SceneSourceResult text = compilePlainPoses(plain);
    if (!text.written || !text.problems.empty())
        return std::string();
    return compiledWaypoints(contentsOf(text.bytes));
}

} // namespace kv::test
