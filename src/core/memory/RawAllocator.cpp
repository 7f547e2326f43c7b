/*
 * Wraps the C heap and can make chosen allocations fail for tests. Both allocators consult the
 * same process-wide counters, and callers must handle a null result.
 */
#include "core/memory/RawAllocator.h"

#include <atomic>
#include <cstdlib>

namespace kv {
namespace {

std::atomic<int32_t> allocationsToSkip{0};
std::atomic<int32_t> allocationsToFail{0};

// True when the test hook wants this allocation to fail.
bool failThisAllocation()
{
    if (allocationsToFail.load(std::memory_order_relaxed) <= 0)
        return false;
    // Skips are used up before failures: failAllocations(2, 1) lets one allocation through, fails
    // two, then lets the rest through.
    if (allocationsToSkip.load(std::memory_order_relaxed) > 0) {
        allocationsToSkip.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    allocationsToFail.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

} // namespace

void* RawAllocator::allocate(size_t bytes)
{
    // Zero bytes is tested first, so such a request uses up neither counter.
    if (bytes == 0 || failThisAllocation())
        return nullptr;
    return std::malloc(bytes);
}

void* RawAllocator::allocateZeroed(size_t bytes)
{
    if (bytes == 0 || failThisAllocation())
        return nullptr;
    return std::calloc(1, bytes);
}

void RawAllocator::release(void* block)
{
    std::free(block);
}

void RawAllocator::failAllocations(int32_t count, int32_t skip)
{
    // A count of 0 or less disarms the hook.
    allocationsToSkip.store(count > 0 ? skip : 0, std::memory_order_relaxed);
    allocationsToFail.store(count > 0 ? count : 0, std::memory_order_relaxed);
}

} // namespace kv
