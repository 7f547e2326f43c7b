/*
 * Empties a blend set and copies it to and from a stream, with the item count ahead of the items
 * so that reading can size the list first.
 */
#include "character/SceneBlendSet.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

void SceneBlendSet::clear()
{
    items.clear();
    second = 0;
}

int32_t SceneBlendSet::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(first)(second)(static_cast<int32_t>(items.size()));
    for (const SceneBlendSetItem& item : items)
        out(item.value).record(item.envelope).string16(item.name);
    return out.result();
}

int32_t SceneBlendSet::read(DataStream& stream)
{
    int32_t count = 0;
    FieldReader in(stream, "scene blend set");
    // first and second are stored straight away, so they may change even when the count is refused
    // and the items stay as they were.
    in(first)(second).count(count, MIN_ITEM_SIZE);
    if (in.failed())
        return in.result();
    // Items already held are overwritten; fewer leaves only the new count.
    items.resize(static_cast<size_t>(count));
    for (SceneBlendSetItem& item : items) {
        item.name.clear();
        in(item.value).record(item.envelope).string16(item.name);
        if (in.failed())
            break;
    }
    return in.result();
}

} // namespace kv
