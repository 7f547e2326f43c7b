// A game's scene files for tests, made by kvscene's writers from sources of
// the tests' own: default light sets, skies and scene data. The scenes
// "harbour" and "lighthouse" place what tests look for: the cube (with its
// bone "top"), the lamp a quarter unit above it and the sprite "screen";
// the lighthouse also the water "sea", which the cube's shadow falls on.
#pragma once

#include "kvscene/SceneDataWriter.h"
#include "kvscene/SceneFileWriter.h"
#include "support/StreamBytes.h"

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
inline std::string compiledScene(const char* source)
{
    SceneSourceResult result = compileSceneSource(source);
    return result.written ? contentsOf(result.bytes) : std::string();
}

} // namespace kv::test
