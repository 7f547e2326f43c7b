// A draw list: entries held in ascending order of their 32-bit key, each
// with a growable array of draw items. The contexts insert their items while
// they test their visibility; the queue empties the arrays every frame but
// keeps the entries and their storage.
#pragma once

#include "render/pass/queue/DrawItem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

struct DrawListEntry {
    int32_t key = 0;
    std::vector<DrawItem> items;
};

class SortedKeyArray {
public:
    // The item array of the entry with `key`, made at its sorted place when
    // missing.
    std::vector<DrawItem>& findOrInsert(int32_t key);
    // Every entry's items dropped; the entries and their storage stay.
    void emptyItems();
    // Every entry freed.
    void release() { entries_.clear(); }

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    DrawListEntry& entry(int32_t index) { return entries_[static_cast<size_t>(index)]; }
    const DrawListEntry& entry(int32_t index) const { return entries_[static_cast<size_t>(index)]; }

private:
    std::vector<DrawListEntry> entries_;
};

} // namespace kv
