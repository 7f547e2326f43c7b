// The package interface the resource database and the resource managers use:
// find files by extension, name and mask, count and list them, and open or
// map one file's stored bytes. FilePackageDBData is the implementation over
// package files.
#pragma once

#include "core/package/PackageFileId.h"

#include <cstdint>
#include <string_view>

namespace kv {

class DataStream;
class FileMapView;

class FilePackageData {
public:
    virtual ~FilePackageData() = default;

    // A stream standing at the file's stored bytes, or null (logged). `size`
    // receives the stored size. Write requests are refused.
    virtual DataStream* openFile(PackageFileId id, int32_t* size, bool write) = 0;
    [[nodiscard]] virtual bool closeFile(PackageFileId id) = 0;
    // A mapped view of the file's stored bytes, or null (logged).
    virtual const FileMapView* openMap(PackageFileId id, int32_t* size) = 0;
    [[nodiscard]] virtual bool closeMap(PackageFileId id) = 0;
    // 1 when a's time stamp is later, -1 when earlier, 0 when equal or when
    // either identifier is invalid (logged).
    virtual int32_t compareTime(PackageFileId a, PackageFileId b) const = 0;
    // With a mask: the group of that extension and mask only. Without: every
    // group of the extension, in key order. NO_PACKAGE_FILE when absent.
    virtual PackageFileId find(std::string_view extension, std::string_view name, std::string_view mask) const = 0;
    virtual int32_t fileCount(std::string_view extension, std::string_view mask) const = 0;
    // The n-th file (from 0) in the order of fileCount, or NO_PACKAGE_FILE.
    virtual PackageFileId fileAt(std::string_view extension, int32_t n, std::string_view mask) const = 0;
    // Forgets every file, closing streams and mappings.
    virtual void clear() = 0;

protected:
    FilePackageData() = default;
    FilePackageData(const FilePackageData&) = default;
    FilePackageData& operator=(const FilePackageData&) = default;
};

} // namespace kv
