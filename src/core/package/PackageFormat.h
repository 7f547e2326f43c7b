// The stored layout of a package file (little-endian):
//
//   file data     each file's packed block, at the offsets its entry names
//   header block  a packed block at directoryOffset: for each group, int32 n,
//                 n directory entries, then four strings: key, extension,
//                 mask, source
//   data block    a packed block right after: int32 groupCount,
//                 int32 versionCount, versionCount strings
//   trailer       int32 directoryOffset, the last 4 bytes of the file
//
// A string is a u16 length and that many bytes. A directory entry:
//
//   0  u8   package     4  u16 name length L (at most 63)   6+L   i32 offset
//   1  u8   number      6  L bytes of name                  10+L  i32 size
//   2  u16  reserved16                                      14+L  i32 reserved32
//                                                           18+L  u64 time
//
// The group key is the extension, '@' and the mask, or the bare extension
// when the mask is empty. The readers here treat the bytes as outside input:
// every length is checked before it is used.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

namespace kv {

class DataStream;
struct PackageFileEntry;

static_assert(std::endian::native == std::endian::little, "package files are read field by field in host order");

namespace package {

inline constexpr int32_t TRAILER_BYTES = 4;
inline constexpr int32_t ENTRY_FIXED_BYTES = 1 + 1 + 2 + 2 + 4 + 4 + 4 + 8;
static_assert(ENTRY_FIXED_BYTES == 26);
inline constexpr size_t MAX_GROUP_STRING = 127;
inline constexpr size_t MAX_VERSION_STRING = 1023;
// Identifiers leave room for 500 groups of 499,999 files.
inline constexpr int32_t MAX_RECORDS = 500;
inline constexpr int32_t MAX_ENTRIES_PER_RECORD = 499'999;
inline constexpr int32_t ERROR_FORMAT = -2; // a length or count outside the format

struct GroupStrings {
    std::string key;
    std::string extension;
    std::string mask;
    std::string source;
};

// "<extension>@<mask>", or the extension alone.
std::string groupKey(const std::string& extension, const std::string& mask);
// Splits a key at its first '@'.
void splitGroupKey(const std::string& key, std::string& extension, std::string& mask);

// Bytes or negative; a string longer than `maxLength` gives ERROR_FORMAT.
[[nodiscard]] int32_t readString(DataStream& stream, std::string& text, size_t maxLength);
[[nodiscard]] int32_t writeString(DataStream& stream, const std::string& text);

} // namespace package

// One directory entry; bytes or negative (ERROR_FORMAT for a name longer than
// 63 bytes). Run-time fields are left alone.
[[nodiscard]] int32_t readPackageFileEntry(DataStream& stream, PackageFileEntry& entry);
[[nodiscard]] int32_t writePackageFileEntry(DataStream& stream, const PackageFileEntry& entry);
// The four strings of a group header, each at most 127 bytes.
[[nodiscard]] int32_t readPackageStrings(DataStream& stream, package::GroupStrings& strings);
[[nodiscard]] int32_t writePackageStrings(DataStream& stream, const package::GroupStrings& strings);

} // namespace kv
