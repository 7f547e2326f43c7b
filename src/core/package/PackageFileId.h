// A file of the merged package directory is named by a 32-bit identifier:
// base x 250,000,000 + record index x 500,000 + entry index + 1. 0 names no
// file. Identifiers stay valid until the directory is built again.
#pragma once

#include <cstdint>

namespace kv {

using PackageFileId = uint32_t;

inline constexpr PackageFileId NO_PACKAGE_FILE = 0;
inline constexpr uint32_t PACKAGE_ID_BASE_SPAN = 250'000'000;
inline constexpr uint32_t PACKAGE_ID_RECORD_SPAN = 500'000;

} // namespace kv
