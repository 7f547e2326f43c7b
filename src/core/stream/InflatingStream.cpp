/*
 * Unpacks zlib data through one fixed buffer, a chunk at a time. Reads copy from the buffer and
 * refill it only when it is used up, since a refill overwrites it. The end of the data and the
 * first failure are both remembered, and either one stops further inflating.
 */
#include "core/stream/InflatingStream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace kv {
namespace {

// Large enough that the small reads of a table's fields cost a copy, not a
// call into zlib each; small enough to stay in the cache.
constexpr int32_t INFLATE_CHUNK = 64 * 1024;

} // namespace

// open records that inflateInit succeeded, because only then may inflateEnd run. zlib keeps a
// pointer back to its z_stream, so the state must stay at one address.
struct InflatingStream::State {
    z_stream zlib{};
    bool open = false;
    std::array<uint8_t, INFLATE_CHUNK> buffer{};
};

InflatingStream::InflatingStream(const uint8_t* input, uint32_t inputSize, uint32_t declaredSize)
    : state_(std::make_unique<State>()),
      declaredSize_(static_cast<int32_t>(std::min<uint32_t>(declaredSize, INT32_MAX)))
{
    // Static because zlib keeps the pointer after the constructor returns.
    static constexpr uint8_t NOTHING[1] = {};
    state_->zlib.next_in = const_cast<Bytef*>(input && inputSize > 0 ? input : NOTHING);
    state_->zlib.avail_in = input ? inputSize : 0;
    const int code = inflateInit(&state_->zlib);
    if (code != Z_OK) {
        code_ = code;
        return;
    }
    state_->open = true;
}

InflatingStream::~InflatingStream()
{
    if (state_->open)
        inflateEnd(&state_->zlib);
}

bool InflatingStream::refill()
{
    if (ended_ || failed())
        return false;
    z_stream& zlib = state_->zlib;
    zlib.next_out = state_->buffer.data();
    zlib.avail_out = INFLATE_CHUNK;
    const int code = inflate(&zlib, Z_NO_FLUSH);
    const auto produced = static_cast<int32_t>(INFLATE_CHUNK - zlib.avail_out);
    if (code == Z_STREAM_END) {
        ended_ = true;
    } else if (code != Z_OK) {
        // Z_BUF_ERROR here means input ran out before the stream's end.
        code_ = code == Z_NEED_DICT ? Z_DATA_ERROR : code;
        return false;
    }
    // The check covers the whole chunk before any of it is released: with 100 bytes declared and
    // 120 produced, not even the first 100 are delivered.
    if (zlib.total_out > static_cast<uLong>(declaredSize_)) {
        code_ = Z_BUF_ERROR;
        return false;
    }
    next_ = 0;
    end_ = produced;
    // True may come with an empty buffer when zlib took input but produced nothing yet; read()
    // then simply loops again.
    return produced > 0 || !ended_;
}

int32_t InflatingStream::read(void* bytes, int32_t n)
{
    if (n < 0 || (n > 0 && !bytes))
        return -1;
    auto* out = static_cast<uint8_t*>(bytes);
    int32_t copied = 0;
    while (copied < n) {
        if (next_ == end_ && !refill()) {
            if (failed())
                return -1;
            if (ended_ && next_ == end_)
                break;
            continue;
        }
        const int32_t step = std::min(n - copied, end_ - next_);
        std::memcpy(out + copied, state_->buffer.data() + next_, static_cast<size_t>(step));
        next_ += step;
        copied += step;
    }
    // Counted only on success, so a failed read leaves the position unchanged even if some bytes
    // were already copied out.
    position_ += copied;
    return copied;
}

bool InflatingStream::finish()
{
    while (!failed()) {
        // Dropping the buffered bytes lets the next refill reuse the buffer; position_ does not
        // count them.
        next_ = end_;
        if (ended_)
            return true;
        (void)refill();
    }
    return false;
}

} // namespace kv
