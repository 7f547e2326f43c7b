// The fast conversion against the studio-range formula computed pixel by
// pixel, the way the decoder always converted: every input triple, the
// picture's edges and odd shapes, and a whole 640 x 480 frame.
#include "render/resource/movie/YuvToBgra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

// A plain conversion, written as the formula reads, serves as the reference that yuvToBgra must
// match byte for byte. Picture owns the three planes and hands out a YuvPlanes view of them;
// expectSameAsFormula runs both conversions on equally filled targets and reports the first byte
// that differs. One test goes through every combination of samples at a single shape, others vary
// shapes, strides and target sizes. The known colours are literal values, so they hold yuvToBgra
// to account without the reference.
uint8_t formulaByte(int32_t value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// The formula, one pixel at a time, with the chroma clamped to the planes.
void formulaBgra(const YuvPlanes& planes, uint8_t* out, size_t outWidth, size_t outHeight)
{
    // What is converted is the overlap of picture and target. A target larger than the picture
    // keeps its old bytes in the rest.
    const size_t rows = std::min(planes.height, outHeight);
    const size_t columns = std::min(planes.width, outWidth);
    for (size_t r = 0; r < rows; ++r) {
        // Two rows share a row of chroma, and rows past the plane repeat its last one: with two
        // chroma rows, picture rows 2 to 8 all use row 1. A height of 0 falls back to row 0, so
        // the plane must still hold a sample.
        const size_t chromaRow = std::min(r / 2, planes.uvHeight > 0 ? planes.uvHeight - 1 : 0);
        for (size_t c = 0; c < columns; ++c) {
            const size_t chroma = std::min(c / 2, planes.uvWidth > 0 ? planes.uvWidth - 1 : 0);
            // The index is computed in signed arithmetic because the strides are signed.
            const int32_t C = planes.y[static_cast<ptrdiff_t>(r) * planes.yStride + static_cast<ptrdiff_t>(c)] - 16;
            const int32_t D =
                planes.u[static_cast<ptrdiff_t>(chromaRow) * planes.uvStride + static_cast<ptrdiff_t>(chroma)] - 128;
            const int32_t E =
                planes.v[static_cast<ptrdiff_t>(chromaRow) * planes.uvStride + static_cast<ptrdiff_t>(chroma)] - 128;
            // Rows in the target are outWidth apart, not columns, so a narrower picture leaves a
            // gap at the right of each row.
            uint8_t* pixel = out + (r * outWidth + c) * 4;
            // The factors are scaled by 256, and 128 adds the half that makes the shift round.
            // Luma 126 with neutral chroma gives (298 * 110 + 128) >> 8 = 128. Negative sums stay
            // negative after the shift and are clamped to 0.
            pixel[0] = formulaByte((298 * C + 516 * D + 128) >> 8);
            pixel[1] = formulaByte((298 * C - 100 * D - 208 * E + 128) >> 8);
            pixel[2] = formulaByte((298 * C + 409 * E + 128) >> 8);
            pixel[3] = 255;
        }
    }
}

// A picture's planes held in vectors, each row `pad` bytes wider than needed.
struct Picture {
    size_t width;
    size_t height;
    size_t uvWidth;
    size_t uvHeight;
    size_t pad = 0;
    std::vector<uint8_t> y, u, v;

    // Starts out black with neutral chroma: 128 is the value that the formula subtracts to zero.
    // The padding belongs to the vectors, so the strides stay within them.
    Picture(size_t w, size_t h, size_t uvW, size_t uvH, size_t rowPad = 0)
        : width(w), height(h), uvWidth(uvW), uvHeight(uvH), pad(rowPad), y((w + rowPad) * h, 0),
          u((uvW + rowPad) * uvH, 128), v((uvW + rowPad) * uvH, 128)
    {
    }
    // Steps by the padded width, as do cb and cr; leaving out the pad would slide each row into
    // the one before.
    uint8_t& luma(size_t row, size_t column) { return y[row * (width + pad) + column]; }
    uint8_t& cb(size_t row, size_t column) { return u[row * (uvWidth + pad) + column]; }
    uint8_t& cr(size_t row, size_t column) { return v[row * (uvWidth + pad) + column]; }
    // The view points into this picture's vectors, so it must not outlive the picture or a change
    // of the vectors' size.
    YuvPlanes planes() const
    {
        return {y.data(),
                u.data(),
                v.data(),
                static_cast<ptrdiff_t>(width + pad),
                static_cast<ptrdiff_t>(uvWidth + pad),
                width,
                height,
                uvWidth,
                uvHeight};
    }
    // The same seed gives the same samples on every platform, as the standard fixes mt19937's
    // output. The padding is filled as well, so a conversion that reads it as picture would give
    // wrong pixels.
    void randomise(uint32_t seed)
    {
        std::mt19937 random(seed);
        for (std::vector<uint8_t>* plane : {&y, &u, &v})
            for (uint8_t& sample : *plane)
                sample = static_cast<uint8_t>(random() & 0xFF);
    }
};

// The first pixel where the two differ, or "" when none does.
std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& wanted, size_t outWidth)
{
    // The two buffers must be equally long, as the loop goes by the first. With a width of 4, byte
    // 22 is reported as pixel 1,1 byte 2.
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != wanted[i]) {
            const size_t pixel = i / 4;
            return "pixel " + std::to_string(pixel % outWidth) + "," + std::to_string(pixel / outWidth) + " byte " +
                   std::to_string(i % 4) + ": " + std::to_string(got[i]) + " against " + std::to_string(wanted[i]);
        }
    }
    return "";
}

