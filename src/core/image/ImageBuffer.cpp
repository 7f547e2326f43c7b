/*
 * Stores a picture as one block, an 18-byte TGA header area followed by pixels or run-length
 * packets, and converts between those forms. The size checks run before memory is requested, and
 * setLayout or decodeRle then provides the buffer. Conversions expand packets first, because they
 * find pixel i at a fixed multiple of the pixel size. They build their result in a separate buffer
 * and move it in at the end. The header area is not kept in step with the fields, so
 * writeTgaHeader has to run after the last change and before fileBytes is used as a file.
 */
#include "core/image/ImageBuffer.h"

#include "core/image/TgaFile.h"
#include "core/log/Logger.h"
#include "platform/PortingChoices.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kv {
namespace {

constexpr uint8_t TGA_TYPE_TRUE_COLOUR = 2;
constexpr uint8_t TGA_TYPE_GREY = 3;
constexpr uint8_t TGA_TYPE_RLE_TRUE_COLOUR = 10;
constexpr uint8_t TGA_TOP_DOWN = 0x20;
constexpr uint8_t TGA_ALPHA_BITS = 8;

// Stores the low byte first, as TGA requires: 640 (0x0280) becomes 0x80, 0x02. Bits above the
// lowest 16 are dropped.
void putU16(uint8_t* out, int32_t value)
{
    out[0] = static_cast<uint8_t>(value & 0xFF);
    out[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

} // namespace

bool checkedDeclaredSize(int64_t width, int64_t height)
{
    // Dividing the pixel limit by the width avoids a product that could overflow, and the width
    // test before it prevents division by zero. Negative sizes are not refused here;
    // checkedPixelBytes does that.
    if (width > platform::IMAGE_MAX_SIDE || height > platform::IMAGE_MAX_SIDE ||
        (width > 0 && height > platform::IMAGE_MAX_PIXELS / width)) {
        logger().error("Image of %lldx%lld pixels is refused: at most %d a side and %lld pixels are read",
                       static_cast<long long>(width), static_cast<long long>(height), platform::IMAGE_MAX_SIDE,
                       static_cast<long long>(platform::IMAGE_MAX_PIXELS));
        return false;
    }
    return true;
}

int64_t checkedPixelBytes(int64_t width, int64_t height, int64_t bytesPerPixel)
{
    if (width < 0 || height < 0 || bytesPerPixel < 0) {
        logger().error("Image size %lldx%lld with %lld bytes per pixel is negative", static_cast<long long>(width),
                       static_cast<long long>(height), static_cast<long long>(bytesPerPixel));
        return -1;
    }
    // Each factor is checked first, so the products never overflow.
    const int64_t limit = ImageBuffer::MAX_PIXEL_BYTES;
    // A size exactly at the limit is accepted: 16384 x 4096 pixels of 4 bytes give rows of 65536
    // bytes, and 2^28 / 4096 is 65536. With 4097 rows the quotient drops to 65520 and the image is
    // refused.
    if (width > limit || height > limit || bytesPerPixel > 4 || width * bytesPerPixel > limit ||
        (height > 0 && width * bytesPerPixel > limit / height)) {
        logger().error("Image of %lldx%lld pixels of %lld bytes is larger than the limit of %lld bytes",
                       static_cast<long long>(width), static_cast<long long>(height),
                       static_cast<long long>(bytesPerPixel), static_cast<long long>(limit));
        return -1;
    }
    return width * bytesPerPixel * height;
}

// The result points at one of the two arguments, so both must outlive its use. The packed original
// is never changed, as expansion happens in the copy.
const ImageBuffer* unpackedImage(const ImageBuffer& image, ImageBuffer& scratch)
{
    if (!image.isPacked())
        return &image;
    if (!scratch.copyFrom(image) || !scratch.decodeRle())
        return nullptr;
    return &scratch;
}

// Moving the buffer empties only the pointer. The numbers are zeroed by hand so that the source
// becomes a consistent empty image instead of one with a size but no pixels.
ImageBuffer::ImageBuffer(ImageBuffer&& other) noexcept
    : buffer_(std::move(other.buffer_)), flags_(std::exchange(other.flags_, 0)),
      width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
      bytesPerPixel_(std::exchange(other.bytesPerPixel_, 0)), stride_(std::exchange(other.stride_, 0)),
      pixelBytes_(std::exchange(other.pixelBytes_, 0))
{
}

ImageBuffer& ImageBuffer::operator=(ImageBuffer&& other) noexcept
{
    if (this != &other) {
        buffer_ = std::move(other.buffer_);
        flags_ = std::exchange(other.flags_, 0);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        bytesPerPixel_ = std::exchange(other.bytesPerPixel_, 0);
        stride_ = std::exchange(other.stride_, 0);
        pixelBytes_ = std::exchange(other.pixelBytes_, 0);
    }
    return *this;
}

bool ImageBuffer::allocate(int32_t width, int32_t height, bool alpha)
{
    const int32_t bytesPerPixel = alpha ? 4 : 3;
    const int64_t bytes = checkedPixelBytes(width, height, bytesPerPixel);
    if (bytes < 0)
        return false;
    // Only the alpha and packed bits are replaced; other flag bits the image carries survive.
    const uint32_t flags = (flags_ & ~(IMAGE_RLE | IMAGE_ALPHA)) | (alpha ? IMAGE_ALPHA : 0);
    return setLayout(width, height, bytesPerPixel, flags, width * bytesPerPixel, static_cast<int32_t>(bytes));
}

bool ImageBuffer::setLayout(int32_t width, int32_t height, int32_t bytesPerPixel, uint32_t flags, int32_t stride,
                            int32_t pixelBytes)
{
    if (pixelBytes < 0 || pixelBytes > MAX_PIXEL_BYTES) {
        return logger().error("Image pixel block of %i bytes is outside 0..%lld", pixelBytes,
                              static_cast<long long>(MAX_PIXEL_BYTES));
    }
    const auto total = static_cast<size_t>(HEADER_SIZE + pixelBytes);
    // fileSize() still reports the old size here, because the fields change only further down. A
    // buffer of the right size is reused with its contents, so callers must not expect cleared
    // pixels.
    if (!buffer_ || total != static_cast<size_t>(fileSize())) {
        std::unique_ptr<uint8_t, RawDeleter> fresh(static_cast<uint8_t*>(RawAllocator::allocateZeroed(total)));
        if (!fresh)
            return logger().systemError("Can't allocate %zu bytes for an image", total);
        if (buffer_)
            std::memcpy(fresh.get(), buffer_.get(), std::min(total, static_cast<size_t>(fileSize())));
        buffer_ = std::move(fresh);
    }
    // Nothing past this point can fail, which is why a refused size or failed allocation leaves
    // the old image intact.
    flags_ = flags;
    width_ = width;
    height_ = height;
    bytesPerPixel_ = bytesPerPixel;
    stride_ = stride;
    pixelBytes_ = pixelBytes;
    return true;
}

void ImageBuffer::release()
{
    *this = ImageBuffer();
}

bool ImageBuffer::copyFrom(const ImageBuffer& source)
{
    if (this == &source || source.empty())
        return true;
    const uint32_t flags = (flags_ & ~(IMAGE_ALPHA | IMAGE_RLE)) | (source.flags_ & (IMAGE_ALPHA | IMAGE_RLE));
    if (!setLayout(source.width_, source.height_, source.bytesPerPixel_, flags, source.stride_, source.pixelBytes_))
        return false;
    // Only the pixel block is copied; the header area keeps whatever this image had there.
    if (pixelBytes_ > 0 && source.hasPixels())
        std::memcpy(pixels(), source.pixels(), static_cast<size_t>(pixelBytes_));
    return true;
}

bool ImageBuffer::copyAsRGB(const ImageBuffer& source)
{
    if (source.empty())
        return true;
    // Working in a local copy leaves this image untouched when a step fails, and also lets the
    // source be this image itself.
    ImageBuffer copy;
    if (!copy.copyFrom(source) || !copy.decodeRle() || !copy.convertPixels(3, 0))
        return false;
    copy.flags_ &= ~(IMAGE_ALPHA | IMAGE_RLE);
    *this = std::move(copy);
    return true;
}

bool ImageBuffer::setAlphaChannel(bool add, bool mono, uint8_t value)
{
    if (add == hasAlpha())
        return true;
    if (!decodeRle() || !convertPixels(add ? (mono ? 1 : 4) : 3, value))
        return false;
    // convertPixels carries the old flags over, so the alpha bit is changed only once the pixels
    // match it.
    flags_ = add ? (flags_ | IMAGE_ALPHA) : (flags_ & ~IMAGE_ALPHA);
    return true;
}

bool ImageBuffer::convertPixels(int32_t bytesPerPixel, uint8_t alpha)
{
    const int32_t from = bytesPerPixel_;
    if (from == bytesPerPixel)
        return true;
    const int64_t bytes = checkedPixelBytes(width_, height_, bytesPerPixel);
    if (bytes < 0)
        return false;
    const int64_t count = int64_t{width_} * height_;
    // The loop below reads count * from bytes, so a block shorter than its declared size is
    // refused. An image without pixels passes with any pixel size.
    if (count > 0 && ((from != 1 && from != 3 && from != 4) || pixelBytes_ < count * from))
        return logger().error("Can't convert image pixels of %i bytes", from);

    // Converted into a new buffer, so a failure leaves this image as it was.
    ImageBuffer converted;
    if (!converted.setLayout(width_, height_, bytesPerPixel, flags_, width_ * bytesPerPixel,
                             static_cast<int32_t>(bytes)))
        return false;
    // The whole buffer is swapped at the end, so the header area has to be carried across too.
    if (buffer_)
        std::memcpy(converted.buffer_.get(), buffer_.get(), HEADER_SIZE);
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* const in = pixels() + i * from;
        uint8_t* const out = converted.pixels() + i * bytesPerPixel;
        // White is the default colour because a one-byte mask supplies only alpha. A mask byte of
        // 0x40 expanded to 4 bytes becomes FF FF FF 40.
        uint8_t b = 0xFF, g = 0xFF, r = 0xFF, a = alpha;
        if (from == 1) {
            a = in[0];
        } else {
            b = in[0];
            g = in[1];
            r = in[2];
            if (from == 4)
                a = in[3];
        }
        if (bytesPerPixel == 1) {
            out[0] = from == 4 ? a : alpha;
            continue;
        }
        out[0] = b;
        out[1] = g;
        out[2] = r;
        // Equal sizes returned early, so the source here has 1 or 3 bytes: a mask passes on its
        // own byte, and colour takes the given alpha.
        if (bytesPerPixel == 4)
            out[3] = from == 1 ? a : alpha;
    }
    *this = std::move(converted);
    return true;
}

bool ImageBuffer::fill(uint8_t blue, uint8_t green, uint8_t red)
{
    if (!decodeRle())
        return false;
    // One-byte masks have no colour bytes, and writing three per pixel would run over their
    // neighbours.
    if (bytesPerPixel_ < 3 || !buffer_)
        return true;
    const int64_t count = int64_t{width_} * height_;
    uint8_t* pixel = pixels();
    for (int64_t i = 0; i < count; ++i, pixel += bytesPerPixel_) {
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
    }
    return true;
}

bool ImageBuffer::decodeRle()
{
    if (!isPacked())
        return true;
    const int64_t bytes = checkedPixelBytes(width_, height_, bytesPerPixel_);
    if (bytes < 0)
        return false;
    // The pixel size divides the total below, so zero must be stopped here.
    if (bytesPerPixel_ <= 0)
        return logger().error("Can't expand run-length pixels of %i bytes", bytesPerPixel_);

    const size_t pixelSize = static_cast<size_t>(bytesPerPixel_);
    const auto total = static_cast<size_t>(bytes);
    std::unique_ptr<uint8_t, RawDeleter> fresh(
        static_cast<uint8_t*>(RawAllocator::allocateZeroed(static_cast<size_t>(HEADER_SIZE) + total)));
    if (!fresh)
        return logger().systemError("Can't allocate %zu bytes for an image", total + HEADER_SIZE);

    // The output size is given in pixels: 4 x 2 pixels of 3 bytes make 24 bytes, passed as 8.
    // Expanding into a fresh buffer keeps the packets intact if they turn out to be malformed.
    if (!expandTgaRle(pixels(), static_cast<size_t>(pixelBytes_), fresh.get() + HEADER_SIZE, total / pixelSize,
                      pixelSize))
        return false;
    if (buffer_)
        std::memcpy(fresh.get(), buffer_.get(), HEADER_SIZE);
    // The copied header area may still describe packed data, so a header written before this call
    // must be written again.
    buffer_ = std::move(fresh);
    flags_ &= ~IMAGE_RLE;
    stride_ = width_ * bytesPerPixel_;
    pixelBytes_ = static_cast<int32_t>(bytes);
    return true;
}

void ImageBuffer::writeTgaHeader()
{
    if (!buffer_)
        return;
    uint8_t* const header = buffer_.get();
    // Clearing first leaves every field not set below at zero, including the ID length and colour
    // map type, so the pixels start right after the 18 bytes.
    std::memset(header, 0, HEADER_SIZE);
    // A one-byte mask is a grey TGA; the reader takes true colour only, but the
    // file then says what it holds.
    if (bytesPerPixel_ == 1)
        header[2] = TGA_TYPE_GREY;
    else
        header[2] = isPacked() ? TGA_TYPE_RLE_TRUE_COLOUR : TGA_TYPE_TRUE_COLOUR;
    putU16(header + 12, width_);
    putU16(header + 14, height_);
    // Bits per pixel follow the pixel block, so the file never claims more
    // bytes than it holds.
    header[16] = static_cast<uint8_t>(bytesPerPixel_ * 8);
    // The low bits give the alpha depth and 0x20 marks the top row as first, so a 4-byte image
    // with alpha gets 0x28 and a 3-byte one 0x20.
    header[17] = static_cast<uint8_t>(TGA_TOP_DOWN | (hasAlpha() && bytesPerPixel_ == 4 ? TGA_ALPHA_BITS : 0));
}

} // namespace kv
