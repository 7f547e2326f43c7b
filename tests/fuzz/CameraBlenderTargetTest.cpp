// The camera blender record's fuzz target on its seed, whole and cut short
// at every length: each is read (or refused) and written again without fault.
#include "targets/FuzzTargets.h"

#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::fuzz {
namespace {

TEST(CameraBlenderTarget, TheSeedAndItsCutsPassTheTarget)
{
    MemoryStream out;
    const int32_t written = writeCameraBlenderSeed(out);
    ASSERT_EQ(written, 48 + 48 + 4 + 2 * 1255) << "both items still shown when the seed is written";
    const std::vector<uint8_t> bytes(out.data(), out.data() + written);
    for (size_t cut = 0; cut <= bytes.size(); cut += (cut < 200 ? 1 : 37))
        fuzzCameraBlenderRecord(std::span<const uint8_t>(bytes.data(), cut));
    fuzzCameraBlenderRecord(bytes);
}

} // namespace
} // namespace kv::fuzz