void expectSameAsFormula(const Picture& picture, size_t outWidth, size_t outHeight)
{
    // Bytes outside what is written keep their fill in both.
    std::vector<uint8_t> got(outWidth * outHeight * 4, 0x5A);
    std::vector<uint8_t> wanted = got;
    yuvToBgra(picture.planes(), got.data(), outWidth, outHeight);
    formulaBgra(picture.planes(), wanted.data(), outWidth, outHeight);
    // Comparing the text with "" names one pixel in the failure message instead of printing two
    // whole buffers.
    EXPECT_EQ(firstDifference(got, wanted, outWidth), "");
}

TEST(YuvToBgraFast, EveryLumaAndChromaTripleGivesTheFormulasBytes)
{
    // For each Cr: Cb runs 0..255 along a row of chroma, and under each
    // chroma sample the 64 blocks of 2 x 2 pixels down its column hold the
    // 256 lumas once each: every triple once, no pixel twice.
    Picture picture(512, 128, 256, 64);
    // A block of 2 x 2 holds four lumas in a row and the next block down goes on from there: row 5
    // alternates 10 and 11, and row 127 ends with 63 * 4 + 2 + 1 = 255.
    for (size_t r = 0; r < picture.height; ++r)
        for (size_t c = 0; c < picture.width; ++c)
            picture.luma(r, c) = static_cast<uint8_t>((r / 2) * 4 + (r % 2) * 2 + (c % 2));
    // 256 rounds of 512 x 128 pixels make 16,777,216, which is 256 to the third power. The counter
    // is wider than a byte so that it can reach 256 and end the loop.
    for (int32_t cr = 0; cr < 256; ++cr) {
        SCOPED_TRACE(cr);
        for (size_t r = 0; r < picture.uvHeight; ++r) {
            for (size_t c = 0; c < picture.uvWidth; ++c) {
                picture.cb(r, c) = static_cast<uint8_t>(c);
                picture.cr(r, c) = static_cast<uint8_t>(cr);
            }
        }
        expectSameAsFormula(picture, picture.width, picture.height);
        // Stops at the first Cr that fails, or a single fault could be reported 256 times.
        if (HasFailure())
            return;
    }
}

