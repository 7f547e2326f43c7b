// A scene's rain map (.rain header and .raindata map) from a plain
// description of a height field, in place of the map the engine's generator
// renders from the scene. A text of lines:
//
//     # the lighthouse rock: 30 x 20 units, a roofed tower, the sea to the east
//     samples 4
//     origin -15 0 -10
//     cells 3 2
//     ground 0.5
//     box -3 -3 3 3 6
//     hole 10 -10 15 10
//     intensity 1.2
//     drop-colour 0.6 0.6 0.7
//
// The map: "samples <n>" samples per unit along X and Z (1..12; the setup's
// value too, default 4), "origin <x y z>" the map's corner (lowest X, the
// height base, lowest Z), "cells <width> <height>" cells of 10 x 10 units
// along X and Z (0..64 each). The heights, applied in line order to every
// sample point (x, z) of the map, nothing met until a line says otherwise:
// "ground <h>" puts every point at height h, "box <x0> <z0> <x1> <z1> <top>"
// raises the points with x0 <= x < x1 and z0 <= z < z1 to top (a roof: rain
// stops there), "hole <x0> <z0> <x1> <z1>" makes them meet nothing. Heights
// are kept in 1/32 units, saturated to -1024..+1023.97.
//
// The setup, every key optional (the defaults of RainSetup): "intensity <f>",
// "drop-scale <min> <max>", "drop-length <n>", "drop-variants <n>",
// "texture-columns <n>", "drop-params <a> <b>", "drop-speed <n>",
// "drop-colour <r g b>", "ripple-params <a> <b>", "ripple-falloff <f>",
// "ripple-speed <n>", "ripple-colour <r g b>", "reserved <a> <b> <c>",
// "bounds <x y z> <x y z>", "drop-texture <name>", "ripple-texture <name>".
//
// Numbers are read in the C locale; blank lines and lines starting with "#"
// are passed over. The header's name is the one the caller gives (kvscene:
// the output file's stem).
#pragma once

#include "core/stream/MemoryStream.h"
#include "scene/kinds/KvRainMapData.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct RainSourceResult {
    MemoryStream header;
    MemoryStream data;
    // One line each ("line 3: ..."); nothing is written when there are any.
    std::vector<std::string> problems;
    bool written = false;
};

// The rain map of a plain description, setup and grid; every problem is one
// line of `problems`, and the map holds what could be read.
void parsePlainRain(std::string_view text, KvRainMapData& rain, std::vector<std::string>& problems);

// The .rain and .raindata bytes of a plain description, written by the rain
// map's own writers.
RainSourceResult compilePlainRain(std::string_view text, std::string_view name);

} // namespace kv

namespace kv {

// kvscene's rain command: compiles the description read from `sourcePath`
// and writes `rainPath` and, beside it, the same name with ".raindata";
// problems go to stderr. The exit status: 0 written, 1 not.
int writePlainRainFiles(const std::string& sourcePath, std::string_view text, const std::string& rainPath);

} // namespace kv
