/*
 * Checks the TGA reader and writer with uncompressed (type 2) and run-length (type 10) files built
 * from header fields and pixel bytes. The reader must deliver rows from the top down whatever the
 * file's order. A top-down run-length file stays packed until decodeRle is called, while a
 * bottom-up one is expanded during the read. Further tests pin down which header bytes decide
 * whether a file counts as a TGA, and which message is logged for each malformed one.
 */
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/image/TgaFile.h"
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "support/ImageSamples.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

using test::Bytes;
using test::dataOf;
using test::flipRows;
using test::patternPixels;
using test::pixelsOf;
using test::rlePackets;
using test::TgaHeaderFields;
using test::tgaFile;

// Twenty pixels, or 60 bytes at 3 bytes each. The messages expected in tgaMalformedCases quote
// these numbers, so they have to change together.
constexpr int32_t TGA_WIDTH = 5;
constexpr int32_t TGA_HEIGHT = 4;

TgaHeaderFields header(uint8_t type, int32_t bytesPerPixel, bool topDown)
{
    TgaHeaderFields h;
    h.type = type;
    h.width = TGA_WIDTH;
    h.height = TGA_HEIGHT;
    h.bits = static_cast<uint8_t>(bytesPerPixel * 8);
    // Bit 0x20 marks rows stored from the top down, and the low bits give the number of alpha
    // bits. A top-down 4-byte picture gets 0x28, a bottom-up 3-byte one gets 0.
    h.descriptor = static_cast<uint8_t>((topDown ? 0x20 : 0) | (bytesPerPixel == 4 ? 8 : 0));
    return h;
}

// Pixels with long runs, so the packets hold run and raw packets alike.
Bytes blockyPixels(int32_t bytesPerPixel)
{
    Bytes pixels = patternPixels(TGA_WIDTH, TGA_HEIGHT, bytesPerPixel);
    // Copies pixel 0 over pixels 1 to 3. At 3 bytes per pixel, i runs from 0 to 8 and writes bytes
    // 3 to 11 from bytes 0 to 2, which leaves a run of four equal pixels in front of the unchanged
    // pattern.
    for (size_t i = 0; i < static_cast<size_t>(3 * bytesPerPixel); ++i)
        pixels[i + static_cast<size_t>(bytesPerPixel)] = pixels[i % static_cast<size_t>(bytesPerPixel)];
    return pixels;
}

// Describes how the file is stored; the pixels expected from it are the same for either row order.
struct OrderCase {
    const char* what;
    uint8_t type;
    int32_t bytesPerPixel;
    bool topDown;
};

void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.what;
}

class TgaRowOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TgaRowOrder, ComesOutTopDownWithItsAlpha)
{
    const OrderCase c = GetParam();
    const Bytes pixels = blockyPixels(c.bytesPerPixel);
    // The rows are flipped before they are packed, because the packets follow the order in which
    // the file stores its pixels.
    const Bytes stored = c.topDown ? pixels : flipRows(pixels, TGA_HEIGHT);
    const Bytes data = c.type == 10 ? rlePackets(stored, c.bytesPerPixel) : stored;
    const std::string file = tgaFile(header(c.type, c.bytesPerPixel, c.topDown), data);

