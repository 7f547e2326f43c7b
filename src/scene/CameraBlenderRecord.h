// The saved record of a camera's blender while the blender itself is still a
// stand-in: its two poses and its blend items, which are kept as the bytes
// they were read as, so that a saved game passes through unchanged.
#pragma once

#include "core/math/PoseMatrix.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kv {

class DataStream;

struct CameraBlenderRecord {
    // active (1), effect (96 + 128), reserved (4), command (724), envelope
    // (81), orientation (16), position (12), hasTarget (1), four poses (192).
    static constexpr int32_t ITEM_SIZE = 1 + 224 + 4 + 724 + 81 + 16 + 12 + 1 + 4 * 48;
    static_assert(ITEM_SIZE == 1255);
    using Item = std::array<uint8_t, ITEM_SIZE>;

    PoseMatrix startPose;
    PoseMatrix currentPose;
    std::vector<Item> items;

    // Bytes moved, or the first negative result; a failed read keeps what
    // the record held.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
