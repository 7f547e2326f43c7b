#include "kvimage/SkyPictures.h"

#include "kvimage/ImageWriter.h"

#include <cmath>

namespace kv {

namespace {

// One channel of `from` and `to` (shift 0, 8, 16 or 24) at `t` of the way.
uint32_t blendChannel(uint32_t from, uint32_t to, int32_t shift, double t)
{
    const double a = static_cast<double>((from >> shift) & 0xFFu);
    const double b = static_cast<double>((to >> shift) & 0xFFu);
    return static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
}

// Marsaglia's xorshift: the same numbers everywhere, unlike the standard
// library's distributions. A zero state would stay zero.
class StarRandom {
public:
    explicit StarRandom(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

private:
    uint32_t state_;
};

} // namespace

ImageBuffer gradientPicture(int32_t width, int32_t height, uint32_t top, uint32_t bottom, bool tiling)
{
    ImageBuffer image = solidPicture(width, height, top);
    if (image.empty())
        return image;
    for (int32_t y = 0; y < height; ++y) {
        double t = 0.0;
        if (tiling)
            // Down to the middle row and back up; the row after the last is the first.
            t = 1.0 - std::fabs(2.0 * y / height - 1.0);
        else if (height > 1)
            t = static_cast<double>(y) / (height - 1);
        const uint32_t argb = blendChannel(top, bottom, 0, t) | blendChannel(top, bottom, 8, t) |
                              blendChannel(top, bottom, 16, t) | blendChannel(top, bottom, 24, t);
        uint8_t* row = image.row(y);
        for (int32_t x = 0; x < width; ++x) {
            row[x * 4 + 0] = static_cast<uint8_t>(argb);
            row[x * 4 + 1] = static_cast<uint8_t>(argb >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(argb >> 16);
            row[x * 4 + 3] = static_cast<uint8_t>(argb >> 24);
        }
    }
    return image;
}

void addStarField(ImageBuffer& image, int32_t count, uint32_t seed)
{
    if (image.empty() || image.bytesPerPixel() != 4)
        return;
    StarRandom random(seed);
    const uint32_t width = static_cast<uint32_t>(image.width());
    const uint32_t height = static_cast<uint32_t>(image.height());
    for (int32_t star = 0; star < count; ++star) {
        const uint32_t x = random.next() % width;
        const uint32_t y = random.next() % height;
        const uint8_t brightness = static_cast<uint8_t>(128u + random.next() % 128u);
        uint8_t& alpha = image.row(static_cast<int32_t>(y))[x * 4 + 3];
        if (brightness > alpha)
            alpha = brightness;
    }
}

} // namespace kv
