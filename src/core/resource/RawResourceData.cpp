/*
 * Keeps a resource's header and data as plain bytes; both readers share one helper that takes
 * whatever the stream still holds.
 */
#include "core/resource/RawResourceData.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "core/stream/ExactIo.h"

#include <algorithm>

namespace kv {
namespace {

int32_t readRest(DataStream& stream, std::vector<uint8_t>& bytes)
{
    // Counts from the current position: 100 bytes with 30 already read leave 70. A position at or
    // past the end gives 0, which empties the vector and succeeds.
    const int32_t left = std::max(stream.size() - stream.tell(), 0);
    bytes.assign(static_cast<size_t>(left), 0);
    if (left == 0)
        return 0;
    const int32_t result = stream.read(bytes.data(), left);
    if (result < 0) {
        bytes.clear();
        return result;
    }
    // A short read drops the partly filled buffer, so no half-read file is kept.
    if (result != left) {
        bytes.clear();
        logger().error("Resource file cut short (%i of %i bytes)", result, left);
        return -1;
    }
    return result;
}

} // namespace

int32_t RawResourceBytes::readHeader(DataStream& stream)
{
    return readRest(stream, header_);
}

int32_t RawResourceBytes::readData(DataStream& stream, int32_t mode)
{
    (void)mode;
    return readRest(stream, data_);
}

void RawResourceBytes::releaseHeader(const char* name)
{
    (void)name;
    header_.clear();
}

int32_t RawResourceBytes::writeHeader(DataStream& stream) const
{
    return writeExact(stream, header_.data(), static_cast<int32_t>(header_.size()));
}

} // namespace kv
