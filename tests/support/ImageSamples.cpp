/*
 * Makes image test data in memory: synthetic pixel patterns and complete TGA, PNG and JPEG files
 * returned as strings. The helpers in the unnamed namespace hold the calls into libpng and
 * libjpeg, and the public functions prepare rows and buffers for them and take the result over.
 * Pixels travel as flat byte vectors without row padding, so a row's size follows from width and
 * channels, or from block size and height. The rest moves such blocks into and out of ImageBuffer,
 * flips them, samples them and measures how far two of them differ.
 */
#include "support/ImageSamples.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace kv::test {
namespace {

// Low byte first, the order TGA needs on any host: 640 (0x0280) becomes 80 02.
void putU16(std::string& out, uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// libpng hands over each finished piece of the file here; the io pointer is the string that
// writePng registered with png_set_write_fn.
void appendToString(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp) {}

// Plain locals only between setjmp and libpng. Fixtures are valid, so a
// library error is a broken test and ends the process.
void writePng(const PngSample* sample, png_bytepp rows, std::string* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, so it has to be set before the first
    // call that may fail.
    if (setjmp(png_jmpbuf(png)))
        std::abort();
    png_set_write_fn(png, out, appendToString, noFlush);
    png_set_IHDR(png, info, sample->width, sample->height, sample->bitDepth, sample->colourType,
                 sample->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (sample->colourType == PNG_COLOR_TYPE_PALETTE) {
        // Entry i is (i, 255 - i, 0), so a decoded colour tells which index it came from: index 5
        // gives (5, 250, 0). Only the first 1 << bitDepth entries are stored, 16 at depth 4.
        png_color palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = png_color{static_cast<png_byte>(i), static_cast<png_byte>(255 - i), 0};
        png_set_PLTE(png, info, palette, 1 << sample->bitDepth);
    }
    png_write_info(png, info);
    // Takes the whole picture at once because libpng then runs the seven Adam7 passes itself for
    // interlaced samples.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

void writeJpeg(int32_t width, int32_t height, int32_t components, const uint8_t* samples, bool progressive,
               unsigned char** out, unsigned long* size)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // With *out null and *size 0 libjpeg allocates the block and grows it as needed. Both are
    // final only after jpeg_finish_compress, and the block then belongs to the caller.
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : (components == 3 ? JCS_RGB : JCS_CMYK);
    // The defaults depend on in_color_space, so that is set first; quality and progression adjust
    // the defaults and so come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPLE*>(samples + static_cast<size_t>(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
}

} // namespace

uint32_t rgbAt(const ImageBuffer& picture, double x, double y)
{
    const auto column = static_cast<int32_t>(x * picture.width());
    const uint8_t* pixel = picture.row(static_cast<int32_t>(y * picture.height())) +
                           static_cast<ptrdiff_t>(column) * picture.bytesPerPixel();
    return static_cast<uint32_t>(pixel[2]) << 16 | static_cast<uint32_t>(pixel[1]) << 8 | pixel[0];
}

Bytes patternPixels(int32_t width, int32_t height, int32_t channels)
{
    Bytes pixels(static_cast<size_t>(width) * height * channels);
    size_t i = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Ramps across, down and along the diagonal, then a sawtooth as fourth channel. The
            // max keeps a picture one pixel wide or high from dividing by zero. At width 5, x = 2
            // gives 510 / 4 = 127.
            const int32_t values[4] = {x * 255 / std::max(width - 1, 1), y * 255 / std::max(height - 1, 1),
                                       (x + y) * 255 / std::max(width + height - 2, 1), 255 - x * 3 % 256};
            for (int32_t c = 0; c < channels; ++c)
                pixels[i++] = static_cast<uint8_t>(channels == 1 ? (values[0] + values[1]) / 2 : values[c]);
        }
    }
    return pixels;
}

ImageBuffer imageOf(int32_t width, int32_t height, int32_t bytesPerPixel, const Bytes& pixels)
{
    ImageBuffer image;
    // Copies no more than the smaller of the two blocks, so a size mismatch cannot overrun either
    // one.
    if (image.allocate(width, height, bytesPerPixel == 4) && !pixels.empty())
        std::memcpy(image.pixels(), pixels.data(), std::min<size_t>(pixels.size(), image.pixelBytes()));
    return image;
}

