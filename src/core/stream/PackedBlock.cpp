/*
 * Turns the bytes of a MemoryStream into a packed block and back, using zlib. Writing deflates
 * into a temporary buffer first, then sends header and payload, or the raw bytes if deflating
 * failed. Reading decodes the header and either goes back and takes the data as raw bytes, or
 * checks the claimed sizes before it allocates and inflates. Results are built in a separate
 * buffer that a stream adopts only after zlib has succeeded, so compress() and decompress() can
 * work on the stream's own contents and still leave them intact on failure.
 */
#include "core/stream/PackedBlock.h"

#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/memory/RawAllocator.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace kv {
namespace {

constexpr int32_t HEADER_SIZE = PackedBlockHeader::SIZE;
// Gives zlib a real pointer when there is no input, since an empty stream may hold null.
constexpr uint8_t NO_BYTES[1] = {};

using RawBlock = std::unique_ptr<uint8_t, RawDeleter>;

void putU32(uint8_t* out, uint32_t value)
{
    // Lowest byte first whatever the host's byte order: 0x0123 is stored as 23 01 00 00.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getU32(const uint8_t* in)
{
    uint32_t value = 0;
    // Widened before the shift: a byte of 0x80 or more, promoted to int and shifted by 24, would
    // run into the sign bit.
    for (int i = 0; i < 4; ++i)
        value |= uint32_t{in[i]} << (8 * i);
    return value;
}

// The zlib form of `size` bytes, or null with a logged error.
RawBlock deflateBytes(const uint8_t* data, int32_t size, int32_t level, int32_t& packedSize)
{
    // compressBound gives the worst case, so the buffer is large enough for any input of this
    // size. compress2 takes bound as the capacity and overwrites it with the length really used.
    uLongf bound = compressBound(static_cast<uLong>(size));
    RawBlock packed(static_cast<uint8_t*>(RawAllocator::allocate(bound)));
    int code = Z_MEM_ERROR;
    if (packed)
        code = compress2(packed.get(), &bound, size > 0 ? data : NO_BYTES, static_cast<uLong>(size), level);
    // Keeps header plus payload within int32_t, the type in which writePacked() returns their sum.
    if (code == Z_OK && bound > static_cast<uLongf>(INT32_MAX - HEADER_SIZE))
        code = Z_BUF_ERROR;
    if (code != Z_OK) {
        logger().systemError("Failed compress memory stream (%i)", code);
        return nullptr;
    }
    packedSize = static_cast<int32_t>(bound);
    return packed;
}

// Writes all n bytes or fails: a short write leaves a broken block behind.
int32_t writeAll(DataStream& target, const void* bytes, int32_t n)
{
    if (n == 0)
        return 0;
    const int32_t written = target.write(bytes, n);
    // The target's own negative result is passed on unchanged; a short count becomes -1.
    if (written < 0)
        return written;
    if (written != n) {
        logger().error("Can't write packed block (%i of %i bytes written)", written, n);
        return -1;
    }
    return written;
}

uint32_t unpackedLimit(uint32_t cap)
{
    // A caller's cap can only lower the format's limit, never raise it.
    return std::min(cap, PackedBlockHeader::MAX_UNPACKED_SIZE);
}

// Deflate never shrinks data by more than about 1,032 to 1 (plus the zlib
// framing), so a block whose header claims more than that is hostile: a few
// stored bytes must not buy a buffer of up to the size limit.
bool inflateRatioWithinBound(const PackedBlockHeader& header)
{
    constexpr uint64_t MAX_INFLATE_RATIO = 1032;
    constexpr uint64_t INFLATE_SLACK = 1024;
    // Computed in 64 bits so a large storedSize cannot wrap. Ten stored bytes may claim at most 10
    // * 1,032 + 1,024 = 11,344 unpacked bytes.
    return uint64_t{header.unpackedSize} <= header.storedSize * MAX_INFLATE_RATIO + INFLATE_SLACK;
}

// False (logged) when a block claims more unpacked bytes than `cap` allows.
bool unpackedSizeAllowed(uint32_t unpackedSize, uint32_t cap)
{
    const uint32_t limit = unpackedLimit(cap);
    if (unpackedSize <= limit)
        return true;
    return logger().error("Packed data claims %u unpacked bytes, more than the limit of %u", unpackedSize, limit);
}

// inflateRatioWithinBound, false logged.
bool inflateRatioPlausible(const PackedBlockHeader& header)
{
    if (inflateRatioWithinBound(header))
        return true;
    return logger().error("Packed data claims %u unpacked bytes from only %u stored bytes", header.unpackedSize,
                          header.storedSize);
}

} // namespace

PackedBlockHeader::Bytes PackedBlockHeader::encode() const
{
    // Filled field by field at offsets 0, 1 and 5, because the struct in memory may have padding
    // after method.
    Bytes bytes{};
    bytes[0] = method;
    putU32(&bytes[1], storedSize);
    putU32(&bytes[5], unpackedSize);
    return bytes;
}

bool PackedBlockHeader::inflatableWithin(int64_t length, uint32_t maxUnpackedSize) const
{
    // The stored size must account for the length exactly: a length of 109 fits only a storedSize
    // of 100.
    return length > HEADER_SIZE && method == PACKED_ZLIB && int64_t{storedSize} + HEADER_SIZE == length &&
           unpackedSize <= unpackedLimit(maxUnpackedSize) && inflateRatioWithinBound(*this);
}

PackedBlockHeader PackedBlockHeader::decode(const Bytes& bytes)
{
    // Accepts any values; readPacked() and inflatableWithin() decide whether they make sense.
    PackedBlockHeader header;
    header.method = bytes[0];
    header.storedSize = getU32(&bytes[1]);
    header.unpackedSize = getU32(&bytes[5]);
    return header;
}

bool MemoryStream::compress(int32_t level)
{
    int32_t packedSize = 0;
    RawBlock packed = deflateBytes(data_, size_, level, packedSize);
    if (!packed)
        return false;
    // Frees the uncompressed bytes, which deflateBytes() has finished reading, and sets the
    // position to 0.
    adopt(packed.release(), packedSize, packedSize);
    return true;
}

bool MemoryStream::inflateInto(const uint8_t* input, uint32_t inputSize, uint32_t unpackedSize,
                               uint32_t maxUnpackedSize)
{
    // Besides bounding the allocation, the limit of 1 << 30 keeps the length casts to int32_t
    // below in range.
    if (!unpackedSizeAllowed(unpackedSize, maxUnpackedSize))
        return false;
    // One byte at least, so that an empty result still has a buffer to own.
    RawBlock unpacked(static_cast<uint8_t*>(RawAllocator::allocate(std::max<uint32_t>(unpackedSize, 1))));
    if (!unpacked)
        return logger().systemError("Failed decompress memory stream (%i)", Z_MEM_ERROR);
    // Capacity on the way in, real length on the way out. Data that inflates to more than
    // unpackedSize fails; data that inflates to less is accepted, and the stream gets the real
    // length.
    uLongf unpackedLength = unpackedSize;
    const int code = uncompress(unpacked.get(), &unpackedLength, input && inputSize > 0 ? input : NO_BYTES, inputSize);
    if (code != Z_OK)
        return logger().systemError("Failed decompress memory stream (%i)", code);
    // Must come after uncompress: input may point into this stream's own buffer, which adopt()
    // frees.
    adopt(unpacked.release(), static_cast<int32_t>(unpackedLength), static_cast<int32_t>(unpackedLength));
    return true;
}

bool MemoryStream::decompress(uint32_t unpackedSize)
{
    return inflateInto(data_, static_cast<uint32_t>(size_), unpackedSize);
}

bool MemoryStream::decompressFrom(const MemoryStream& source, uint32_t unpackedSize)
{
    // A position past the end leaves no input, which zlib rejects as incomplete.
    const int32_t start = std::min(source.position_, source.size_);
    if (!inflateInto(source.data_ ? source.data_ + start : nullptr, static_cast<uint32_t>(source.size_ - start),
                     unpackedSize)) {
        // inflateInto() leaves the old contents on failure, so they are dropped here.
        release();
        return false;
    }
    return true;
}

int32_t MemoryStream::writePacked(DataStream& target, int32_t level, bool compress) const
{
    if (compress) {
        int32_t packedSize = 0;
        const RawBlock packed = deflateBytes(data_, size_, level, packedSize);
        // Nothing has reached the target yet, so a failed deflate can still fall back to raw
        // bytes. After the header is written, an error is returned instead, since a raw copy would
        // follow a partial block.
        if (packed) {
            const PackedBlockHeader header{PACKED_ZLIB, static_cast<uint32_t>(packedSize),
                                           static_cast<uint32_t>(size_)};
            const auto headerBytes = header.encode();
            const int32_t headerWritten = writeAll(target, headerBytes.data(), HEADER_SIZE);
            if (headerWritten < 0)
                return headerWritten;
            const int32_t payloadWritten = writeAll(target, packed.get(), packedSize);
            if (payloadWritten < 0)
                return payloadWritten;
            return headerWritten + payloadWritten;
        }
        logger().systemError("Can't compress memory data");
    }
    return writeAll(target, data_, size_);
}

int32_t MemoryStream::readPacked(DataStream& source, int32_t length, bool direct, uint32_t maxUnpackedSize)
{
    // The release() below would free the very bytes that are to be read.
    if (&source == this) {
        logger().error("Can't read a packed block from the stream it fills");
        return -1;
    }
    // Every result, failures included, starts from an empty stream.
    release();
    const int32_t remaining = std::max(source.size() - source.tell(), 0);
    if (length < 0)
        length = remaining;
    // A negative length with nothing left in the source has become 0 here and goes on as unknown.
    const bool known = length > 0;
    if (known && length > remaining) {
        logger().error("Packed block of %i bytes is longer than the %i bytes left in its source", length, remaining);
        return -1;
    }

    // Raw bytes: a short block, or anything whose header does not fit. An
    // unknown length then means the rest of the source.
    const auto readRaw = [&](int32_t n) -> int32_t {
        if (!replaceWithBuffer(n))
            return -1;
        if (n == 0)
            return 0;
        const int32_t got = source.read(data_, n);
        if (got < 0) {
            release();
            return got;
        }
        // After a short read only the bytes that arrived count as contents.
        size_ = got;
        return got;
    };
    // Nine bytes or fewer leave no room for a payload, so even exactly nine are taken as raw.
    if (known && length <= HEADER_SIZE)
        return readRaw(length);

    PackedBlockHeader::Bytes bytes{};
    const int32_t got = source.read(bytes.data(), HEADER_SIZE);
    if (got < 0)
        return got;
    const PackedBlockHeader header = PackedBlockHeader::decode(bytes);
    // A known length of 50 needs a storedSize of 41, otherwise the bytes are raw. The 64-bit sum
    // keeps a huge storedSize from wrapping into a match.
    if (got < HEADER_SIZE || header.method > PACKED_ZLIB ||
        (known && uint64_t{header.storedSize} + HEADER_SIZE != static_cast<uint64_t>(length))) {
        // The bytes just read belong to the raw data, so the source has to be able to go back.
        // remaining was measured before that read and still counts them.
        source.seek(-got, STREAM_CURRENT);
        return readRaw(known ? length : remaining);
    }

    // Decides only for an unknown length; a known one was already matched against storedSize and
    // remaining. It also makes the cast of storedSize to int32_t below fit.
    if (header.storedSize > static_cast<uint32_t>(std::max(remaining - HEADER_SIZE, 0))) {
        logger().error("Packed block stores %u bytes but only %i follow its header", header.storedSize,
                       remaining - HEADER_SIZE);
        return -1;
    }
    const auto failInflate = [this]() -> int32_t {
        release();
        logger().error("Can't decompress memory stream data");
        return -1;
    };
    // Checked before the stored bytes are even read, let alone inflated.
    if (header.method == PACKED_ZLIB &&
        (!unpackedSizeAllowed(header.unpackedSize, maxUnpackedSize) || !inflateRatioPlausible(header)))
        return failInflate();
    // Only a MemoryStream exposes its bytes for inflating in place; other sources go through the
    // copy below even when direct is set.
    auto* const memory = dynamic_cast<MemoryStream*>(&source);
    if (header.method == PACKED_ZLIB && direct && memory) {
        // The payload stays unread in the source.
        if (!inflateInto(memory->data_ + memory->position_, header.storedSize, header.unpackedSize,
                         maxUnpackedSize))
            return failInflate();
        // The header read left the source at the payload, so the caller has to skip storedSize
        // bytes itself to reach what follows.
        return HEADER_SIZE;
    }

    const auto storedSize = static_cast<int32_t>(header.storedSize);
    // The stored bytes land in this stream first. For a stored block they are the result; for
    // zlib, inflateInto() reads them from here and then replaces them.
    if (!replaceWithBuffer(storedSize))
        return -1;
    int32_t payload = 0;
    if (storedSize > 0) {
        payload = source.read(data_, storedSize);
        if (payload < 0) {
            release();
            return payload;
        }
        size_ = payload;
    }
    if (header.method == PACKED_ZLIB && !inflateInto(data_, static_cast<uint32_t>(size_), header.unpackedSize,
                                                     maxUnpackedSize))
        return failInflate();
    // Counts bytes taken from the source, not the unpacked size, which is in size_.
    return HEADER_SIZE + payload;
}

bool writePackedFile(const std::string& path, const MemoryStream& stream, int32_t level, bool compress)
{
    // A folder that cannot be made shows as the file failing to open below.
    (void)createPathDirectories(path);
    const auto file = FileStream::create(path);
    if (!file)
        return false;
    const int32_t written = stream.writePacked(*file, level, compress);
    const bool flushed = file->flush();
    // Zero bytes written is a success: an empty stream saved without compression gives an empty
    // file.
    return written >= 0 && flushed;
}

bool saveStreamToPath(const MemoryStream& stream, const FilePath& path, int32_t level, bool compress)
{
    return writePackedFile(path.join(), stream, level, compress);
}

} // namespace kv
