/*
 * Loads a table of bone names and weights from a stream and looks entries up by name. The table is
 * built aside and moved into entries only once every record has been read, so a failed read leaves
 * the map empty, and create then hands out null. Lookup is a binary search, so the stream must
 * deliver the entries sorted by name; nothing here sorts them.
 */
#include "model/anim/AnimationMapData.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceSlot.h"
#include "core/stream/FieldReader.h"

#include <algorithm>
#include <string>

namespace kv {

// A zero weight masks its index. Index 0 is also masked by a nonzero weight[3], so weight[0] = 1
// with weight[3] = 0.5 still masks it. An index out of range masks nothing.
bool TrackerMapEntry::masks(int32_t maskIndex) const
{
    if (maskIndex < 0 || maskIndex >= TRACKING_WEIGHT)
        return false;
    return weight[static_cast<size_t>(maskIndex)] == 0.0f || (maskIndex == 0 && weight[3] != 0.0f);
}

int32_t AnimationMapData::create(ResourceSlot& slot, DataStream& stream, std::unique_ptr<AnimationMapData>& out)
{
    out = std::make_unique<AnimationMapData>();
    const int32_t result = out->read(stream, slot.nameView());
    if (result < 0)
        out.reset();
    return result;
}

int32_t AnimationMapData::read(DataStream& stream, std::string_view name)
{
    entries.clear();
    FieldReader in(stream, "animation map");
    int32_t count = 0;
    in.count(count, static_cast<int32_t>(sizeof(TrackerMapEntry)));
    std::vector<TrackerMapEntry> read(in.failed() ? 0 : static_cast<size_t>(count));
    bool named = true;
    for (TrackerMapEntry& entry : read) {
        in.bytes(entry.boneName.data(), TrackerMapEntry::NAME_BYTES);
        for (float& weight : entry.weight)
            in(weight);
        if (in.failed())
            break;
        // A name that fills its whole buffer has no end to compare by.
        const auto end = std::find(entry.boneName.begin(), entry.boneName.end(), '\0');
        if (end == entry.boneName.end()) {
            named = false;
            break;
        }
        // Clears what the stream held after the terminator, so equal names have equal buffers.
        std::fill(end, entry.boneName.end(), '\0');
    }
    if (in.failed() || !named) {
        const std::string shown(name);
        logger().error("Failed read animation map [%s] data", shown.c_str());
        return in.failed() ? in.result() : -1;
    }
    entries = std::move(read);
    return in.result();
}

const TrackerMapEntry* AnimationMapData::findEntry(std::string_view boneName) const
{
    const auto found = std::lower_bound(entries.begin(), entries.end(), boneName,
                                        [](const TrackerMapEntry& entry, std::string_view key) { return entry.nameView() < key; });
    // lower_bound stops at the first name not less than the key, which may be a different one.
    if (found == entries.end() || found->nameView() != boneName)
        return nullptr;
    return &*found;
}

} // namespace kv