    ImageBuffer image;
    ASSERT_TRUE(readTga(dataOf(file), file.size(), image));
    EXPECT_EQ(image.width(), TGA_WIDTH);
    EXPECT_EQ(image.height(), TGA_HEIGHT);
    EXPECT_EQ(image.bytesPerPixel(), c.bytesPerPixel);
    EXPECT_EQ(image.hasAlpha(), c.bytesPerPixel == 4);
    // Top-down run-length images are still packed here. For the other cases the call has nothing
    // to unpack, and must still succeed.
    ASSERT_TRUE(image.decodeRle());
    EXPECT_EQ(pixelsOf(image), pixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, TgaRowOrder,
                         ::testing::Values(OrderCase{"type 2 bottom-up", 2, 3, false},
                                           OrderCase{"type 2 top-down", 2, 3, true},
                                           OrderCase{"type 2 bottom-up with alpha", 2, 4, false},
                                           OrderCase{"type 10 bottom-up", 10, 3, false},
                                           OrderCase{"type 10 top-down", 10, 3, true},
                                           OrderCase{"type 10 bottom-up with alpha", 10, 4, false},
                                           OrderCase{"type 10 top-down with alpha", 10, 4, true}));

TEST(TgaFile, BottomUpRunLengthFileIsExpandedAtOnce)
{
    const Bytes pixels = blockyPixels(3);
    const std::string file = tgaFile(header(10, 3, false), rlePackets(flipRows(pixels, TGA_HEIGHT), 3));
    ImageBuffer image;
    ASSERT_TRUE(readTga(dataOf(file), file.size(), image));
    // No decodeRle is called in this test, so the read itself must have expanded the packets. The
    // stride is then a real row length, 15 bytes.
    EXPECT_FALSE(image.isPacked());
    EXPECT_EQ(image.stride(), TGA_WIDTH * 3);
    EXPECT_EQ(pixelsOf(image), pixels);
}

TEST(TgaFile, TopDownRunLengthFileStaysPackedAndIsWrittenBackWithTheSamePackets)
{
    const Bytes packets = rlePackets(blockyPixels(4), 4);
    const std::string file = tgaFile(header(10, 4, true), packets);
    ImageBuffer image;
    ASSERT_TRUE(readTga(dataOf(file), file.size(), image));
    EXPECT_TRUE(image.isPacked());
    // A packed image has no fixed row length, so its stride reports the size of all packets, the
    // same as pixelBytes.
    EXPECT_EQ(image.stride(), static_cast<int32_t>(packets.size()));
    EXPECT_EQ(image.pixelBytes(), static_cast<int32_t>(packets.size()));
    EXPECT_EQ(pixelsOf(image), packets);

    MemoryStream stream;
    // Comparing the complete file shows that the writer passes the packets through as they are and
    // also restores every header field.
    EXPECT_EQ(encodeImage(image, stream, IMAGE_FORMAT_TGA, 100), static_cast<int32_t>(file.size()));
    EXPECT_EQ(test::contentsOf(stream), file);
}

TEST(TgaFile, UncompressedFileIsWrittenBackAsTheSameTopDownFile)
{
    const std::string file = tgaFile(header(2, 4, true), patternPixels(TGA_WIDTH, TGA_HEIGHT, 4));
    ImageBuffer image;
    ASSERT_TRUE(readTga(dataOf(file), file.size(), image));
    MemoryStream stream;
    // The file has 18 header bytes and 5 x 4 x 4 = 80 pixel bytes, so 98 are expected from the
    // writer.
    EXPECT_EQ(encodeImage(image, stream, IMAGE_FORMAT_TGA, 100), static_cast<int32_t>(file.size()));
    EXPECT_EQ(test::contentsOf(stream), file);
}

// Each case alters one part of a good header. The change is a plain function pointer, so the
// lambdas below can't capture anything.
struct TgaHeaderCase {
    const char* what;
    void (*change)(TgaHeaderFields&);
    bool recognised;
};

void PrintTo(const TgaHeaderCase& c, std::ostream* out)
{
    *out << c.what;
}

class TgaHeaderRecognition : public ::testing::TestWithParam<TgaHeaderCase> {};

TEST_P(TgaHeaderRecognition, ChecksTheFirstSevenBytesOnly)
{
    const TgaHeaderCase c = GetParam();
    // The starting header is one the reader accepts, so a refusal must come from the change made
    // next.
    TgaHeaderFields fields = header(2, 3, true);
    c.change(fields);
    const std::string file = tgaFile(fields, patternPixels(TGA_WIDTH, TGA_HEIGHT, 3));
    TgaInfo info;
    EXPECT_EQ(parseTgaHeader(dataOf(file), file.size(), info), c.recognised);
    ImageBuffer image;
    // decodeImage has to agree with parseTgaHeader, since a recognised header is what leads it to
    // the TGA reader.
    EXPECT_EQ(decodeImage(dataOf(file), file.size(), image, false), c.recognised)
        << "an unrecognised header is tried as JPEG, which fails";
}

// The first seven bytes are the ID length, the colour-map type, the image type, and the map's
// first index and length. The entry size is byte 7 and the origin bytes 8 to 11, so changes there
// are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, TgaHeaderRecognition,
    ::testing::Values(TgaHeaderCase{"colour-map entry size", [](TgaHeaderFields& h) { h.mapEntrySize = 24; }, true},
                      TgaHeaderCase{"origin", [](TgaHeaderFields& h) { h.xOrigin = h.yOrigin = 7; }, true},
                      TgaHeaderCase{"image ID", [](TgaHeaderFields& h) { h.idLength = 1; }, false},
                      TgaHeaderCase{"colour map", [](TgaHeaderFields& h) { h.colourMapType = 1; }, false},
                      TgaHeaderCase{"colour-map first index", [](TgaHeaderFields& h) { h.mapFirst = 1; }, false},
                      TgaHeaderCase{"colour-map length", [](TgaHeaderFields& h) { h.mapLength = 256; }, false},
                      TgaHeaderCase{"grey type 3", [](TgaHeaderFields& h) { h.type = 3; }, false},
                      TgaHeaderCase{"colour-mapped type 1", [](TgaHeaderFields& h) { h.type = 1; }, false}));

