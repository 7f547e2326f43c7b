#include "render/resource/shader/ContainerBlobStore.h"

#include "core/log/Logger.h"

#include <algorithm>
#include <cstring>

namespace kv {
namespace {

// Copies are carved out of blocks of this size; a copy of more than a
// quarter of it gets a block of its own, so little of a block is left over.
constexpr size_t STORE_BLOCK = 256 * 1024;

// A 64-bit hash of every byte, eight at a time: equal hashes are still
// compared byte by byte, so it only has to spread the entries well.
uint64_t hashBlobBytes(std::span<const uint8_t> bytes)
{
    constexpr uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ull;
    uint64_t hash = bytes.size() * MULTIPLIER;
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        hash = (hash ^ word) * MULTIPLIER;
        hash ^= hash >> 29;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
    hash = (hash ^ tail) * MULTIPLIER;
    return hash ^ (hash >> 32);
}

} // namespace

uint8_t* ContainerBlobStore::allocate(size_t size)
{
    if (size > STORE_BLOCK / 4) {
        auto* own = static_cast<uint8_t*>(RawAllocator::allocate(size));
        if (!own) {
            logger().systemError("Can't allocate %zu bytes for a package entry", size);
            return nullptr;
        }
        blocks_.emplace_back(own);
        return own;
    }
    if (size > blockFree_) {
        auto* block = static_cast<uint8_t*>(RawAllocator::allocate(STORE_BLOCK));
        if (!block) {
            logger().systemError("Can't allocate %zu bytes for a package entry", STORE_BLOCK);
            return nullptr;
        }
        blocks_.emplace_back(block);
        blockNext_ = block;
        blockFree_ = STORE_BLOCK;
    }
    uint8_t* const result = blockNext_;
    blockNext_ += size;
    blockFree_ -= size;
    return result;
}

std::span<uint8_t> ContainerBlobStore::keep(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return {};
    const uint64_t hash = hashBlobBytes(bytes);
    const auto [first, last] = byHash_.equal_range(hash);
    for (auto kept = first; kept != last; ++kept) {
        const std::span<uint8_t> copy = kept->second;
        if (copy.size() == bytes.size() && std::memcmp(copy.data(), bytes.data(), bytes.size()) == 0)
            return copy;
    }
    uint8_t* const room = allocate(bytes.size());
    if (!room)
        return {};
    std::memcpy(room, bytes.data(), bytes.size());
    const std::span<uint8_t> copy(room, bytes.size());
    byHash_.emplace(hash, copy);
    keptBytes_ += bytes.size();
    return copy;
}

} // namespace kv
