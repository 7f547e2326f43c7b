#include "render/pass/queue/SortedKeyArray.h"

#include <algorithm>
#include <limits>

namespace kv {
namespace {

// Group distances are compared in ten-thousandths, rounded: nearly equal
// distances (one element part seen from two models at the same place) do
// not reorder. Rounding half away from zero gives a positive count exactly
// from one half up (NaN from neither), so the comparison says it without
// the call to round, which every step of every insert's search paid for.
bool drawnAfter(float existing, float incoming)
{
    return (existing - incoming) * 10000.0f >= 0.5f;
}

} // namespace

void SortedKeyArray::findOrInsert(int32_t key, const RenderItem& item)
{
    auto place = std::lower_bound(entries_.begin(), entries_.end(), key,
        [](const DrawListEntry& entry, int32_t wanted) { return entry.key < wanted; });
    if (place == entries_.end() || place->key != key)
        place = entries_.insert(place, DrawListEntry{key, {}});
    std::vector<RenderItem>& items = place->items;
    const bool appended = !drawnAfter(place->farthest, item.groupDistance);
    if (item.groupDistance > place->farthest)
        place->farthest = item.groupDistance;
    // Whether an item is drawn after the new one grows with its distance (a
    // float difference and product keep their order) and a NaN never is: when
    // the farthest is not, none is, and the search below would end at the
    // end. Items mostly come in nearest first, so this is the common case.
    if (appended) {
        items.push_back(item);
        return;
    }
    // The first item drawn after the new one; equal ones stay before it.
    size_t low = 0;
    size_t high = items.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (drawnAfter(items[middle].groupDistance, item.groupDistance))
            high = middle;
        else
            low = middle + 1;
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(low), item);
}

const DrawListEntry* SortedKeyArray::find(int32_t key) const
{
    const auto place = std::lower_bound(entries_.begin(), entries_.end(), key,
        [](const DrawListEntry& entry, int32_t wanted) { return entry.key < wanted; });
    return place != entries_.end() && place->key == key ? &*place : nullptr;
}

void SortedKeyArray::emptyItems()
{
    for (DrawListEntry& entry : entries_) {
        entry.items.clear();
        entry.farthest = -std::numeric_limits<float>::infinity();
    }
}

void SortedKeyArray::forget(const RenderObject* object)
{
    for (DrawListEntry& entry : entries_)
        for (RenderItem& item : entry.items)
            if (item.renderObject == object)
                item.renderObject = nullptr;
}

} // namespace kv
