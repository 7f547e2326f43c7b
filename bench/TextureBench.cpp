// Start-up costs of textures on the null device: loading a 1024 x 1024 JPEG
// with a PNG alpha (decode, join, scale and write) and filling the six
// procedural maps.
#include "core/image/ImageFile.h"
#include "core/log/Logger.h"
#include "kvimage/TextureFixtures.h"
#include "platform/gfx/null/NullSystem.h"
#include "render/resource/texture/DXCompressedPackedTextureHandler.h"
#include "render/resource/texture/ProcTexMap.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace kv {
namespace {

using namespace platform;

// Times texture loads that need neither a disk nor a real graphics card. NullTextures creates the
// null device and fills the environment that every handler is constructed with, and this class
// answers the handlers' file requests from a map in memory. Both benchmarks construct their
// handlers inside the loop, so a pass pays for construction, loading and destruction.
class TwoFiles final : public TextureSourceFiles {
public:
    std::map<std::string, std::string> files;

    bool exists(std::string_view name, std::string_view extension) const override
    {
        // The two parts are joined as they come, so "photo" matches the key "photo.jpg" only if
        // the extension brings its own dot.
        return files.count(std::string(name) + std::string(extension)) != 0;
    }
    bool load(std::string_view name, std::string_view extension, std::vector<uint8_t>& bytes) const override
    {
        const auto found = files.find(std::string(name) + std::string(extension));
        // A miss leaves bytes untouched; a hit replaces whatever they held.
        if (found == files.end())
            return false;
        bytes.assign(found->second.begin(), found->second.end());
        return true;
    }
};

// The environment points at the device and files beside it, so an instance must stay where it was
// constructed. Destruction runs from the last member up, which lets the device go before the
// system that created it.
struct NullTextures {
    NullTextures()
    {
        GfxPresentParameters parameters;
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 64;
        if (gfxFailed(system.createDevice(0, GFX_DEVICE_HAL, 0, parameters, &device)))
            return;
        // Turned off once the device exists, so that logging does not add to the timed loads.
        system.log().setEnabled(false);
        environment.device = device.get();
        environment.files = &files;
    }

    ScopedLogger log;
    NullSystem system;
    std::unique_ptr<GfxDevice> device;
    TwoFiles files;
    TextureEnvironment environment;
};

void BM_LoadJpegWithPngAlpha(benchmark::State& state)
{
    NullTextures null;
    ImageBuffer picture = quadrantPicture(1024, 1024);
    // Both files are encoded from one picture before the loop, which keeps the encoding out of the
    // timing.
    null.files.files["photo.jpg"] = encodedPicture(picture, IMAGE_FORMAT_JPEG);
    null.files.files["photo.png"] = encodedPicture(picture, IMAGE_FORMAT_PNG);
    for (auto _ : state) {
        // A new handler for each pass, so that no pass starts with its texture already loaded.
        DXCompressedPackedTextureHandler handler(null.environment, "photo");
        handler.setTextureType(TEXTURE_TYPE_2D);
        if (!handler.load())
            state.SkipWithError("the texture was not created");
        benchmark::DoNotOptimize(handler.texture());
    }
}
BENCHMARK(BM_LoadJpegWithPngAlpha)->Unit(benchmark::kMillisecond);

void BM_FillProceduralMaps(benchmark::State& state)
{
    NullTextures null;
    for (auto _ : state) {
        ProcWhiteMap white(null.environment);
        ProcGhostMap ghost(null.environment);
        ProcSpecularNHxKMap specular(null.environment);
        ProcSpotIntensityMap spot(null.environment);
        ProcFalloffMap falloff(null.environment);
        ProcNormalizerTexMap normalizer(null.environment);
        // Stops at the first map that fails, leaving those after it unfilled.
        const bool loaded = white.load() && ghost.load() && specular.load() && spot.load() && falloff.load()
            && normalizer.load();
        if (!loaded)
            state.SkipWithError("a map was not created");
    }
}
BENCHMARK(BM_FillProceduralMaps)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kv
