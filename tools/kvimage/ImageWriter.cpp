#include "kvimage/ImageWriter.h"

#include "core/image/ImageFile.h"

namespace kv {

void setPixel(ImageBuffer& image, int32_t x, int32_t y, uint32_t argb)
{
    uint8_t* at = image.row(y) + static_cast<size_t>(x) * 4;
    at[0] = static_cast<uint8_t>(argb);
    at[1] = static_cast<uint8_t>(argb >> 8);
    at[2] = static_cast<uint8_t>(argb >> 16);
    at[3] = static_cast<uint8_t>(argb >> 24);
}

namespace {

// The arrow: a triangle from the tip down the left edge and out to the
// right, and a stem from its middle towards the bottom right.
bool insideArrow(int32_t x, int32_t y, int32_t size)
{
    if (x < 0 || y < 0 || x >= size || y >= size)
        return false;
    const int32_t headHeight = size * 3 / 4;
    if (y < headHeight && x <= y * 2 / 3)
        return true;
    // The stem runs diagonally; its half width is an eighth of the size.
    const int32_t stemStart = size / 2;
    const int32_t halfWidth = size / 8;
    const int32_t centre = size / 4 + (y - stemStart) / 2;
    return y >= stemStart && x >= centre - halfWidth && x <= centre + halfWidth;
}

} // namespace

ImageBuffer solidPicture(int32_t width, int32_t height, uint32_t argb)
{
    ImageBuffer image;
    if (!image.allocate(width, height, true))
        return {};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            setPixel(image, x, y, argb);
    return image;
}

ImageBuffer pointerPicture(int32_t size)
{
    if (size < POINTER_MIN_SIZE)
        return {};
    ImageBuffer image = solidPicture(size, size, 0x00000000);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            if (!insideArrow(x, y, size))
                continue;
            const bool edge = !insideArrow(x - 1, y, size) || !insideArrow(x + 1, y, size) ||
                              !insideArrow(x, y - 1, size) || !insideArrow(x, y + 1, size);
            setPixel(image, x, y, edge ? 0xFF000000 : 0xFFFFFFFF);
        }
    }
    return image;
}

int32_t writePng(ImageBuffer& image, DataStream& out)
{
    return encodeImage(image, out, IMAGE_FORMAT_PNG, 0);
}

bool writePngFile(ImageBuffer& image, const std::string& path)
{
    return saveImageFile(image, path, IMAGE_FORMAT_PNG, 0);
}

} // namespace kv
