// Stand-in data for the kinds whose own readers belong to subsystems not
// built yet: the header and data files are kept as bytes, so the manager's
// whole life (load, share, allocate, sweep, export) works for every kind
// today. A kind's real data class replaces its stand-in.
#pragma once

#include "core/resource/ResourceData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class RawResourceBytes : public ResourceData {
public:
    // Takes the rest of the stream as the header; bytes read or negative.
    [[nodiscard]] int32_t readHeader(DataStream& stream);
    // Takes the rest of the stream as the data.
    [[nodiscard]] int32_t readData(DataStream& stream, int32_t mode) override;
    void releaseData() override { data_.clear(); }
    void releaseHeader(const char* name) override;
    // Writes the header bytes back; bytes written, or negative for a failed or
    // short write.
    [[nodiscard]] int32_t writeHeader(DataStream& stream) const;

    const std::vector<uint8_t>& headerBytes() const { return header_; }
    const std::vector<uint8_t>& dataBytes() const { return data_; }

private:
    std::vector<uint8_t> header_;
    std::vector<uint8_t> data_;
};

template <typename Self>
class RawResourceData : public RawResourceBytes {
public:
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<Self>& out)
    {
        auto created = std::make_unique<Self>();
        const int32_t result = created->readHeader(stream);
        if (result >= 0)
            out = std::move(created);
        return result;
    }
};

} // namespace kv
