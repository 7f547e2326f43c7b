// Poses from a plain description a game maker can write by hand, turned into
// the pose text form (where numbers travel as the hex of their bytes) by the
// engine's own pose printer. A text of lines:
//
//     # the keeper's yard
//     pose Trigger door 1 0 -2
//       size 1 2 0.5
//     pose Model $villager 3 0 1 turn 90
//       model $villager
//     pose Volume yard 0 0 0
//       point 4 0 0
//       point 0 0 4
//
// "pose <kind> <name> <x y z> [turn <degrees>]" begins a pose of that kind
// (Point, Trigger, Model, Camera, Particle, Light, Volume) standing at the
// point, turned about the vertical axis by the degrees; the lines after it
// set its fields: "size <x y z>", "model <name>" (the model of a Model pose,
// the effect of a Particle pose, the light data of a Light pose), "animation
// <name>", "face-animation <name>", "texture <n>" and "point <x y z>" (a
// point of a Model pose's trajectory or a Volume pose's outline). Numbers
// are read in the C locale. Blank lines and lines starting with "#" are
// passed over; names are unique and hold at most 127 characters.
#pragma once

#include "kvscene/SceneDataWriter.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class KvPose;

// The poses of a plain description, in line order; every problem is one line
// of `problems` ("line 3: ..."), and the poses hold what could be read.
std::vector<std::unique_ptr<KvPose>> parsePlainPoses(std::string_view text, std::vector<std::string>& problems);

// The pose text form of a plain description, written unless a pose could not
// be printed.
SceneSourceResult compilePlainPoses(std::string_view text);

} // namespace kv
