// Makes chosen RawAllocator allocations fail for one scope: after `skip`
// successful ones, the next `count` answer null. Failures end with the scope.
#pragma once

#include "core/memory/RawAllocator.h"

namespace kv::test {

class AllocationFailure {
public:
    explicit AllocationFailure(int32_t count = 1, int32_t skip = 0) { RawAllocator::failAllocations(count, skip); }
    ~AllocationFailure() { RawAllocator::failAllocations(0); }
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;
};

} // namespace kv::test
