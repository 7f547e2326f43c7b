/*
 * Reads and writes draw on one shared count of good calls, and once it is used up they answer the
 * failure result without touching the memory stream.
 */
#include "support/FailingStream.h"

#include "support/StreamBytes.h"

namespace kv::test {

FailingStream::FailingStream(int32_t goodCalls, int32_t failureResult)
    : goodCalls_(goodCalls), failureResult_(failureResult)
{
}

FailingStream::FailingStream(const std::string& bytes, int32_t goodCalls, int32_t failureResult)
    : FailingStream(goodCalls, failureResult)
{
    // Fills the memory directly, so loading the bytes uses none of the good calls.
    memory_ = memoryStreamOf(bytes);
}

bool FailingStream::failNow()
{
    if (goodCalls_ <= 0)
        return true;
    --goodCalls_;
    return false;
}

int32_t FailingStream::write(const void* bytes, int32_t n)
{
    return failNow() ? failureResult_ : memory_.write(bytes, n);
}

int32_t FailingStream::read(void* bytes, int32_t n)
{
    return failNow() ? failureResult_ : memory_.read(bytes, n);
}

std::string FailingStream::contents()
{
    return contentsOf(memory_);
}

} // namespace kv::test
