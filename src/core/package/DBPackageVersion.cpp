/*
 * Reads the version strings of one package file from a stream, checking their count against the
 * bytes left before it loops.
 */
#include "core/package/DBPackageVersion.h"

#include "core/package/PackageFormat.h"

namespace kv {

int32_t DBPackageVersion::read(DataStream& source)
{
    versions.clear();
    int32_t count = 0;
    int32_t total = source.readValue(count);
    if (total != 4)
        return total < 0 ? total : -1;
    // Each string takes two bytes at least.
    const int32_t left = source.size() - source.tell();
    // With 10 bytes left at most 5 strings can follow, so a count of 6 fails before any is read.
    if (count < 0 || count > left / 2)
        return package::ERROR_FORMAT;
    for (int32_t i = 0; i < count; ++i) {
        std::string version;
        const int32_t got = package::readString(source, version, package::MAX_VERSION_STRING);
        if (got < 0)
            return got;
        total += got;
        versions.push_back(std::move(version));
    }
    return total;
}

} // namespace kv
