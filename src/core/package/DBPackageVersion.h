// One package file: a package of the rules file at one number. Its stream and
// mapping are opened on first need and kept until the database is cleared.
// A number at which the package has no file gets a record with the path
// "dummy".
#pragma once

#include "core/file/FileMap.h"
#include "core/stream/FileStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

enum PackageVersionFlag : uint32_t {
    PACKAGE_VERSION_MAPPED = 0x4, // tested with OPEN; never set
    PACKAGE_VERSION_OPEN = 0x8,   // an entry is open through `stream`
};

struct DBPackageVersion {
    static constexpr const char* DUMMY_PATH = "dummy";

    int32_t directoryOffset = 0;
    std::string path = DUMMY_PATH;
    uint32_t flags = 0;
    FileMap map;
    std::unique_ptr<FileStream> stream;
    int32_t groupCount = 0;
    std::vector<std::string> versions;

    bool present() const { return path != DUMMY_PATH; }
    // int32 count, then count version strings (at most 1,023 bytes each).
    // Bytes or the first negative result.
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
