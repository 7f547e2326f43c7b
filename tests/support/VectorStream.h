// An in-memory DataStream for tests: reads answer -1 at the end, like a memory
// stream, and a read past the end moves only what is there. A write or read can
// be told to fail, so tests can break a record at any field.
#pragma once

#include "core/stream/DataStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv::test {

class VectorStream final : public DataStream {
public:
    VectorStream() = default;
    explicit VectorStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    bool reserve(int32_t n) override;
    int32_t write(const void* bytes, int32_t n) override;
    int32_t read(void* bytes, int32_t n) override;
    int32_t tell() override { return position_; }
    int32_t setPosition(int32_t position) override;
    int32_t size() override { return static_cast<int32_t>(bytes_.size()); }

    // The write or read call number `call` (0 = the next one) returns result
    // and moves nothing.
    void failWrite(int32_t call, int32_t result = -7);
    void failRead(int32_t call, int32_t result = -7);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& bytes() { return bytes_; }
    int32_t writeCalls() const { return writeCalls_; }

private:
    std::vector<uint8_t> bytes_;
    int32_t position_ = 0;
    int32_t writeCalls_ = 0;
    int32_t readCalls_ = 0;
    int32_t failingWrite_ = -1;
    int32_t failingRead_ = -1;
    int32_t writeFailure_ = -1;
    int32_t readFailure_ = -1;
};

} // namespace kv::test