Bytes pixelsOf(const ImageBuffer& image)
{
    if (!image.pixels())
        return {};
    return Bytes(image.pixels(), image.pixels() + image.pixelBytes());
}

Bytes flipRows(const Bytes& pixels, int32_t height)
{
    const size_t rowBytes = pixels.size() / static_cast<size_t>(height);
    Bytes flipped(pixels.size());
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(flipped.data() + (height - 1 - y) * rowBytes, pixels.data() + y * rowBytes, rowBytes);
    return flipped;
}

std::string tgaFile(const TgaHeaderFields& h, const Bytes& data)
{
    std::string out;
    out += static_cast<char>(h.idLength);
    out += static_cast<char>(h.colourMapType);
    out += static_cast<char>(h.type);
    putU16(out, h.mapFirst);
    putU16(out, h.mapLength);
    out += static_cast<char>(h.mapEntrySize);
    putU16(out, h.xOrigin);
    putU16(out, h.yOrigin);
    putU16(out, h.width);
    putU16(out, h.height);
    out += static_cast<char>(h.bits);
    out += static_cast<char>(h.descriptor);
    out.append(data.begin(), data.end());
    return out;
}

// At each position a pixel equal to its successor starts a run, anything else a raw packet. The
// count byte holds n - 1, with the top bit set for runs, hence the limit of 128. Pixels A A A B C
// C become 0x82 A, 0x00 B, 0x81 C.
Bytes rlePackets(const Bytes& pixels, int32_t bytesPerPixel)
{
    const size_t size = static_cast<size_t>(bytesPerPixel);
    const size_t count = pixels.size() / size;
    const auto same = [&](size_t a, size_t b) {
        return std::memcmp(&pixels[a * size], &pixels[b * size], size) == 0;
    };
    Bytes out;
    size_t i = 0;
    while (i < count) {
        size_t n = 1;
        if (i + 1 < count && same(i, i + 1)) {
            while (i + n < count && n < 128 && same(i, i + n))
                ++n;
            out.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
            out.insert(out.end(), pixels.begin() + i * size, pixels.begin() + (i + 1) * size);
        } else {
            // Stops before a pixel that equals the one after it, leaving that pair to begin a run
            // packet.
            while (i + n < count && n < 128 && !(i + n + 1 < count && same(i + n, i + n + 1)))
                ++n;
            out.push_back(static_cast<uint8_t>(n - 1));
            out.insert(out.end(), pixels.begin() + i * size, pixels.begin() + (i + n) * size);
        }
        i += n;
    }
    return out;
}

std::string pngFile(const PngSample& sample)
{
    std::vector<png_bytep> rows(sample.height);
    // A copy, because libpng wants pointers to mutable rows.
    Bytes bytes = sample.rows;
    const size_t rowBytes = sample.height ? bytes.size() / sample.height : 0;
    for (uint32_t y = 0; y < sample.height; ++y)
        rows[y] = bytes.data() + y * rowBytes;
    std::string out;
    writePng(&sample, rows.data(), &out);
    return out;
}

std::string jpegFile(int32_t width, int32_t height, int32_t components, const Bytes& samples, bool progressive)
{
    unsigned char* block = nullptr;
    unsigned long size = 0;
    writeJpeg(width, height, components, samples.data(), progressive, &block, &size);
    std::string out(reinterpret_cast<const char*>(block), size);
    // libjpeg took the block from malloc, and destroying the compressor does not release it.
    std::free(block);
    return out;
}

double meanDifference(const Bytes& a, const Bytes& b)
{
    // A huge value, so that a check against an upper limit fails for blocks that cannot be
    // compared.
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double total = 0;
    for (size_t i = 0; i < a.size(); ++i)
        total += std::abs(int{a[i]} - int{b[i]});
    return total / static_cast<double>(a.size());
}

} // namespace kv::test