struct TgaMalformedCase {
    const char* what;
    std::string file;
    const char* message; // "" when the file is not even recognised
};

void PrintTo(const TgaMalformedCase& c, std::ostream* out)
{
    *out << c.what;
}

// Unlike header(), this leaves size and depth free and does not keep bits and descriptor
// consistent, so that contradictory headers can be built. The defaults describe 24-bit top-down
// pixels.
TgaHeaderFields sized(uint8_t type, uint16_t width, uint16_t height, uint8_t bits = 24, uint8_t descriptor = 0x20)
{
    TgaHeaderFields h;
    h.type = type;
    h.width = width;
    h.height = height;
    h.bits = bits;
    h.descriptor = descriptor;
    return h;
}

std::vector<TgaMalformedCase> tgaMalformedCases()
{
    const Bytes pixels = patternPixels(TGA_WIDTH, TGA_HEIGHT, 3);
    const std::string whole = tgaFile(header(2, 3, true), pixels);
    const Bytes packets = rlePackets(pixels, 3);
    // The header takes 18 bytes, so 17 are not recognised. 65535 x 65535 pixels of 4 bytes come to
    // 17179344900 bytes, far over the limit. 8192 x 8192 is exactly 67108864 pixels and is let
    // through, so there the data must run out. A packet byte with its top bit set is a run of its
    // low seven bits plus one: 0xFF repeats a pixel 128 times, and 0x94 gives 21 where only 20
    // fit. The pattern without its last 3 bytes leaves 57 of 60.
    return {
        {"empty", "", ""},
        {"header cut short", whole.substr(0, 17), ""},
        {"pixels cut short", whole.substr(0, whole.size() - 1), "TGA pixel data cut short: 59 of 60 bytes"},
        {"header only", whole.substr(0, 18), "TGA pixel data cut short: 0 of 60 bytes"},
        {"16 bits per pixel", tgaFile(sized(2, 2, 2, 16), Bytes(8)),
         "TGA with 16 bits per pixel and descriptor 0x20 is not supported"},
        {"8 bits per pixel", tgaFile(sized(2, 2, 2, 8), Bytes(4)),
         "TGA with 8 bits per pixel and descriptor 0x20 is not supported"},
        {"alpha bits on 24-bit pixels", tgaFile(sized(2, 2, 2, 24, 0x28), Bytes(12)),
         "TGA with 24 bits per pixel and descriptor 0x28 is not supported"},
        {"no width", tgaFile(sized(2, 0, 2), {}), "TGA image of 0x2 pixels is empty"},
        {"no height", tgaFile(sized(10, 2, 0), {}), "TGA image of 2x0 pixels is empty"},
        {"hostile size, uncompressed", tgaFile(sized(2, 0xFFFF, 0xFFFF, 32, 0x28), Bytes(64)),
         "Image of 65535x65535 pixels of 4 bytes is larger than the limit of 268435456 bytes"},
        {"hostile size, run-length", tgaFile(sized(10, 0x2000, 0x2000, 24, 0x00), {0xFF, 1, 2, 3}),
         "TGA run-length data ends after 128 of 67108864 pixels"},
        {"packets run short", tgaFile(header(10, 3, true), Bytes(packets.begin(), packets.end() - 3)),
         "TGA run-length packet needs 60 bytes but only 57 are left"},
        {"packet past the last pixel", tgaFile(header(10, 3, false), {0x94, 1, 2, 3}),
         "TGA run-length packet of 21 pixels runs past the 20 pixels of the image"},
    };
}

class TgaMalformed : public ::testing::TestWithParam<TgaMalformedCase> {};

TEST_P(TgaMalformed, IsRefused)
{
    const TgaMalformedCase& c = GetParam();
    ScopedLogger log;
    ImageBuffer image;
    EXPECT_FALSE(readTga(dataOf(c.file), c.file.size(), image));
    // A new logger for each case makes the last text belong to this file alone.
    EXPECT_EQ(log->lastText(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, TgaMalformed, ::testing::ValuesIn(tgaMalformedCases()));

} // namespace
} // namespace kv
