// The engine's one compressed container: a MemoryStream written with zlib and
// a 9-byte little-endian header, or as its plain bytes when compression is off
// or fails. Packages, saved games and exported images use it.
//
//   offset 0  u8   method        1 zlib, 0 stored
//   offset 1  u32  storedSize    bytes after the header
//   offset 5  u32  unpackedSize  bytes after inflating (ignored when stored)
//   offset 9  storedSize bytes of payload
//
// Readers take anything that is not such a header as raw bytes, so plain files
// load too; a raw file that happens to start with a fitting header is read as
// a block, an ambiguity that belongs to the format. The reader itself is
// MemoryStream::readPacked.
#pragma once

#include "core/stream/MemoryStream.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv {

class FilePath;

enum PackedMethod : uint8_t {
    PACKED_STORED = 0,
    PACKED_ZLIB = 1,
};

struct PackedBlockHeader {
    static constexpr int32_t SIZE = 9;
    // Stored data is outside input: no block claims more than this unpacked.
    // Readers of one kind of file may set a lower cap of their own.
    static constexpr uint32_t MAX_UNPACKED_SIZE = MAX_PACKED_UNPACKED_SIZE;

    using Bytes = std::array<uint8_t, SIZE>;

    uint8_t method = PACKED_ZLIB;
    uint32_t storedSize = 0;
    uint32_t unpackedSize = 0;

    Bytes encode() const;
    static PackedBlockHeader decode(const Bytes& bytes);
    // True when this is a zlib block that fills `length` bytes (header
    // included) and passes the size checks MemoryStream::readPacked makes:
    // what readPacked would inflate. Logs nothing.
    bool inflatableWithin(int64_t length, uint32_t maxUnpackedSize = MAX_UNPACKED_SIZE) const;
};

// Creates the missing folders of `path`, then the file, and writes `stream`
// into it as a packed block (the stream is left as it was). False when the
// file cannot be created (no message) or the write or flush failed.
[[nodiscard]] bool writePackedFile(const std::string& path, const MemoryStream& stream, int32_t level, bool compress);
[[nodiscard]] bool saveStreamToPath(const MemoryStream& stream, const FilePath& path, int32_t level, bool compress);

} // namespace kv
