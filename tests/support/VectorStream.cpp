/*
 * Keeps the bytes in a vector with one position shared by reads and writes, while separate
 * counters of read and write calls pick the call that fails.
 */
#include "support/VectorStream.h"

#include <algorithm>
#include <cstring>

namespace kv::test {

bool VectorStream::reserve(int32_t n)
{
    if (n > 0)
        bytes_.reserve(bytes_.size() + static_cast<size_t>(n));
    return true;
}

int32_t VectorStream::write(const void* bytes, int32_t n)
{
    // Counted before the arguments are checked, so an empty write uses up a number too.
    if (writeCalls_++ == failingWrite_)
        return writeFailure_;
    if (!bytes || n <= 0)
        return 0;
    const size_t end = static_cast<size_t>(position_) + static_cast<size_t>(n);
    // Grows only past the end; an overwrite inside the data keeps the bytes after it.
    if (end > bytes_.size())
        bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, bytes, static_cast<size_t>(n));
    position_ = static_cast<int32_t>(end);
    return n;
}

int32_t VectorStream::read(void* bytes, int32_t n)
{
    if (readCalls_++ == failingRead_)
        return readFailure_;
    if (!bytes || n <= 0)
        return 0;
    const int32_t left = size() - position_;
    if (left <= 0)
        return -1;
    const int32_t moved = std::min(n, left);
    std::memcpy(bytes, bytes_.data() + position_, static_cast<size_t>(moved));
    position_ += moved;
    return moved;
}

int32_t VectorStream::setPosition(int32_t position)
{
    position_ = std::clamp(position, 0, size());
    return position_;
}

void VectorStream::failWrite(int32_t call, int32_t result)
{
    // Makes the relative number absolute: after 3 writes, call 2 gives 5, so two more writes run
    // normally and the third fails.
    failingWrite_ = writeCalls_ + call;
    writeFailure_ = result;
}

void VectorStream::failRead(int32_t call, int32_t result)
{
    failingRead_ = readCalls_ + call;
    readFailure_ = result;
}

} // namespace kv::test
