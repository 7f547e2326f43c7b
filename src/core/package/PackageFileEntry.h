// One file of a package directory, as the merged directory holds it.
#pragma once

#include "core/file/FileMapView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

enum PackageEntryFlag : uint32_t {
    PACKAGE_ENTRY_MAPPED = 0x4,
    PACKAGE_ENTRY_OPEN = 0x8,
};

struct PackageFileEntry {
    static constexpr size_t MAX_NAME = 63;

    uint8_t package = 0;  // index of the package header in the rules file
    uint8_t number = 0;   // number of the package file
    uint16_t reserved16 = 0;
    uint32_t flags = 0;   // run time only: PackageEntryFlag
    std::string name;     // without extension
    int32_t offset = 0;   // of the packed data in the package file
    int32_t size = 0;     // bytes of packed data
    int32_t reserved32 = 0;
    uint64_t time = 0;    // compared as one 64-bit value
    std::unique_ptr<FileMapView> view; // while mapped
};

} // namespace kv
