/*
 * Picks a codec by the leading bytes when reading and by a format number when writing, then hands
 * the work to the PNG, TGA and JPEG code. A PNG passes through an intermediate PngImage that
 * toImage converts, while the other two readers are given the ImageBuffer directly. Saving encodes
 * into memory first and turns to the path only afterwards, so a failed encode never reaches the
 * target file. Encoders report failure as a negative size, decoders as false.
 */
#include "core/image/ImageFile.h"

#include "core/file/FilePath.h"
#include "core/image/ImageBuffer.h"
#include "core/image/JpegCodec.h"
#include "core/image/PngImage.h"
#include "core/image/TgaFile.h"
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/PackedBlock.h"

#include <climits>

namespace kv {
namespace {

// TGA sizes are 16-bit fields.
constexpr int32_t TGA_MAX_SIDE = 0xFFFF;

// A read-only stream over bytes the caller keeps alive; MemoryStream borrows
// a writable region, but the readers below only read from it.
MemoryStream borrowedStream(const uint8_t* bytes, size_t size)
{
    MemoryStream stream;
    stream.borrow(const_cast<uint8_t*>(bytes), static_cast<int32_t>(size));
    return stream;
}

// Reads a whole PNG from the block; false (logged) when it does not decode.
bool readPngBlock(const uint8_t* bytes, size_t size, PngImage& png)
{
    // borrowedStream narrows the size to int32_t, so anything above 2,147,483,647 bytes has to be
    // refused before that cast.
    if (size > INT32_MAX)
        return logger().error("PNG READER: File could not be read");
    MemoryStream stream = borrowedStream(bytes, size);
    return readPng(stream, png);
}

int32_t encodeTga(ImageBuffer& image, DataStream& stream)
{
    if (!image.fileBytes()) {
        logger().error("Can't write a TGA image without pixels");
        return -1;
    }
    if (image.width() > TGA_MAX_SIDE || image.height() > TGA_MAX_SIDE) {
        logger().error("Can't write a TGA image of %ix%i pixels", image.width(), image.height());
        return -1;
    }
    image.writeTgaHeader();
    const int32_t size = image.fileSize();
    const int32_t written = stream.write(image.fileBytes(), size);
    // A negative result goes back to the caller unchanged. A short write, say 500 of 800 bytes,
    // becomes -1 here so that it can't pass for success.
    if (written >= 0 && written != size) {
        logger().error("Can't write TGA image (%i of %i bytes written)", written, size);
        return -1;
    }
    return written;
}

} // namespace

const char* imageFormatExtension(int32_t format)
{
    switch (format) {
    case IMAGE_FORMAT_TGA:
        return ".tga";
    case IMAGE_FORMAT_JPEG:
        return ".jpg";
    case IMAGE_FORMAT_PNG:
        return ".png";
    default:
        return "";
    }
}

bool decodeImage(const uint8_t* bytes, size_t size, ImageBuffer& image, bool withAlpha)
{
    // This case only logs; control still goes on to the TGA test below, so a five-byte block is
    // not refused at this point.
    if (!bytes || size < PNG_SIGNATURE_SIZE) {
        logger().error("PNG READER: File could not be read");
    } else if (hasPngSignature(bytes, size)) {
        PngImage png;
        return readPngBlock(bytes, size, png) && png.toImage(image, false, false);
    }
    TgaInfo info;
    if (parseTgaHeader(bytes, size, info))
        return readTga(bytes, size, image);
    return decompressJpeg(image, bytes, size, withAlpha);
}

bool loadAlphaFromPng(ImageBuffer& image, const uint8_t* bytes, size_t size, bool mono)
{
    PngImage png;
    return readPngBlock(bytes, size, png) && png.toImage(image, true, mono);
}

int32_t encodeImage(ImageBuffer& image, DataStream& stream, int32_t format, int32_t quality)
{
    switch (format) {
    case IMAGE_FORMAT_TGA:
        return encodeTga(image, stream);
    case IMAGE_FORMAT_JPEG:
        return encodeJpeg(image, stream, quality);
    case IMAGE_FORMAT_PNG: {
        // encodePng answers only true or false, so the length comes from the stream position: a
        // start at 100 and an end at 350 give 250, whatever the stream held before.
        const int32_t start = stream.tell();
        if (!encodePng(image, stream))
            return -1;
        return stream.tell() - start;
    }
    default:
        return 0;
    }
}

bool saveImageFile(ImageBuffer& image, const std::string& path, int32_t format, int32_t quality)
{
    // Tested first because encodeImage answers 0 for an unknown format, which the check for a
    // negative size below would let through.
    if (*imageFormatExtension(format) == '\0')
        return logger().error("Can't save image [%s] in unknown format %i", path.c_str(), format);
    MemoryStream stream;
    if (encodeImage(image, stream, format, quality) < 0)
        return logger().error("Can't encode image for [%s]", path.c_str());
    FilePath target(path);
    target.replaceExtension(imageFormatExtension(format));
    if (!saveStreamToPath(stream, target, 0, false))
        return logger().error("Can't write image file [%s]", target.join().c_str());
    return true;
}

} // namespace kv
