// Scene data files (.ms4) from a scene description of our own, a text of
// lines:
//
//     # the harbour at dusk
//     scene harbour
//     model cube cube 0 0 0
//     sprite screen screen 0 2.5 -3
//     pose Trigger door 1 0 -2
//
// "scene <name>" names the scene (once); "model <instance> <modeldata> <x y z>"
// and "sprite <instance> <spritedata> <x y z>" place a model or a sprite at
// that point, unturned, in line order. "pose <kind> <name> <x y z>" stores a
// pose of that kind (a kind name of the pose family: Point, Trigger, Model,
// Camera, Particle, Light, Volume) with the kind's initial values at that
// point, unturned; the poses keep their line order and their names are
// unique. "light <point|direct> <id>" stores a light record, described by
// the lines after it as kvscene's plain light text has them ("diffuse",
// "at", "radius", "lightsets", ...; see PlainLightSource) up to the next
// line of another kind; ids are unique, and the scene's name, "." and the
// id (the name the engine gives the light) fit in 127 characters. Numbers
// are read in the C locale, with a point as the decimal point. Blank lines
// and lines starting with "#" are passed over. Names hold at most 127
// characters, and instance names are unique in a scene, as the scene itself
// wants them.
//
// Lines right after a model line give that model's properties, as kvmodel's
// source has them: "rule <id> <animation> <speed> [flags]" adds an animation
// to the model's rule of that id, and "texture-set <n>" sets its texture set.
//
// Visibility areas and portals come from "area", "portal", "exclude" and
// "hide" lines (see PlainAreaSource).
#pragma once

#include "core/resource/kinds/KvSceneDataInstance.h"
#include "kvscene/SceneDataWriter.h"

#include <string_view>

namespace kv {

// The bytes of a scene data file.
[[nodiscard]] bool writeSceneFile(const KvSceneDataInstance& scene, MemoryStream& out);

// Parses a scene description; every problem is one line of `problems`
// ("line 3: ..."), and the scene holds what could be read.
void parseSceneSource(std::string_view text, KvSceneDataInstance& scene, std::vector<std::string>& problems);

// Parses and writes; the bytes are made all the same when the source has
// problems, of what could be read.
SceneSourceResult compileSceneSource(std::string_view text);

} // namespace kv
