// The camera command language, as far as the stand-in scene reads it: a
// list of commands separated by ';', each a word followed by numbers
// separated by blanks ("fov 60; move 0 1 -3 2.5"). A camera's blender plays
// a parsed list.
#pragma once

#include <string>
#include <vector>

namespace kv {

struct CameraCommand {
    std::string name;
    std::vector<float> values;
};

// False (logged) for a text without commands ("Expected commands for camera.
// Found empty string") or with a value that is no number ("Can't parse
// camera command [%s]"); `out` is then left empty.
[[nodiscard]] bool parseCameraCommands(const std::string& text, std::vector<CameraCommand>& out);

} // namespace kv
