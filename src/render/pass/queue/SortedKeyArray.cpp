#include "render/pass/queue/SortedKeyArray.h"

#include <algorithm>

namespace kv {

std::vector<DrawItem>& SortedKeyArray::findOrInsert(int32_t key)
{
    const auto place = std::lower_bound(entries_.begin(), entries_.end(), key,
        [](const DrawListEntry& entry, int32_t wanted) { return entry.key < wanted; });
    if (place != entries_.end() && place->key == key)
        return place->items;
    return entries_.insert(place, DrawListEntry{key, {}})->items;
}

void SortedKeyArray::emptyItems()
{
    for (DrawListEntry& entry : entries_)
        entry.items.clear();
}

} // namespace kv
