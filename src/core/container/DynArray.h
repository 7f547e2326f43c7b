// The engine's growable array of plain elements: owner lists, sorted name
// tables, package directories, the record lists of data files and the array
// fields of saved records.
//
// Elements move as raw bytes, so an element must stay valid when its bytes
// move; elements that own memory are released by their owner before the array
// is cleared. Storage beyond the count is always zero-filled. Appending and
// inserting double the capacity from at least 1; resize is exact and gives
// memory back when shrinking. Allocation failures leave the array as it was.
//
// Stream form: int32 count, then count elements as one block of raw bytes.
//
// The array is move-only: a copy of raw element bytes would duplicate any
// memory the elements point to, and two owners would then free it. Copies are
// explicit, through assign().
#pragma once

#include "core/log/Logger.h"
#include "core/memory/RawAllocator.h"
#include "core/stream/DataStream.h"

#include <algorithm>
#include <climits>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace kv {

template <typename T>
class DynArray {
    static_assert(std::is_trivially_copyable_v<T>, "DynArray elements move as raw bytes");

public:
    static constexpr int32_t MAX_COUNT = static_cast<int32_t>(std::min<uint64_t>(INT32_MAX, SIZE_MAX / sizeof(T)));

    DynArray() = default;
    ~DynArray() { release(); }
    DynArray(DynArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)),
          count_(std::exchange(other.count_, 0))
    {
    }
    DynArray& operator=(DynArray&& other) noexcept
    {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            capacity_ = std::exchange(other.capacity_, 0);
            count_ = std::exchange(other.count_, 0);
        }
        return *this;
    }
    DynArray(const DynArray&) = delete;
    DynArray& operator=(const DynArray&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    int32_t capacity() const { return capacity_; }
    int32_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& operator[](int32_t index) { return data_[index]; }
    const T& operator[](int32_t index) const { return data_[index]; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

    // Frees the storage; data, capacity and count become 0.
    void release()
    {
        RawAllocator::release(data_);
        data_ = nullptr;
        capacity_ = 0;
        count_ = 0;
    }

    // Exact resize: within the capacity a larger count only zero-fills; any
    // other change reallocates to exactly n elements. False when n is negative
    // or too large, or the allocation failed.
    bool resize(int32_t n)
    {
        if (n < 0 || n > MAX_COUNT)
            return false;
        if (n == count_)
            return true;
        if (n > count_ && n < capacity_) {
            count_ = n; // the slots beyond the old count are already zero
            return true;
        }
        if (!reallocate(n))
            return false;
        count_ = n;
        return true;
    }

    // Makes room for `needed` elements, doubling the capacity from at least 1.
    bool reserve(int32_t needed)
    {
        if (needed <= capacity_)
            return true;
        if (needed > MAX_COUNT)
            return false;
        int64_t capacity = std::max(capacity_, 1);
        while (capacity < needed)
            capacity *= 2;
        return reallocate(static_cast<int32_t>(std::min<int64_t>(capacity, MAX_COUNT)));
    }

    bool append(const T& element) { return insert(count_, element); }

    // Opens a slot at index (0..count) and stores the element there.
    bool insert(int32_t index, const T& element)
    {
        if (index < 0 || index > count_ || count_ == MAX_COUNT)
            return false;
        // The element may live inside this array's storage.
        const T copy = element;
        if (!reserve(count_ + 1))
            return false;
        std::memmove(static_cast<void*>(data_ + index + 1), data_ + index, bytesOf(count_ - index));
        std::memcpy(static_cast<void*>(data_ + index), &copy, sizeof(T));
        ++count_;
        return true;
    }

    // The last element moves into the hole; order is not kept.
    bool removeUnordered(int32_t index)
    {
        if (index < 0 || index >= count_)
            return false;
        --count_;
        if (index != count_)
            std::memcpy(static_cast<void*>(data_ + index), data_ + count_, sizeof(T));
        std::memset(static_cast<void*>(data_ + count_), 0, sizeof(T));
        return true;
    }

    // Index of the first element equal to value, or -1.
    int32_t indexOf(const T& value) const
        requires std::equality_comparable<T>
    {
        for (int32_t i = 0; i < count_; ++i) {
            if (data_[i] == value)
                return i;
        }
        return -1;
    }

    // Resizes to other's count and copies its elements; false (unchanged)
    // when the allocation failed.
    bool assign(const DynArray& other)
    {
        if (this == &other)
            return true;
        if (!resize(other.count_))
            return false;
        if (count_ > 0)
            std::memcpy(static_cast<void*>(data_), other.data_, bytesOf(count_));
        return true;
    }

    // Replaces the contents with the stream form. Bytes read, or negative: a
    // failed read's result, or -1 with a logged error for a count that is
    // negative or larger than what the stream still holds (refused before
    // anything is allocated).
    [[nodiscard]] int32_t read(DataStream& stream)
    {
        release();
        int32_t count = 0;
        const int32_t countRead = stream.readValue(count);
        if (countRead < 0)
            return countRead;
        if (countRead != static_cast<int32_t>(sizeof(count))) {
            logger().error("Array count cut short (%i of 4 bytes)", countRead);
            return -1;
        }
        if (count < 0) {
            logger().error("Array count %i is negative", count);
            return -1;
        }
        const int64_t bytes = int64_t{count} * static_cast<int64_t>(sizeof(T));
        const int64_t left = std::max<int64_t>(int64_t{stream.size()} - stream.tell(), 0);
        if (bytes > left) {
            logger().error("Array of %i elements of %i bytes is longer than the %lli bytes left in its stream", count,
                           static_cast<int>(sizeof(T)), static_cast<long long>(left));
            return -1;
        }
        if (count == 0)
            return countRead;
        if (!resize(count)) {
            logger().systemError("Can't allocate an array of %i elements of %i bytes", count,
                                 static_cast<int>(sizeof(T)));
            return -1;
        }
        const int32_t blockRead = stream.read(data_, static_cast<int32_t>(bytes));
        if (blockRead < 0) {
            release();
            return blockRead;
        }
        if (blockRead != bytes) {
            release();
            logger().error("Array elements cut short (%i of %lli bytes)", blockRead, static_cast<long long>(bytes));
            return -1;
        }
        return countRead + blockRead;
    }

    // Writes the stream form; bytes written, or the first negative result.
    [[nodiscard]] int32_t writeDwords(DataStream& stream) const
    {
        const int32_t countWritten = stream.writeValue(count_);
        if (countWritten < 0 || count_ == 0)
            return countWritten;
        const int32_t blockWritten = stream.write(data_, static_cast<int32_t>(bytesOf(count_)));
        if (blockWritten < 0)
            return blockWritten;
        return countWritten + blockWritten;
    }

private:
    static size_t bytesOf(int32_t n) { return static_cast<size_t>(n) * sizeof(T); }

    // New zero-filled storage of exactly n elements keeping min(count, n) of
    // the old ones; capacity becomes n, count is cut to n.
    bool reallocate(int32_t n)
    {
        T* fresh = nullptr;
        if (n > 0) {
            fresh = static_cast<T*>(RawAllocator::allocateZeroed(bytesOf(n)));
            if (!fresh)
                return false;
        }
        const int32_t kept = std::min(count_, n);
        if (kept > 0)
            std::memcpy(static_cast<void*>(fresh), data_, bytesOf(kept));
        RawAllocator::release(data_);
        data_ = fresh;
        capacity_ = n;
        count_ = kept;
        return true;
    }

    T* data_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
};

} // namespace kv
