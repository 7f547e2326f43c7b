// The engine's in-memory picture: 8 bits per channel, pixels in blue, green,
// red (and alpha) order, rows from the top down with no gap between them.
//
// The buffer is laid out as a complete TGA file: an 18-byte header area, then
// the pixel block. Once writeTgaHeader has filled the header, fileBytes() and
// fileSize() are a valid TGA file in memory, which the texture loader and the
// TGA exporter use as they are.
//
// A packed image (IMAGE_RLE) still holds the run-length packets of a top-down
// TGA file instead of pixels; stride and pixelBytes are then the packed length.
// Whoever needs pixels calls decodeRle first.
//
// Every layout change goes through one resize of the buffer, checked against
// MAX_PIXEL_BYTES, so a hostile size in a file never turns into a huge
// allocation or an int32 overflow. A failed change leaves the image as it was.
#pragma once

#include "core/memory/RawAllocator.h"

#include <cstdint>
#include <memory>

namespace kv {

// Image flags.
inline constexpr uint32_t IMAGE_ALPHA = 2; // pixels carry an alpha byte (or are one-byte masks)
inline constexpr uint32_t IMAGE_RLE = 4;   // the pixel block holds TGA run-length packets

class ImageBuffer {
public:
    static constexpr int32_t HEADER_SIZE = 18;
    // 8,192 x 8,192 pixels of 4 bytes; nothing the engine draws is larger.
    static constexpr int64_t MAX_PIXEL_BYTES = int64_t{1} << 28;

    ImageBuffer() = default;
    ImageBuffer(ImageBuffer&& other) noexcept;
    ImageBuffer& operator=(ImageBuffer&& other) noexcept;
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;
    ~ImageBuffer() = default;

    uint32_t flags() const { return flags_; }
    bool hasAlpha() const { return (flags_ & IMAGE_ALPHA) != 0; }
    bool isPacked() const { return (flags_ & IMAGE_RLE) != 0; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t bytesPerPixel() const { return bytesPerPixel_; }
    int32_t stride() const { return stride_; }
    int32_t pixelBytes() const { return pixelBytes_; }
    // Width or height 0.
    bool empty() const { return width_ == 0 || height_ == 0; }
    bool hasPixels() const { return buffer_ != nullptr && pixelBytes_ > 0; }

    // The pixel block (null without a buffer) and one row of an unpacked image.
    uint8_t* pixels() { return buffer_ ? buffer_.get() + HEADER_SIZE : nullptr; }
    const uint8_t* pixels() const { return buffer_ ? buffer_.get() + HEADER_SIZE : nullptr; }
    uint8_t* row(int32_t y) { return pixels() + static_cast<int64_t>(y) * stride_; }
    const uint8_t* row(int32_t y) const { return pixels() + static_cast<int64_t>(y) * stride_; }
    // The header area followed by the pixel block: HEADER_SIZE + pixelBytes.
    const uint8_t* fileBytes() const { return buffer_.get(); }
    int32_t fileSize() const { return buffer_ ? HEADER_SIZE + pixelBytes_ : 0; }

    // width x height pixels of 4 bytes with alpha or 3 without, unpacked.
    // The pixel bytes are not cleared. False (logged) for a negative or too
    // large size, or when the allocation failed.
    [[nodiscard]] bool allocate(int32_t width, int32_t height, bool alpha);
    // Sets every field at once and resizes the buffer to HEADER_SIZE +
    // pixelBytes, keeping the bytes that fit; new bytes are zero. The readers
    // use it; stride and pixelBytes must describe the block (width x
    // bytesPerPixel and stride x height unless packed).
    [[nodiscard]] bool setLayout(int32_t width, int32_t height, int32_t bytesPerPixel, uint32_t flags, int32_t stride,
                                 int32_t pixelBytes);
    // Frees the buffer and zeroes every field.
    void release();

    // Copies size, the alpha and packed flags, bytesPerPixel, stride and the
    // pixel block. An empty source leaves this image unchanged (true).
    [[nodiscard]] bool copyFrom(const ImageBuffer& source);
    // Makes this image a 3-byte, unpacked copy of the source without alpha.
    // An empty source leaves this image unchanged (true).
    [[nodiscard]] bool copyAsRGB(const ImageBuffer& source);
    // With add, an image without alpha gains it: 4 bytes per pixel with the
    // colour kept and alpha = value, or with mono a one-byte mask of value;
    // an image with alpha is left alone. Without add, an image with alpha
    // becomes 3 bytes per pixel (a mask gives white). A packed image is
    // expanded first.
    [[nodiscard]] bool setAlphaChannel(bool add, bool mono, uint8_t value);
    // Sets the colour bytes of every pixel; alpha stays. Masks have no colour
    // and stay as they are; a packed image is expanded first.
    [[nodiscard]] bool fill(uint8_t blue, uint8_t green, uint8_t red);
    // Expands the run-length packets into pixels (rows keep their order) and
    // clears IMAGE_RLE; true at once for an unpacked image. Packets that run
    // short of width x height pixels or past the last one are refused with a
    // logged error and the image unchanged; bytes after the last pixel are
    // ignored.
    [[nodiscard]] bool decodeRle();
    // Fills the header area from the image; nothing without a buffer.
    void writeTgaHeader();

private:
    // Converts every pixel to `bytesPerPixel` bytes (1, 3 or 4); new alpha
    // bytes get `alpha`, colour made from a mask is white, a mask made from
    // colour is `alpha` (from 4 bytes it keeps the pixel's alpha).
    [[nodiscard]] bool convertPixels(int32_t bytesPerPixel, uint8_t alpha);

    std::unique_ptr<uint8_t, RawDeleter> buffer_;
    uint32_t flags_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bytesPerPixel_ = 0;
    int32_t stride_ = 0;
    int32_t pixelBytes_ = 0;
};

// `image` itself unless it is packed, else an expanded copy of it made in
// `scratch`; null (logged) when expanding failed. For writers that need pixels.
const ImageBuffer* unpackedImage(const ImageBuffer& image, ImageBuffer& scratch);

// Bytes an unpacked width x height x bytesPerPixel image needs, or -1 (logged)
// when a value is negative or the result is larger than MAX_PIXEL_BYTES.
int64_t checkedPixelBytes(int64_t width, int64_t height, int64_t bytesPerPixel);
// Whether a picture file may declare this size (the limits of the porting
// choices); false, logged with the sizes, when it may not.
[[nodiscard]] bool checkedDeclaredSize(int64_t width, int64_t height);

} // namespace kv
