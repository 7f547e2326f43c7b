// Sample contents and blocks for packed-block tests.
#pragma once

#include "core/stream/MemoryStream.h"
#include "core/stream/PackedBlock.h"
#include "support/StreamBytes.h"

#include <random>
#include <string>

namespace kv::test {

inline constexpr int32_t PACK_LEVEL = 6;

inline std::string headerBytes(uint8_t method, uint32_t storedSize, uint32_t unpackedSize)
{
    const auto bytes = PackedBlockHeader{method, storedSize, unpackedSize}.encode();
    return std::string(bytes.begin(), bytes.end());
}

// Text that compresses well.
inline std::string compressible(size_t n)
{
    std::string text;
    while (text.size() < n)
        text += "the lamp by the door of the lighthouse " + std::to_string(text.size() % 97) + "\n";
    text.resize(n);
    return text;
}

// Bytes that do not compress.
inline std::string noise(size_t n, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// The block that writePacked makes of `bytes` ("" if the write failed).
inline std::string packed(const std::string& bytes, bool compress = true)
{
    const MemoryStream stream = memoryStreamOf(bytes);
    MemoryStream target;
    if (stream.writePacked(target, PACK_LEVEL, compress) < 0)
        return {};
    return contentsOf(target);
}

} // namespace kv::test
