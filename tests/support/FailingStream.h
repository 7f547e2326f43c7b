// A memory-backed DataStream whose reads and writes fail on purpose: after a
// given number of successful calls every further read or write answers a
// chosen result (negative for an error, 0 or a short count for a full disk or
// a cut file). Drives the failure paths of stream readers and writers.
#pragma once

#include "core/stream/MemoryStream.h"

#include <string>

namespace kv::test {

class FailingStream final : public DataStream {
public:
    // The first `goodCalls` reads and writes behave; later ones return
    // `failureResult` and move nothing.
    FailingStream(int32_t goodCalls, int32_t failureResult);
    // Reading from `bytes`, with the same failure plan.
    FailingStream(const std::string& bytes, int32_t goodCalls, int32_t failureResult);

    bool reserve(int32_t n) override { return memory_.reserve(n); }
    int32_t write(const void* bytes, int32_t n) override;
    int32_t read(void* bytes, int32_t n) override;
    int32_t tell() override { return memory_.tell(); }
    int32_t setPosition(int32_t position) override { return memory_.setPosition(position); }
    int32_t size() override { return memory_.size(); }

    // What the good calls wrote.
    std::string contents();

private:
    bool failNow();

    MemoryStream memory_;
    int32_t goodCalls_;
    int32_t failureResult_;
};

} // namespace kv::test
