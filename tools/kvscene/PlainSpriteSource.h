// A sprite model (.sprite) from a plain description a game maker writes by
// hand. A text of lines:
//
//     # the chart screen
//     element background chart-paper
//       place 0 0 640 480
//     element route chart-route
//       place 120 80 200 160
//       depth 0.5
//       animated
//       has-alpha
//
// "element <id> [<texture>]" begins an element (no texture: an empty texture
// name); the lines after it set its fields: "place <x> <y> <dx> <dy>" (whole
// numbers from -32768 to 32767), "depth <number>", "animated", "has-alpha"
// and "flags <n>" (further property bits, kept as written). Elements keep
// their line order. Ids are unique, in lower case (sprites look their
// elements up by lower-cased names) and, like textures, hold at most 127
// characters. Numbers are read in the C locale; blank lines and lines
// starting with "#" are passed over.
#pragma once

#include "kvscene/SceneDataWriter.h"
#include "scene/sprite/KvModelSprite.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The sprite model of a plain description; every problem is one line of
// `problems` ("line 3: ..."), and the model holds what could be read.
std::unique_ptr<KvModelSprite> parsePlainSprite(std::string_view text, std::vector<std::string>& problems);

// The .sprite bytes of a plain description, written by the model's own
// writer.
SceneSourceResult compilePlainSprite(std::string_view text);

} // namespace kv
