// The malloc-family calls of the core's raw-byte owners (memory streams,
// growable arrays). They go through one place so that tests can make chosen
// allocations fail and drive the failure paths real machines almost never take.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

class RawAllocator {
public:
    // malloc; null on failure (also for 0 bytes, which is never an error here).
    static void* allocate(size_t bytes);
    // calloc of `bytes` zero bytes; null on failure.
    static void* allocateZeroed(size_t bytes);
    static void release(void* block);

    // Test hook: after `skip` more successful allocations, the next `count`
    // ones answer null. failAllocations(0) switches failures off again.
    static void failAllocations(int32_t count, int32_t skip = 0);
};

// Deleter for std::unique_ptr over RawAllocator blocks.
struct RawDeleter {
    void operator()(void* block) const { RawAllocator::release(block); }
};

} // namespace kv
