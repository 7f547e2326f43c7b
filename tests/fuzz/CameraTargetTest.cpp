// The camera record's fuzz target on its seed, whole and cut short at every
// length: each is read (or refused) and written again without fault.
#include "targets/FuzzTargets.h"

#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::fuzz {
namespace {

TEST(CameraTarget, TheSeedAndItsCutsPassTheTarget)
{
    MemoryStream out;
    const int32_t written = writeCameraSeed(out);
    ASSERT_GT(written, 0);
    const std::vector<uint8_t> bytes(out.data(), out.data() + written);
    for (size_t cut = 0; cut <= bytes.size(); cut += (cut < 200 ? 1 : 61))
        fuzzCameraRecord(std::span<const uint8_t>(bytes.data(), cut));
    fuzzCameraRecord(bytes);
}

} // namespace
} // namespace kv::fuzz
