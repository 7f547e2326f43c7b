/*
 * Looks names up by binary search, which works only while the entries stay sorted by name.
 */
#include "core/package/PackageRecord.h"

#include <algorithm>

namespace kv {

size_t PackageRecord::insertionPoint(std::string_view name) const
{
    const auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                        [](const PackageFileEntry& entry, std::string_view n) { return entry.name < n; });
    return static_cast<size_t>(found - entries.begin());
}

int32_t PackageRecord::indexOf(std::string_view name) const
{
    // With entries "a" and "c", "b" belongs at 1, where "c" stands, so the result is -1.
    const size_t at = insertionPoint(name);
    return at < entries.size() && entries[at].name == name ? static_cast<int32_t>(at) : -1;
}

} // namespace kv