TEST(YuvToBgraFast, KnownColoursComeOutAsTheFormulaGives)
{
    struct Case {
        const char* what;
        uint8_t y, u, v;
        uint8_t b, g, r;
    };
    // The largest green sum is 298 * 239 + 100 * 128 + 208 * 128 + 128 = 110774, which is beyond
    // 16 bits; shifted it is 432 and clamps to 255. Blue and red stay in range there, at 20 and
    // 74.
    const Case cases[] = {
        {"studio black", 16, 128, 128, 0, 0, 0},
        {"studio white", 235, 128, 128, 255, 255, 255},
        {"below black clamps at 0", 0, 128, 128, 0, 0, 0},
        {"above white clamps at 255", 255, 128, 128, 255, 255, 255},
        {"mid grey", 126, 128, 128, 128, 128, 128},
        {"red", 81, 90, 240, 0, 0, 255},
        {"every sample at 0", 0, 0, 0, 0, 135, 0},
        {"every sample at 255", 255, 255, 255, 255, 125, 255},
        {"the largest green sum", 255, 0, 0, 20, 255, 74},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A whole block and its tail, all of the one colour.
        Picture picture(18, 2, 9, 1);
        std::fill(picture.y.begin(), picture.y.end(), c.y);
        std::fill(picture.u.begin(), picture.u.end(), c.u);
        std::fill(picture.v.begin(), picture.v.end(), c.v);
        std::vector<uint8_t> out(18 * 2 * 4, 0);
        yuvToBgra(picture.planes(), out.data(), 18, 2);
        for (size_t pixel = 0; pixel < 18 * 2; ++pixel) {
            SCOPED_TRACE(pixel);
            EXPECT_EQ(out[pixel * 4], c.b);
            EXPECT_EQ(out[pixel * 4 + 1], c.g);
            EXPECT_EQ(out[pixel * 4 + 2], c.r);
            EXPECT_EQ(out[pixel * 4 + 3], 255);
        }
    }
}

TEST(YuvToBgraFast, OddShapesAndEdgesMatchTheFormula)
{
    struct Case {
        const char* what;
        size_t width, height, uvWidth, uvHeight, pad;
        size_t outWidth, outHeight;
    };
    // Widths around 16 try whole blocks and what is left over: 33 is two blocks and one pixel.
    // With 20 chroma columns under 64 pixels, pixel columns from 40 on repeat chroma column 19.
    const Case cases[] = {
        {"one pixel", 1, 1, 1, 1, 0, 1, 1},
        {"just short of a block", 15, 3, 8, 2, 0, 15, 3},
        {"one block", 16, 2, 8, 1, 0, 16, 2},
        {"a block and an odd tail", 33, 5, 17, 3, 0, 33, 5},
        {"rows wider than the picture", 48, 4, 24, 2, 13, 48, 4},
        {"chroma narrower than half the width repeats its last column", 64, 4, 20, 2, 0, 64, 4},
        {"chroma shorter than half the height repeats its last row", 32, 9, 16, 2, 0, 32, 9},
        {"a target narrower and lower than the picture", 64, 8, 32, 4, 0, 40, 5},
        {"a target wider and higher than the picture", 40, 6, 20, 3, 0, 64, 8},
        {"no chroma width: the first column serves", 20, 2, 0, 1, 0, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Chroma planes of at least one sample, as the formula reads one.
        Picture picture(c.width, c.height, c.uvWidth, c.uvHeight, c.pad);
        // With no chroma width and no padding the vectors come out empty. They get one sample per
        // row here, while the view still reports a width of 0.
        if (picture.u.empty()) {
            picture.u.assign(c.uvHeight * (c.pad + 1), 128);
            picture.v.assign(c.uvHeight * (c.pad + 1), 128);
        }
        // Comes after the planes are filled in, so that the replaced chroma is random too. The
        // seed follows from the shape, for instance 15 * 131 + 3 = 1968, and so stays the same
        // between runs.
        picture.randomise(static_cast<uint32_t>(c.width * 131 + c.height));
        expectSameAsFormula(picture, c.outWidth, c.outHeight);
    }
}

TEST(YuvToBgraFast, AWholeFrameMatchesTheFormula)
{
    // The padding makes the strides 672 for luma and 352 for chroma, so neither equals its plane's
    // width.
    Picture picture(640, 480, 320, 240, 32);
    picture.randomise(640480);
    expectSameAsFormula(picture, 640, 480);
}

TEST(YuvToBgraFast, MissingPlanesOrTargetWriteNothing)
{
    Picture picture(16, 2, 8, 1);
    std::vector<uint8_t> out(16 * 2 * 4, 7);
    // A copy of the view: setting its pointer to null leaves the picture whole for the last call.
    YuvPlanes planes = picture.planes();
    planes.u = nullptr;
    yuvToBgra(planes, out.data(), 16, 2);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 7; }));
    // Nothing can be compared without a target; the call has to return without writing through the
    // null pointer.
    yuvToBgra(picture.planes(), nullptr, 16, 2);
}

} // namespace
} // namespace kv
