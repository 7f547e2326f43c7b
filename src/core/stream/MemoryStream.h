// A DataStream over bytes in memory: either a buffer the stream owns and grows,
// or a borrowed region of fixed size (a mapped package view). Loaders read
// from it, saved games are assembled in it, and it is the payload of a packed
// block. Reads answer -1 at or past the end.
//
// An owned buffer grows in steps of 4,096 bytes, measured from the size
// (doubled when the stream was made with doubleOnGrow). A position may stand
// past the end of an owned buffer: the next write fills the gap with zeros.
// A borrowed region never grows and positions stay inside it.
#pragma once

#include "core/stream/DataStream.h"

#include <cstdint>

namespace kv {

// Stored data is outside input: no packed block claims more than this
// unpacked (PackedBlockHeader::MAX_UNPACKED_SIZE).
inline constexpr uint32_t MAX_PACKED_UNPACKED_SIZE = 1u << 30;

class MemoryStream final : public DataStream {
public:
    static constexpr int32_t GROWTH_STEP = 4096;

    explicit MemoryStream(bool doubleOnGrow = false);
    ~MemoryStream() override;
    MemoryStream(MemoryStream&& other) noexcept;
    MemoryStream& operator=(MemoryStream&& other) noexcept;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Makes room for n more bytes beyond the size; always reallocates. False,
    // with a logged error, when the allocation failed (the stream keeps its
    // buffer) or the stream is borrowed.
    [[nodiscard]] bool reserve(int32_t n) override;
    [[nodiscard]] int32_t write(const void* bytes, int32_t n) override;
    [[nodiscard]] int32_t read(void* bytes, int32_t n) override;
    int32_t tell() override { return position_; }
    // Negative positions become 0; a borrowed region clamps to its size.
    int32_t setPosition(int32_t position) override;
    int32_t size() override { return size_; }

    // Frees an owned buffer and leaves an empty owned stream.
    void release();
    // Frees an owned buffer and reads and writes `size` bytes at `region`
    // instead, which the caller keeps alive for as long as the stream uses it.
    void borrow(void* region, int32_t size);

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    int32_t capacity() const { return capacity_; }
    bool ownsBuffer() const { return ownsBuffer_; }
    bool doubleOnGrow() const { return doubleOnGrow_; }

    // Packed blocks (PackedBlock.cpp).
    //
    // Writes the contents to `target` as a packed block: zlib-compressed with
    // a header when `compress` holds and compression works, else the raw bytes.
    // This stream is left as it was. Bytes written, or negative (a failed or
    // short write of the target).
    [[nodiscard]] int32_t writePacked(DataStream& target, int32_t level, bool compress) const;
    // Replaces the contents with the block read from `source`. `length` is the
    // bytes the block occupies there: 0 when unknown, negative for the rest of
    // the source. `direct` inflates straight out of a MemoryStream source and
    // leaves its position after the header. A block claiming more than
    // maxUnpackedSize unpacked bytes is refused before anything is allocated.
    // Bytes taken from the source, or negative.
    [[nodiscard]] int32_t readPacked(DataStream& source, int32_t length, bool direct,
                                     uint32_t maxUnpackedSize = MAX_PACKED_UNPACKED_SIZE);
    // Replaces the buffer by its zlib form (owned, position 0); false with a
    // logged error and the stream unchanged on failure.
    [[nodiscard]] bool compress(int32_t level);
    // Replaces the buffer by its inflated form of at most unpackedSize bytes;
    // false with a logged error and the stream unchanged on failure.
    [[nodiscard]] bool decompress(uint32_t unpackedSize);
    // Fills this stream with the inflated bytes of `source` from its position
    // to its end; the source does not move. False with a logged error and an
    // empty stream on failure.
    [[nodiscard]] bool decompressFrom(const MemoryStream& source, uint32_t unpackedSize);

private:
    // Makes this stream own `block` of `bytes` allocated bytes holding `size`
    // valid ones, freeing what it owned.
    void adopt(uint8_t* block, int32_t bytes, int32_t size);
    // Frees what is owned and allocates an owned buffer of n bytes, size n;
    // false with a logged error (and an empty stream) when that failed.
    [[nodiscard]] bool replaceWithBuffer(int32_t n);
    // Inflates `input` into a new buffer the stream adopts; refuses an
    // unpackedSize above maxUnpackedSize.
    [[nodiscard]] bool inflateInto(const uint8_t* input, uint32_t inputSize, uint32_t unpackedSize,
                                   uint32_t maxUnpackedSize = MAX_PACKED_UNPACKED_SIZE);

    int32_t position_ = 0;
    int32_t capacity_ = 0;
    bool ownsBuffer_ = true;
    bool doubleOnGrow_ = false;
    uint8_t* data_ = nullptr;
    int32_t size_ = 0;
};

} // namespace kv
