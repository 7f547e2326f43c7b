// The camera command and camera stack targets over the engine's own seeds
// and the faults they guard against: a parsed text that reads back the same,
// and stored names without a terminator.
#include "targets/FuzzTargets.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kv::fuzz {
namespace {

std::vector<uint8_t> bytesOf(MemoryStream& stream)
{
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

TEST(CameraStackTargets, SeedsAndMangledStacksRunThrough)
{
    ScopedLogger log;
    MemoryStream seed;
    ASSERT_GT(writeCameraStackSeed(seed), 0);
    std::vector<uint8_t> bytes = bytesOf(seed);
    fuzzCameraStack(bytes);
    std::vector<uint8_t> unterminated = bytes;
    std::memset(unterminated.data() + 8, 'x', 724);
    fuzzCameraStack(unterminated);
    bytes.resize(bytes.size() - 1);
    fuzzCameraStack(bytes);
}

TEST(CameraStackTargets, TextsRunThrough)
{
    ScopedLogger log;
    const std::vector<std::string> texts = {"2 [5 cama] 1 [3 camb *keeper]", "[cam p10 p20]", "[cam t10", "", "[", "b",
             "[ -", "[cam @", "[cam *a:", "[cam $", std::string(3000, 'n') + "[x]"};
    for (const std::string& text : texts) {
        fuzzCameraCommandText(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
}

} // namespace
} // namespace kv::fuzz
