// The merged directory of every package file, and access to their bytes.
//
// Records (one per extension and mask) are sorted by key, their entries by
// name; lookups are binary searches. A file in a later package file replaces
// the file of the same group and name from an earlier one. Each package file
// is opened (or mapped) on first need and kept open; at most one entry of a
// package file is open through its shared stream at a time, and an entry is
// either idle, open or mapped.
#pragma once

#include "core/package/DBPackageVersion.h"
#include "core/package/FilePackageData.h"
#include "core/package/PackageFormat.h"
#include "core/package/PackageRecord.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// One group as read from a package file's directory.
struct PackageGroup {
    package::GroupStrings strings;
    std::vector<PackageFileEntry> entries;
};

class FilePackageDBData final : public FilePackageData {
public:
    FilePackageDBData() = default;
    ~FilePackageDBData() override;
    FilePackageDBData(const FilePackageDBData&) = delete;
    FilePackageDBData& operator=(const FilePackageDBData&) = delete;

    DataStream* openFile(PackageFileId id, int32_t* size, bool write) override;
    [[nodiscard]] bool closeFile(PackageFileId id) override;
    const FileMapView* openMap(PackageFileId id, int32_t* size) override;
    [[nodiscard]] bool closeMap(PackageFileId id) override;
    int32_t compareTime(PackageFileId a, PackageFileId b) const override;
    PackageFileId find(std::string_view extension, std::string_view name, std::string_view mask) const override;
    int32_t fileCount(std::string_view extension, std::string_view mask) const override;
    PackageFileId fileAt(std::string_view extension, int32_t n, std::string_view mask) const override;
    void clear() override;

    // The entry an identifier names, or null when it names none.
    const PackageFileEntry* entry(PackageFileId id) const;
    // The same, for the run-time flags of its opener.
    PackageFileEntry* entryForUpdate(PackageFileId id);
    // Files of the group (or, without a mask, of every group of the
    // extension) whose names begin with `prefix` (compared to 64 characters).
    int32_t countByPrefix(std::string_view extension, std::string_view prefix, std::string_view mask) const;
    // The names of every file of that extension (in the mask's group; every
    // group for an empty mask), in the records' order.
    std::vector<std::string> namesOf(std::string_view extension, std::string_view mask) const;

    // Building (PackageLoader): the record of package P at number N, made
    // (with "dummy" records below N) when missing.
    DBPackageVersion& packageVersion(int32_t package, int32_t number);
    // The record of package P at number N, or null.
    DBPackageVersion* findPackageVersion(int32_t package, int32_t number);
    // Merges one group read from package file (package, number).
    void addGroup(PackageGroup&& group);
    // Recomputes the lookup index after a build.
    void finishBuild();

    const std::vector<PackageRecord>& records() const { return records_; }
    int32_t currentNumber() const { return currentNumber_; }
    void setCurrentNumber(int32_t number) { currentNumber_ = number; }
    uint32_t base() const { return base_; }

private:
    struct Location {
        int32_t record = -1;
        int32_t entry = -1;
    };
    Location locate(PackageFileId id) const;
    PackageFileId makeId(size_t record, size_t entry) const;
    // The package file an entry's package and number select, or null.
    DBPackageVersion* versionOf(const PackageFileEntry& entry);
    // Indices of the records of an extension, in key order.
    const std::vector<int32_t>* recordsOf(std::string_view extension) const;
    const PackageRecord* recordOf(std::string_view extension, std::string_view mask) const;

    int32_t currentNumber_ = -1;
    std::vector<std::vector<std::unique_ptr<DBPackageVersion>>> packageFiles_;
    uint32_t base_ = 1;
    std::vector<PackageRecord> records_;
    std::map<std::string, std::vector<int32_t>, std::less<>> byExtension_;
};

} // namespace kv
