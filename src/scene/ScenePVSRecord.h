// The scene's visibility registry as saved while scenes have no areas,
// portals or registered objects yet: an empty areas-and-portals block and
// no registration slot. A record that holds any is refused until they exist.
#pragma once

#include <cstdint>

namespace kv {

class DataStream;

struct ScenePVSRecord {
    static constexpr int32_t RECORD_SIZE = 3 * 4;

    // Area count, portal count, slot count: 12 bytes or negative.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
