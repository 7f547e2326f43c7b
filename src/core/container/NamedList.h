// A fixed-size name over a growable list of records (the record of a screen
// of actions, of a queued script event, of a quest table), and a table of
// named lists kept sorted by name with one operation, find-or-add.
//
// Names hold at most 127 characters and a terminator, the rest of the buffer
// zero. They compare byte by byte as unsigned values (strcmp): case matters,
// "Abc" sorts before "abc", and a prefix sorts before the longer name.
#pragma once

#include "core/container/DynArray.h"
#include "core/container/GrowthRule.h"
#include "core/util/StringUtils.h"

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace kv {

// A C text as a view; null reads as empty.
inline std::string_view listNameView(const char* text)
{
    return std::string_view(text ? text : "");
}

template <typename Record>
struct NamedList {
    char name[NAME_CAPACITY] = {};
    DynArray<Record> items;

    NamedList() = default;
    explicit NamedList(const char* text) { copyString128(name, listNameView(text)); }

    // Frees the list's block; the name stays.
    void clear() { items.release(); }
};

// The element of a NamedListTable: the list first, then its name.
template <typename Record>
struct NamedListEntry {
    DynArray<Record> list;
    char name[NAME_CAPACITY] = {};

    NamedListEntry() = default;
    explicit NamedListEntry(const char* text) { copyString128(name, listNameView(text)); }
};

struct NamePosition {
    size_t index = 0; // the entry found, or where the key belongs
    bool found = false;
};

// Binary search of `key` among `count` names sorted by strcmp; nameAt(i) gives
// the i-th name.
template <typename NameAt>
NamePosition findNamePosition(size_t count, const char* key, NameAt nameAt)
{
    size_t low = 0;
    size_t high = count;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        const int order = std::strcmp(nameAt(middle), key);
        if (order == 0)
            return NamePosition{middle, true};
        if (order > 0)
            high = middle;
        else
            low = middle + 1;
    }
    return NamePosition{low, false};
}

template <typename Record>
class NamedListTable {
public:
    using Entry = NamedListEntry<Record>;

    // The entry named `name` (cut to 127 characters, so every key sharing
    // those finds the same entry), added with an empty list at its sorted
    // place when there is none. The empty name is a name like any other. The
    // reference stays valid until the next insertion. When the table cannot
    // grow, std::bad_alloc is thrown and the table is left as it was.
    Entry& findOrAdd(const char* name)
    {
        Entry wanted(name);
        const NamePosition position = search(wanted.name);
        if (position.found)
            return entries_[position.index];
        reserveOneMore(entries_);
        const auto at = entries_.begin() + static_cast<std::ptrdiff_t>(position.index);
        return *entries_.insert(at, std::move(wanted));
    }

    // The entry named `name`, or null.
    const Entry* find(const char* name) const
    {
        const Entry wanted(name);
        const NamePosition position = search(wanted.name);
        return position.found ? &entries_[position.index] : nullptr;
    }

    const std::vector<Entry>& entries() const { return entries_; }
    size_t capacity() const { return entries_.capacity(); }
    // Frees every list and the table.
    void clear() { std::vector<Entry>().swap(entries_); }

private:
    NamePosition search(const char* key) const
    {
        return findNamePosition(entries_.size(), key, [this](size_t i) { return entries_[i].name; });
    }

    std::vector<Entry> entries_;
};

} // namespace kv
