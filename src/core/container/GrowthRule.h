// The engine's growth rule for arrays that gain one element at a time (the
// rule of DynArray, for arrays of elements that are not plain bytes): when
// full, the capacity becomes max(capacity, 1) doubled until it holds one more,
// so capacities run 1, 2, 4, 8, ...
#pragma once

#include <cstddef>
#include <vector>

namespace kv {

// Makes room for one more element. On allocation failure it throws
// std::bad_alloc and leaves the vector as it was.
template <typename T>
void reserveOneMore(std::vector<T>& items)
{
    if (items.size() < items.capacity())
        return;
    size_t capacity = items.capacity() > 0 ? items.capacity() : 1;
    while (capacity < items.size() + 1)
        capacity *= 2;
    items.reserve(capacity);
}

} // namespace kv
