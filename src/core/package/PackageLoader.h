// Builds the merged package directory: probes the package files of the rules
// number by number and reads the directory of every file found.
//
// For each number N from 0 upward, every package of the rules is tried in
// file order; the first package without a rule ends the number. A package
// name's '#' becomes N ("%03i") and its '$' the language; the file lies in
// the package folder (path slot 29). Probing ends at the first number at
// which no package has a file, and at 255. A package name without '#' names
// one file, probed at number 0 only.
#pragma once

#include "core/package/ResourceRules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class DataStream;
class FilePackageDBData;
class MemoryStream;
class PathTable;
struct DBPackageVersion;
struct PackageGroup;

inline constexpr int32_t MAX_PACKAGE_NUMBER = 255;

// Probes and reads every package file into `db`. False only when a package
// file exists but cannot be opened (logged); damaged directories are logged
// and contribute what could be read.
[[nodiscard]] bool loadPackages(FilePackageDBData& db, const std::vector<RulesPackage>& rules, PathTable& paths,
                                bool resourceLog);

// Reads the trailer, header block and data block of one package file into
// `record` (directory offset, group count, versions) and `header` (the
// unpacked header block). False, logged, when nothing usable was found.
[[nodiscard]] bool readPackageDirectory(DataStream& file, DBPackageVersion& record, MemoryStream& header);

// Reads the groups of an unpacked header block. Entries that do not belong to
// package file (package, number) or lie outside its data (before
// `dataEnd`) are logged and skipped; a damaged group ends the reading.
std::vector<PackageGroup> readPackageGroups(MemoryStream& header, int32_t groupCount, int32_t package, int32_t number,
                                            int32_t dataEnd, const std::string& path);

} // namespace kv
