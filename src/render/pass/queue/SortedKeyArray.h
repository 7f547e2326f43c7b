// A draw list: entries held in ascending order of their 32-bit key, each
// with its items in ascending group distance. Distances closer than half a
// ten-thousandth count as equal and keep the order they came in, so the
// items of contexts that leave their distances 0 stay in insertion order.
// The queue empties the entries every frame but keeps them and their
// storage.
#pragma once

#include "render/pass/queue/RenderItem.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace kv {

struct DrawListEntry {
    int32_t key = 0;
    std::vector<RenderItem> items;
    // The greatest group distance among the items, NaNs left out; minus
    // infinity for none. Kept by the list: see findOrInsert.
    float farthest = -std::numeric_limits<float>::infinity();
};

class SortedKeyArray {
public:
    // Puts `item` into the entry with `key` (made at its sorted place when
    // missing), after every item whose group distance is not greater.
    void findOrInsert(int32_t key, const RenderItem& item);
    // The entry with `key`; none when there is none.
    const DrawListEntry* find(int32_t key) const;
    // Every entry's items dropped; the entries and their storage stay.
    void emptyItems();
    // Items of `object` left without a render object (it is going away):
    // the walk steps over them.
    void forget(const RenderObject* object);
    // Every entry freed.
    void release() { entries_.clear(); }

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    // An item's group distance is the list's to keep: what reaches the items
    // through here leaves the distances as they are.
    DrawListEntry& entry(int32_t index) { return entries_[static_cast<size_t>(index)]; }
    const DrawListEntry& entry(int32_t index) const { return entries_[static_cast<size_t>(index)]; }

private:
    std::vector<DrawListEntry> entries_;
};

} // namespace kv
