// One group of the merged package directory: the files of one extension and
// mask, sorted by name (byte-wise, case sensitive).
#pragma once

#include "core/package/PackageFileEntry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct PackageRecord {
    std::string key;       // extension '@' mask, or the bare extension
    std::string extension; // the key before '@'
    std::string mask;      // the key after '@', or empty
    std::string source;    // kept, not used
    std::vector<PackageFileEntry> entries;

    // The index of the entry of that name, or -1.
    int32_t indexOf(std::string_view name) const;
    // Where an entry of that name belongs in the sorted entries.
    size_t insertionPoint(std::string_view name) const;
};

} // namespace kv
