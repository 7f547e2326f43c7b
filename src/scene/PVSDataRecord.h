// A camera's record of what it sees of the scene's visibility areas, while
// scenes have no areas yet: the two flags and no area, portal or current
// area. A record that lists any is refused until the areas exist.
#pragma once

#include <cstdint>

namespace kv {

class DataStream;

struct PVSDataRecord {
    // The camera lies in no area: with no areas every one counts as seen.
    uint8_t outside = 1;
    // Sized to the scene's areas (done when the camera is built).
    uint8_t valid = 1;

    // outside, valid, then three empty lists (areas, portals, current
    // areas); 14 bytes or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
