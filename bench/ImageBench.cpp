// Image codec costs on the engine's common sizes: the JPEG screenshot of a
// saved game (320 x 240, quality 60) written and read back, and the decode of
// a 512 x 512 RGBA texture stored as PNG.
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/image/JpegCodec.h"
#include "core/image/PngImage.h"
#include "core/stream/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace kv {
namespace {

// Smooth gradients with a little texture, like a rendered scene.
ImageBuffer sampleImage(int32_t width, int32_t height, bool alpha)
{
    ImageBuffer image;
    // The tests check these results; the benchmark only times the calls.
    (void)image.allocate(width, height, alpha);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* pixel = image.row(y);
        for (int32_t x = 0; x < width; ++x, pixel += image.bytesPerPixel()) {
            pixel[0] = static_cast<uint8_t>(x * 255 / width);
            pixel[1] = static_cast<uint8_t>(y * 255 / height);
            pixel[2] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) * 64 + (x ^ y) % 32);
            if (alpha)
                pixel[3] = static_cast<uint8_t>(255 - x % 256);
        }
    }
    return image;
}

std::vector<uint8_t> encoded(ImageBuffer& image, int32_t format, int32_t quality)
{
    MemoryStream stream;
    // The tests check these results; the benchmark only times the calls.
    (void)encodeImage(image, stream, format, quality);
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

void BM_JpegEncodeScreenshot(benchmark::State& state)
{
    const ImageBuffer image = sampleImage(320, 240, true);
    for (auto _ : state) {
        MemoryStream stream;
        benchmark::DoNotOptimize(encodeJpeg(image, stream, SAVE_SCREENSHOT_QUALITY));
    }
    state.SetItemsProcessed(state.iterations() * 320 * 240);
}
BENCHMARK(BM_JpegEncodeScreenshot);

void BM_JpegDecodeScreenshot(benchmark::State& state)
{
    ImageBuffer image = sampleImage(320, 240, true);
    const std::vector<uint8_t> file = encoded(image, IMAGE_FORMAT_JPEG, SAVE_SCREENSHOT_QUALITY);
    for (auto _ : state) {
        ImageBuffer back;
        benchmark::DoNotOptimize(decodeImage(file.data(), file.size(), back, false));
    }
    state.SetItemsProcessed(state.iterations() * 320 * 240);
}
BENCHMARK(BM_JpegDecodeScreenshot);

void BM_PngDecodeTexture(benchmark::State& state)
{
    ImageBuffer image = sampleImage(512, 512, true);
    const std::vector<uint8_t> file = encoded(image, IMAGE_FORMAT_PNG, 0);
    for (auto _ : state) {
        ImageBuffer back;
        benchmark::DoNotOptimize(decodeImage(file.data(), file.size(), back, false));
    }
    state.SetItemsProcessed(state.iterations() * 512 * 512);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_PngDecodeTexture);

} // namespace
} // namespace kv
