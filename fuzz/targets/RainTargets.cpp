// Rain maps: the .rain header (name and setup) and the .raindata map. A
// header that was read allocates its drop index buffer on the null device
// and writes back to bytes that read again the same; a map that was read is sampled
// at every point of its non-empty squares, each cell's hits are counted
// against its hitCount, and it writes back to the bytes it came from.
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "NullGfx.h"

#include "render/device/mesh/BufferDevice.h"
#include "scene/kinds/KvRainMapData.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace kv::fuzz {

namespace {

bool rainWritesBackTo(const KvRainMapData& rain, bool header, const FuzzInput& input, int32_t readBytes)
{
    MemoryStream written;
    return rain.write(written, header) == readBytes && written.size() == readBytes &&
           std::memcmp(written.data(), input.data(), static_cast<size_t>(readBytes)) == 0;
}

// The lighthouse rock: ground, a roofed tower, a roof beyond the 16-bit
// heights and the sea, where nothing is met.
float rainSeedHeight(float x, float z)
{
    if (x >= 15.0f)
        return -1000.0f;
    if (x >= 2.0f && x < 4.0f && z >= 3.0f && z < 5.0f)
        return 6.0f;
    if (x >= 8.0f && x < 9.0f && z < 1.0f)
        return 1500.0f;
    return 0.5f;
}

} // namespace

void fuzzRainHeader(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvRainMapData> rain;
    const int32_t read = KvRainMapData::create(stream, rain);
    if (read < 0 || !rain)
        return;
    // A name ends at its first zero, so a header whose name holds one writes
    // back shorter; what was written reads again to the same bytes.
    MemoryStream written;
    if (rain->write(written, true) < 0)
        __builtin_trap();
    (void)written.setPosition(0);
    std::unique_ptr<KvRainMapData> again;
    MemoryStream rewritten;
    if (KvRainMapData::create(written, again) < 0 || !again || again->write(rewritten, true) != written.size() ||
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) != 0)
        __builtin_trap();
    NullGfx gfx;
    BufferDevice device;
    device.device = gfx.device();
    if (rain->allocateBuffers(&device) &&
        rain->indexBuffer().indexCount() != 600 * rain->setup.samplesPerUnit * rain->setup.samplesPerUnit)
        __builtin_trap();
    rain->clear();
}

void fuzzRainData(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    KvRainMapData rain("fuzz");
    const int32_t read = rain.readData(stream, 0);
    if (read < 0)
        return;
    const RainMapGrid& g = rain.grid;
    const int32_t n = g.samplesPerUnit;
    for (int32_t row = 0; row < g.height; ++row) {
        for (int32_t col = 0; col < g.width; ++col) {
            const size_t c = static_cast<size_t>(row) * static_cast<size_t>(g.width) + static_cast<size_t>(col);
            int32_t hits = 0;
            for (int32_t j = 0; j < RainMapGrid::CELL_UNITS; ++j) {
                for (int32_t i = 0; i < RainMapGrid::CELL_UNITS; ++i) {
                    if (g.squareIndex[(c * RainMapGrid::CELL_UNITS + static_cast<size_t>(j)) * RainMapGrid::CELL_UNITS +
                                      static_cast<size_t>(i)] == 0)
                        continue;
                    for (int32_t m = 0; m < n; ++m) {
                        for (int32_t e = 0; e < n; ++e) {
                            float height = 0.0f;
                            if (g.sampleAt(col, row, i, j, m, e, height)) {
                                ++hits;
                                if (!std::isfinite(height) || height <= RainMapGrid::NO_HIT_HEIGHT || height >= 1024.0f)
                                    __builtin_trap();
                            }
                        }
                    }
                }
            }
            if (hits != g.hitCount[c])
                __builtin_trap();
        }
    }
    if (!rainWritesBackTo(rain, false, input, read))
        __builtin_trap();
}

int32_t writeRainHeaderSeed(DataStream& out)
{
    KvRainMapData rain("lighthouse");
    rain.setup.samplesPerUnit = 2;
    rain.setup.intensity = 1.25f;
    RainSetup::setTexture(rain.setup.dropTexture, "drop");
    return rain.write(out, true);
}

int32_t writeRainDataSeed(DataStream& out)
{
    KvRainMapData rain("lighthouse");
    if (!rain.grid.fill({0.0f, 0.5f, 0.0f}, 2, 2, 2, rainSeedHeight))
        return -1;
    return rain.write(out, false);
}

} // namespace kv::fuzz
