/*
 * Holds bytes in a buffer that is either owned and grown on demand or borrowed at a fixed size,
 * with one position shared by reads and writes. A write that does not fit calls reserve(), which
 * moves the contents to a larger block, and then copies its bytes in. release() is the common
 * reset: borrow(), adopt() and replaceWithBuffer() run it first, so a stream never holds two
 * buffers. size_ counts valid bytes and capacity_ allocated ones; capacity_ stays 0 over a
 * borrowed region.
 */
#include "core/stream/MemoryStream.h"

#include "core/log/Logger.h"
#include "core/memory/RawAllocator.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kv {

MemoryStream::MemoryStream(bool doubleOnGrow) : doubleOnGrow_(doubleOnGrow) {}

MemoryStream::~MemoryStream()
{
    release();
}

// The source is left empty and owning, so only one of the two streams ever frees the block.
MemoryStream::MemoryStream(MemoryStream&& other) noexcept
    : DataStream(other), position_(std::exchange(other.position_, 0)), capacity_(std::exchange(other.capacity_, 0)),
      ownsBuffer_(std::exchange(other.ownsBuffer_, true)), doubleOnGrow_(other.doubleOnGrow_),
      data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

MemoryStream& MemoryStream::operator=(MemoryStream&& other) noexcept
{
    if (this != &other) {
        release();
        DataStream::operator=(other);
        position_ = std::exchange(other.position_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        ownsBuffer_ = std::exchange(other.ownsBuffer_, true);
        doubleOnGrow_ = other.doubleOnGrow_;
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void MemoryStream::release()
{
    if (ownsBuffer_)
        RawAllocator::release(data_);
    data_ = nullptr;
    size_ = 0;
    position_ = 0;
    capacity_ = 0;
    ownsBuffer_ = true;
}

void MemoryStream::borrow(void* region, int32_t size)
{
    release();
    ownsBuffer_ = false;
    data_ = static_cast<uint8_t*>(region);
    size_ = region ? std::max(size, 0) : 0;
}

void MemoryStream::adopt(uint8_t* block, int32_t bytes, int32_t size)
{
    release();
    data_ = block;
    capacity_ = bytes;
    size_ = size;
}

bool MemoryStream::replaceWithBuffer(int32_t n)
{
    // The size becomes n before any byte is filled in, so the caller has to write the bytes or
    // lower size_ afterwards.
    release();
    if (n <= 0)
        return true;
    auto* const block = static_cast<uint8_t*>(RawAllocator::allocate(static_cast<size_t>(n)));
    if (!block)
        return logger().systemError("Can't allocate memory stream buffer of %i bytes", n);
    adopt(block, n, n);
    return true;
}

bool MemoryStream::reserve(int32_t n)
{
    if (!ownsBuffer_)
        return logger().error("Can't grow a memory stream over borrowed memory");
    // Rounds up to whole steps: size 5,000 and n 100 need 5,100 bytes, which gives 8,192, or
    // 16,384 when doubling. The 64-bit sums cannot overflow before the INT32_MAX test, and a
    // capacity beyond it leaves block null and takes the failure path.
    const int64_t needed = int64_t{size_} + std::max(n, 0);
    int64_t capacity = (needed + GROWTH_STEP - 1) / GROWTH_STEP * GROWTH_STEP;
    if (doubleOnGrow_)
        capacity *= 2;
    uint8_t* block = nullptr;
    if (capacity <= INT32_MAX)
        block = static_cast<uint8_t*>(RawAllocator::allocate(static_cast<size_t>(capacity)));
    if (!block) {
        logger().systemError("Can't allocate reserved memory stream buffer up to %i",
                             static_cast<int>(std::min<int64_t>(capacity, INT32_MAX)));
        return false;
    }
    if (size_ > 0)
        std::memcpy(block, data_, static_cast<size_t>(size_));
    // The old block goes only after its bytes are copied; pointers taken from data() earlier are
    // invalid from here on.
    RawAllocator::release(data_);
    data_ = block;
    capacity_ = static_cast<int32_t>(capacity);
    return true;
}

int32_t MemoryStream::write(const void* bytes, int32_t n)
{
    if (!bytes || n == 0)
        return 0;
    if (n < 0)
        return -1;
    const auto* source = static_cast<const uint8_t*>(bytes);
    if (!ownsBuffer_) {
        // A borrowed region takes what fits and answers 0, not -1, once it is full.
        n = std::min(n, size_ - position_);
        if (n <= 0)
            return 0;
        std::memmove(data_ + position_, source, static_cast<size_t>(n));
        position_ += n;
        return n;
    }

    // Growth is measured from the size, as the 4,096 steps promise, and also
    // covers a position that stands past the end.
    const int64_t end = int64_t{position_} + n;
    // With size 100, position 150 and n 10, end is 160 and room is 60. An overwrite at position 0
    // still asks for room 10, so it can reallocate although the size will not change.
    const int64_t room = std::max<int64_t>(n, end - size_);
    if (int64_t{size_} + room > INT32_MAX)
        return -1;
    if (size_ + room > capacity_) {
        // The source may lie inside the buffer that growth replaces.
        const auto address = reinterpret_cast<uintptr_t>(source);
        // Compared as integers, because ordering pointers into unrelated blocks is not defined.
        // The offset finds the same bytes again in the new block.
        const auto base = reinterpret_cast<uintptr_t>(data_);
        const bool inside = data_ && address >= base && address < base + static_cast<uintptr_t>(capacity_);
        const uintptr_t offset = inside ? address - base : 0;
        if (!reserve(static_cast<int32_t>(room)))
            return -1;
        if (inside)
            source = data_ + offset;
    }
    if (position_ > size_)
        std::memset(data_ + size_, 0, static_cast<size_t>(position_ - size_));
    std::memmove(data_ + position_, source, static_cast<size_t>(n));
    position_ += n;
    // Overwriting in the middle keeps the size; only a write past the end raises it.
    size_ = std::max(size_, position_);
    return n;
}

int32_t MemoryStream::read(void* bytes, int32_t n)
{
    if (!bytes || n < 0 || position_ >= size_)
        return -1;
    n = std::min(n, size_ - position_);
    std::memcpy(bytes, data_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int32_t MemoryStream::setPosition(int32_t position)
{
    position_ = std::max(position, 0);
    if (!ownsBuffer_)
        position_ = std::min(position_, size_);
    return position_;
}

} // namespace kv
