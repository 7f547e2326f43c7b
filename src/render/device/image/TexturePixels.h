// A picture as 32-bit 0xAARRGGBB pixels, rows from the top: the common form
// texture files are turned into before they are scaled, their mip levels are
// built and they are written into a texture of the format asked for.
#pragma once

#include "platform/gfx/GfxFormat.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace kv {

class ImageBuffer;

enum TextureFilter : int32_t {
    TEXTURE_FILTER_NONE = 1,   // no scaling: cut, or pad with transparent black
    TEXTURE_FILTER_POINT = 2,  // nearest pixel
    TEXTURE_FILTER_LINEAR = 3, // bilinear, or box averages when shrinking
};

class TexturePixels {
public:
    TexturePixels() = default;
    TexturePixels(int32_t width, int32_t height) : width_(width), height_(height), pixels_(size(width, height)) {}

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    uint32_t at(int32_t x, int32_t y) const { return pixels_[index(x, y)]; }
    void set(int32_t x, int32_t y, uint32_t argb) { pixels_[index(x, y)] = argb; }

    // From an engine picture (blue, green, red, alpha bytes; one-byte masks
    // become alpha over white). Empty for a packed image.
    static TexturePixels fromImage(const ImageBuffer& image);
    // From one surface of a texture file: `pitch` bytes per row (of blocks
    // when compressed). Empty for a format it does not read.
    static TexturePixels fromSurface(platform::GfxFormat format, const uint8_t* bytes, size_t size, int32_t pitch,
        int32_t width, int32_t height);

    // This picture at another size.
    TexturePixels resized(int32_t width, int32_t height, TextureFilter filter) const;
    // The next mip level: half the size (at least 1), each pixel the average
    // of the ones it covers.
    TexturePixels halved() const;

    // Writes the picture into locked rows of `format`; false for a format it
    // does not write (block-compressed ones).
    [[nodiscard]] bool write(platform::GfxFormat format, const platform::GfxLockedRect& locked) const;
    static bool writable(platform::GfxFormat format);

private:
    static size_t size(int32_t width, int32_t height)
    {
        return width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    }
    size_t index(int32_t x, int32_t y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }
    uint32_t sample(float x, float y) const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> pixels_;
};

} // namespace kv
