// Moving test bytes in and out of memory streams as strings.
#pragma once

#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kv::test {

// An owned stream holding `bytes`, positioned at 0.
inline MemoryStream memoryStreamOf(const std::string& bytes, bool doubleOnGrow = false)
{
    MemoryStream stream(doubleOnGrow);
    EXPECT_GE(stream.write(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
    stream.setPosition(0);
    return stream;
}

// The valid bytes of a stream, whatever its position.
inline std::string contentsOf(MemoryStream& stream)
{
    const auto* const bytes = reinterpret_cast<const char*>(stream.data());
    return bytes ? std::string(bytes, bytes + stream.size()) : std::string();
}

// The four bytes of a 32-bit value as the streams store it.
inline std::string int32Bytes(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace kv::test
