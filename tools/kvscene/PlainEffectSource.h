// A particle effect (.effect) from a plain description a game maker writes
// by hand. A text of lines:
//
//     # the lamp's smoke
//     effect lighthouse_smoke
//     type system
//     sound amb_smoke
//     layer smoke
//       shape box -0.1 0 -0.1 0.1 0.1 0.1
//       period 2 0.5
//       loop
//       emission-a 0 0 1 20
//       life-a 2
//       life-b 3
//       velocity-y 0.4
//       size 0 0.1 1 0.5
//       alpha 0 0 0.2 0.6 1 0
//       material diffuse smoke_puff
//       material opacity 0.8
//       modes 0 0 5
//       max-points 200
//       replace oldest
//
// Before the first layer: "effect <name>", "type <billboard|system|n>" and
// "sound <name>" (each at most once; names at most 127 characters).
// "layer <name>" begins a layer; the lines after it set its fields:
//
//   shape box <min x y z> <max x y z> | shape sphere <inner> <outer> |
//   shape point; offset <x y z> (added to every birth position); jitter
//   <x y z>; period <seconds> [<variance>]; loop; gravity <g>; drag <k>
//   [<mode 0..8>]; frame-rate <min> <max>; frame-mode <over-life|rate|
//   first>; rotation-offset <min> <max> (radians); colour <r g b a>;
//   modes <word0> <word1> <word2> (the material's mode words, the third
//   the blend mode); time-scale <n>; size-multiplier <n>; camera-offset
//   <n>; draw-order <n>; min-details <n>; max-points <n>; orientation
//   <0..5>; replace <none|oldest|random>; kill-box <min x y z> <max x y z>;
//   frames <count> <row height>; columns <count> <column width>; the
//   switches random-start-frame, random-frame-direction,
//   random-rotation-direction, random-flip-h, random-flip-v,
//   velocity-stretch and world-points; and "material <line>", a line of
//   the material text form (kvmaterial: "diffuse <texture>", "opacity
//   <n>", ...), as many as the material needs.
//
// Curves take one number (the same all along) or pairs "<t> <value>" with
// t rising from 0 to 1, joined by straight lines and held level before the
// first pair and after the last: velocity-x, velocity-y, velocity-z,
// speed-a, speed-b, life-a, life-b, emission-a, emission-b (cumulative
// counts), size-factor-a, size-factor-b, rotation-factor-a,
// rotation-factor-b over the emitter's cycle; size, rotation, red, green,
// blue, alpha and stretch over a point's life.
//
// What a layer does not set: a time scale, size multiplier and colour of
// 1, size and rotation factors of 1, one frame row and one column each the
// whole texture, a fresh material; everything else 0. Numbers are read in
// the C locale; blank lines and lines starting with "#" are passed over.
#pragma once

#include "kvscene/SceneDataWriter.h"
#include "scene/particle/KvParticleData.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The effect of a plain description; every problem is one line of
// `problems` ("line 3: ..."), and the effect holds what could be read.
std::unique_ptr<KvParticleData> parsePlainEffect(std::string_view text, std::vector<std::string>& problems);

// The .effect bytes of a plain description, written by the effect's own
// writer.
SceneSourceResult compilePlainEffect(std::string_view text);

} // namespace kv
