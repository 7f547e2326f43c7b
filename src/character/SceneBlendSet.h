// One record of a scene's blend-set list. Nothing fills a blend set beyond
// restoring it from a saved game, so a scene keeps what it read and writes it
// back; what the two values and an item's value mean is nobody's business
// but the saved game's.
#pragma once

#include "core/util/BlenderHeader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class DataStream;

struct SceneBlendSetItem {
    int32_t value = 0;
    BlenderHeader envelope;
    std::string name;
};

struct SceneBlendSet {
    // The smallest stored set and item: the three int32s; the value, the
    // envelope and an empty name.
    static constexpr int32_t MIN_RECORD_SIZE = 3 * 4;
    static constexpr int32_t MIN_ITEM_SIZE = 4 + BlenderHeader::RECORD_SIZE + 2;

    int32_t first = 0;
    int32_t second = 0;
    std::vector<SceneBlendSetItem> items;

    // Frees the items (count 0) and zeroes the second value.
    void clear();
    // The two values, the item count and the items (value, envelope,
    // uint16-counted name); bytes or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // An item count that is negative or more than the stream can hold, and a
    // name longer than 127, are refused (-1) before they are read.
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
