// Writes one package file in the layout the resource database reads
// (PackageFormat.h). Files are written as they are added, so a large package
// is never held in memory; finish() then writes the directory and trailer.
//
// Every block, file data and directory alike, carries its 9-byte header (the
// stored form when compression fails), so no reader ever has to guess whether
// bytes are raw. Empty files take no bytes and get size 0.
#pragma once

#include "core/package/PackageFormat.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kv {

class DataStream;

struct PackageWriterFile {
    std::string extension; // with its dot
    std::string mask;
    std::string source;    // the group's source extension (kept, not used)
    std::string name;      // without extension, at most 63 characters
    uint64_t time = 0;
};

class PackageWriter {
public:
    static constexpr int32_t DEFAULT_LEVEL = 6;

    // Writes to `target` from its current position on, which must be the
    // start of the file. `package` and `number` are the package's index in
    // the rules file and the file's number; every entry carries them.
    PackageWriter(DataStream& target, uint8_t package, uint8_t number, int32_t level = DEFAULT_LEVEL);

    // Adds one file; false, logged, when its names are outside the format, it
    // is already in its group, a limit is reached or the write failed.
    [[nodiscard]] bool addFile(const PackageWriterFile& file, const void* bytes, int32_t size);
    void addVersion(const std::string& version);
    // Writes the directory and the trailer; false, logged, on failure. No
    // file can be added afterwards.
    [[nodiscard]] bool finish();

    int32_t fileCount() const { return fileCount_; }
    bool failed() const { return failed_; }

private:
    struct StoredFile {
        int32_t offset = 0;
        int32_t size = 0;
        uint64_t time = 0;
    };
    struct Group {
        package::GroupStrings strings;
        std::map<std::string, StoredFile> files;
    };

    bool fail(const char* what, const std::string& name);

    DataStream& target_;
    uint8_t package_;
    uint8_t number_;
    int32_t level_;
    int32_t start_;
    std::map<std::string, Group> groups_;
    std::vector<std::string> versions_;
    int32_t fileCount_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};

// Writes `contents` as a packed block that always has its header: zlib at
// `level`, or stored when compression fails. Bytes written, or negative.
[[nodiscard]] int32_t writeHeaderedBlock(DataStream& target, const void* bytes, int32_t size, int32_t level);

} // namespace kv
