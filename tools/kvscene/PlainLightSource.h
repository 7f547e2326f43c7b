// Light record files from a plain description of our own: the lights are
// made and written with the engine's own light classes, one record after
// the other in source order.
#pragma once

#include "kvscene/SceneDataWriter.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class KvLight;
class PlainLightParser;

// Every light of the description, in source order. Lines:
//   light <point|direct> <id>          begins a light (ids are unique)
//   diffuse <r g b>                    its colour
//   at <x y z>                         the pose's origin
//   turn <degrees> / tilt <degrees>    the pose turned about the vertical
//                                      axis / tilted about the x axis (a
//                                      direct light shines along the third)
//   radius <r>, distance <d>           reach (distance: direct lights only)
//   ranged, hidden                     the flag bits of those names
//   bone <name>, offset <x y z>        the bone followed and the offset to it
//   lightsets <morning day evening nighttime>
//   material <exterior|interior|both>, mode <none|hollywood>
//   texture <name> [<name>]            projected textures (two: direct only)
// "#" starts a comment line. Each line that cannot be taken is a problem.
std::vector<std::unique_ptr<KvLight>> parsePlainLights(std::string_view text, std::vector<std::string>& problems);

// The same lines one at a time, for a text that holds lights among lines of
// its own (a scene description): a light's lines follow its light line.
class PlainLightLines {
public:
    explicit PlainLightLines(std::vector<std::string>& problems);
    ~PlainLightLines();
    PlainLightLines(const PlainLightLines&) = delete;
    PlainLightLines& operator=(const PlainLightLines&) = delete;

    // Whether a line of that first word belongs to a light's description.
    [[nodiscard]] static bool takes(std::string_view word);
    void line(int32_t number, const std::vector<std::string_view>& words);
    // Ends the current light's lines: a light field after it is a problem.
    void close();
    // The lights made so far, in line order.
    std::vector<std::unique_ptr<KvLight>> take();

private:
    std::unique_ptr<PlainLightParser> parser_;
};

// The light records of the description; written unless a record could not be.
SceneSourceResult compilePlainLights(std::string_view text);

} // namespace kv
