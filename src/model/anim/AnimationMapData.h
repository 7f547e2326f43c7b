// A tracker map (.amap): for every bone name, how strongly the animations of
// each mask index move the bone and how strongly the bone follows a look
// target. One map per model, or the shared map "default".
#pragma once

#include "core/resource/ResourceData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kv {

class DataStream;
class ResourceSlot;

struct TrackerMapEntry {
    static constexpr int32_t NAME_BYTES = 128;
    // weight[0..3]: the animations of that mask index (0 the body channel, 3
    // the face channel and the action rules); a zero masks the bone for that
    // index, and a non-zero weight[3] masks it for index 0 as well.
    static constexpr int32_t TRACKING_WEIGHT = 4;
    static constexpr int32_t WEIGHT_COUNT = 5;

    std::array<char, NAME_BYTES> boneName {};    // zero-terminated
    std::array<float, WEIGHT_COUNT> weight {};

    std::string_view nameView() const { return boneName.data(); }
    float trackingWeight() const { return weight[TRACKING_WEIGHT]; }
    // Whether the animations of that mask index leave the bone alone.
    bool masks(int32_t maskIndex) const;
};
static_assert(sizeof(TrackerMapEntry) == 148 && std::is_standard_layout_v<TrackerMapEntry>);

class AnimationMapData final : public ResourceData {
public:
    // Ascending byte order of the names, as the file stores them.
    std::vector<TrackerMapEntry> entries;

    // The manager's header reader, reporting under the slot's name.
    [[nodiscard]] static int32_t create(ResourceSlot& slot, DataStream& stream, std::unique_ptr<AnimationMapData>& out);
    // An int32 count, then the 148-byte entries. Bytes read or negative:
    // a hostile count or a name without its terminator is refused and
    // reported under `name`, and the entries stay empty.
    [[nodiscard]] int32_t read(DataStream& stream, std::string_view name);

    // The entry of a bone (binary search), or null.
    const TrackerMapEntry* findEntry(std::string_view boneName) const;
};

} // namespace kv
