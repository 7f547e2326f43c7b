// The saved form of a scene's screen actions: the selected screen's name, the
// flags, the cursor and two values nothing reads yet but the record keeps.
// It is part of the scene's save record.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class DataStream;

struct SceneActionInstanceRecord {
    // Registered with the screen-action data (pushed with the scene).
    static constexpr uint32_t FLAG_PUSHED = 0x2;

    std::string screen;
    uint32_t flags = 0;
    int32_t cursor = 0;
    int32_t first = -1;
    int32_t second = -1;

    // uint16-counted name, flags, cursor, the second value, then the first;
    // bytes or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // A restored record is not pushed. A name longer than 127 is refused
    // (-1) before it is read; the record changes only when all was read.
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
