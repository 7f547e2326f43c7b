// An object named by an area or a portal: the registration index of the
// object that bears the name (-1 while none is registered) and the name in
// a fixed buffer. Stored as it lies in memory, 132 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv {

class DataStream;

struct PVSNamedObject {
    static constexpr int32_t NAME_SIZE = 128;
    static constexpr int32_t RECORD_SIZE = 4 + NAME_SIZE;

    int32_t index = -1;
    char name[NAME_SIZE] = {};

    // The name up to its terminator (always within the buffer).
    std::string_view nameView() const;
    // Longer names are cut to fit with their terminator.
    void setName(std::string_view text);

    // 132 bytes, the name buffer zero-padded; bytes or negative.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // A stored name without a terminator is cut at the buffer's last byte.
    [[nodiscard]] int32_t read(DataStream& stream);
};

static_assert(sizeof(PVSNamedObject) == PVSNamedObject::RECORD_SIZE);
static_assert(offsetof(PVSNamedObject, index) == 0);
static_assert(offsetof(PVSNamedObject, name) == 4);

} // namespace kv
