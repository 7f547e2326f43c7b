// Image files as the rest of the engine sees them: decoding a file held in
// memory whatever its format (PNG, TGA or JPEG, told apart by their contents),
// loading a PNG mask into a picture's alpha, and writing a picture as TGA,
// JPEG or PNG to a stream or a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

class DataStream;
class ImageBuffer;

enum ImageFormat : int32_t {
    IMAGE_FORMAT_TGA = 0,
    IMAGE_FORMAT_JPEG = 1,
    IMAGE_FORMAT_PNG = 2,
};

// A saved game's screenshot is a JPEG of this quality.
inline constexpr int32_t SAVE_SCREENSHOT_QUALITY = 60;

// The file extension of a format (".tga", ".jpg", ".png"), "" for others.
const char* imageFormatExtension(int32_t format);

// Decodes an image file held in memory. A PNG signature selects PNG, else a
// TGA header selects TGA, else JPEG is tried; a PNG or TGA that is recognised
// but fails to decode fails the call. withAlpha gives a JPEG an alpha channel
// of 255. A block shorter than 8 bytes logs "PNG READER: File could not be
// read"; other recognition failures are silent, for the caller to report.
[[nodiscard]] bool decodeImage(const uint8_t* bytes, size_t size, ImageBuffer& image, bool withAlpha);

// Reads a PNG mask (grey, or the alpha of RGBA) into the alpha channel of
// `image`, or with mono makes `image` a one-byte-per-pixel mask.
[[nodiscard]] bool loadAlphaFromPng(ImageBuffer& image, const uint8_t* bytes, size_t size, bool mono);

// Writes the image to the stream: TGA (the header is written into the image's
// buffer, then the whole buffer goes in one write), JPEG at `quality`, or
// PNG. Bytes written, or negative with a logged error; an unknown format
// writes nothing and answers 0.
[[nodiscard]] int32_t encodeImage(ImageBuffer& image, DataStream& stream, int32_t format, int32_t quality);

// Encodes the image in memory and writes it to `path` with its extension
// replaced by the format's, creating missing folders. False (logged) on
// failure and for an unknown format.
[[nodiscard]] bool saveImageFile(ImageBuffer& image, const std::string& path, int32_t format, int32_t quality);

} // namespace kv
