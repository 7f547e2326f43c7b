// A read-only stream over zlib-compressed bytes that inflates as it is read,
// so a reader that keeps only part of what it reads (a package whose entries
// repeat) never holds the whole unpacked block at once.
//
// size() is the unpacked size the block's header declares; a stream that
// turns out shorter reads short at its end, and one that runs past the
// declared size, or whose data is corrupt, fails the read that meets it. The
// failure is kept (failed(), code()) for the caller's message. Positions only
// move forward by reading; writes are refused.
#pragma once

#include "core/stream/DataStream.h"

#include <cstdint>
#include <memory>

namespace kv {

class InflatingStream final : public DataStream {
public:
    // `input` (zlib format) must outlive the stream.
    InflatingStream(const uint8_t* input, uint32_t inputSize, uint32_t declaredSize);
    ~InflatingStream() override;
    InflatingStream(const InflatingStream&) = delete;
    InflatingStream& operator=(const InflatingStream&) = delete;

    [[nodiscard]] bool reserve(int32_t) override { return false; }
    [[nodiscard]] int32_t write(const void*, int32_t) override { return -1; }
    [[nodiscard]] int32_t read(void* bytes, int32_t n) override;
    int32_t tell() override { return position_; }
    // Only the current position is accepted.
    [[nodiscard]] int32_t setPosition(int32_t position) override { return position == position_ ? position : -1; }
    int32_t size() override { return declaredSize_; }

    // Inflates what is left unread and checks the stream's end: true when
    // it ends cleanly within the declared size.
    [[nodiscard]] bool finish();
    bool failed() const { return code_ != 0; }
    // zlib's code of the failure (Z_DATA_ERROR, Z_BUF_ERROR for data past the
    // declared size, Z_MEM_ERROR), 0 while none.
    int code() const { return code_; }

private:
    // Fills the buffer again; false at the end of the data or on failure.
    bool refill();

    struct State;
    std::unique_ptr<State> state_;
    int32_t declaredSize_;
    int32_t position_ = 0;
    // Inflated bytes waiting in the buffer: [next_, end_).
    int32_t next_ = 0;
    int32_t end_ = 0;
    bool ended_ = false;
    int code_ = 0;
};

} // namespace kv
