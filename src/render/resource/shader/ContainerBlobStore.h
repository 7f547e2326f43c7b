// The bytes of a loaded package's entries, each distinct run of bytes kept
// once: the shader package holds thousands of programs but only a few
// thousand distinct ones (permutations that compile alike), so entries with
// equal bytes share one copy. Copies never move once kept, so entries borrow
// them for as long as the store lives; they are never written.
#pragma once

#include "core/memory/RawAllocator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace kv {

class ContainerBlobStore {
public:
    ContainerBlobStore() = default;
    ContainerBlobStore(const ContainerBlobStore&) = delete;
    ContainerBlobStore& operator=(const ContainerBlobStore&) = delete;

    // The kept copy of `bytes`: an earlier one with the same bytes, or a new
    // one. Empty when `bytes` is empty or the memory ran out (logged).
    std::span<uint8_t> keep(std::span<const uint8_t> bytes);
    // Bytes of the distinct copies kept.
    size_t keptBytes() const { return keptBytes_; }

private:
    // Room for `size` more bytes, or null (logged).
    uint8_t* allocate(size_t size);

    std::vector<std::unique_ptr<uint8_t, RawDeleter>> blocks_;
    size_t blockFree_ = 0;
    uint8_t* blockNext_ = nullptr;
    size_t keptBytes_ = 0;
    std::unordered_multimap<uint64_t, std::span<uint8_t>> byHash_;
};

} // namespace kv
