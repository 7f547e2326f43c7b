// kvimage convert as a user runs it: a PNG of one's own becomes a DDS
// texture that the engine's own DDS reader (and its DXT decoder) reads back
// as the picture: exactly as A8R8G8B8, within a tolerance as DXT5 and DXT1,
// with every mip level when asked.
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/log/Logger.h"
#include "kvimage/TextureFixtures.h"
#include "platform/gfx/GfxDdsImage.h"
#include "platform/gfx/GfxDxtDecoder.h"
#include "platform/process/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace platform;

// Paints a 64 x 64 picture in memory, saves it as a PNG, runs the kvimage program on it and
// compares the DDS it leaves with the painted pixels. The painted side and the decoded side are
// both brought to 0xAARRGGBB, so one loop of shifts can compare them channel by channel. Each run
// has its own temporary directory, which holds the input, the captured output and the result. A
// second test goes through the shell with bad command lines and unusable inputs, and checks the
// exit status, the message and that no texture came out.
constexpr int32_t SIDE = 64;

// Smooth ramps of colour and alpha with a hard edge across them: what
// photographs and painted pictures hold, and what block compression finds
// hardest at the edge.
ImageBuffer paintedPicture(bool withAlpha)
{
    ImageBuffer picture;
    EXPECT_TRUE(picture.allocate(SIDE, SIDE, true));
    for (int32_t y = 0; y < SIDE; ++y) {
        for (int32_t x = 0; x < SIDE; ++x) {
            uint8_t* pixel = picture.row(y) + static_cast<ptrdiff_t>(x) * 4;
            // The edge lies at x = 34, and 34 % 4 = 2, so the blocks over columns 32 to 35 hold
            // two columns of each side. An edge at 32 would fall between blocks, and no block
            // would have to store both colours.
            const bool right = x >= SIDE / 2 + 2; // inside a block of 4 x 4
            pixel[0] = static_cast<uint8_t>(right ? 200 : 40 + y);         // blue
            pixel[1] = static_cast<uint8_t>(x * 255 / (SIDE - 1));         // green
            // Bytes lie in memory as blue, green, red, alpha. The ramps stay inside a byte down to
            // the last row, y = 63: blue reaches 103, red falls to 66 and alpha to 129, so nothing
            // wraps round and adds an edge that was not meant.
            pixel[2] = static_cast<uint8_t>(right ? 30 : 255 - y * 3);     // red
            pixel[3] = withAlpha ? static_cast<uint8_t>(255 - y * 2) : uint8_t{0xFF};
        }
    }
    return picture;
}

// 0xAARRGGBB of the picture's pixel.
uint32_t argbOf(const ImageBuffer& picture, int32_t x, int32_t y)
{
    const uint8_t* at = picture.row(y) + static_cast<ptrdiff_t>(x) * 4;
    // Each byte is widened to uint32_t before its shift. Left as a promoted int, an alpha of 128
    // or more shifted by 24 would reach the sign bit.
    return static_cast<uint32_t>(at[3]) << 24 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[1]) << 8 | at[0];
}

// Level `level` of a DDS file as 0xAARRGGBB pixels through the engine's readers.
std::vector<uint32_t> ddsLevel(const std::string& file, int32_t level, GfxDdsImage& image)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const char* why = nullptr;
    // The caller's image is filled here as well, so that the test can look at its format and level
    // count after the pixels are returned.
    if (!image.parse(bytes, file.size(), &why)) {
        ADD_FAILURE() << why;
        return {};
    }
    // A level that is not there gives an empty vector and records no failure of its own; the size
    // checks of the caller catch it.
    const GfxDdsLevel* found = image.find(0, level);
    if (found == nullptr)
        return {};
    // Compressed formats go through the engine's decoder; what remains is taken as 4 bytes a
    // pixel, rows following each other without padding. A level's offset counts from the start of
    // the file, hence `bytes + found->offset` on both paths.
    if (image.format != GFX_FORMAT_A8R8G8B8)
        return gfxDecodeDxt(image.format, bytes + found->offset, found->width, found->height);
    std::vector<uint32_t> pixels(static_cast<size_t>(found->width) * static_cast<size_t>(found->height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* at = bytes + found->offset + i * 4;
        pixels[i] = static_cast<uint32_t>(at[3]) << 24 | static_cast<uint32_t>(at[2]) << 16 |
                    static_cast<uint32_t>(at[1]) << 8 | at[0];
    }
    return pixels;
}

struct ConvertRun {
    // Starts at -1, so a run that never took place can't pass for the success status 0.
    int status = -1;
    std::string output;
    std::string dds;
};

// Writes the picture as a PNG, runs `convert` with the options after the two paths, then collects
// the program's output and the DDS. Both are read whatever the status was, so a failing test can
// print what kvimage said.
ConvertRun convertWithKvimage(const test::TempDir& dir, ImageBuffer& picture, const std::vector<std::string>& options)
{
    dir.write("mine/garden.png", encodedPicture(picture, IMAGE_FORMAT_PNG));
    std::vector<std::string> arguments = {"convert", dir.file("mine/garden.png"), dir.file("textures/garden.dds")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ConvertRun run;
    run.status = runProgram(KVIMAGE_PATH, arguments, dir.file("output.txt"));
    run.output = dir.read("output.txt");
    run.dds = dir.read("textures/garden.dds");
    return run;
}

TEST(PictureConverter, APngComesBackFromItsDdsExactlyOrWithinTheCompressionsTolerance)
{
    struct Case {
        std::vector<std::string> options;
        GfxFormat format;
        // DXT1 has at most one bit of alpha, so a ramp from 255 to 129 could not come back within
        // the tolerance; its case uses an opaque picture.
        bool withAlpha;
        int32_t largest; // the largest difference of a channel (libsquish: 9)
        double mean;     // the mean difference over every channel (libsquish: 1.45)
    };
    // The first case fixes the defaults: no options means A8R8G8B8 with one level. The two DXT5
    // cases also show that options may come in either order and that the format's name may be in
    // lower case.
    const Case cases[] = {
        {{}, GFX_FORMAT_A8R8G8B8, true, 0, 0.0},
        {{"--format", "A8R8G8B8", "--mips"}, GFX_FORMAT_A8R8G8B8, true, 0, 0.0},
        {{"--format", "DXT5"}, GFX_FORMAT_DXT5, true, 16, 2.5},
        {{"--mips", "--format", "dxt5"}, GFX_FORMAT_DXT5, true, 16, 2.5},
        {{"--format", "DXT1"}, GFX_FORMAT_DXT1, false, 16, 2.5},
    };
    for (const Case& c : cases) {
        // Reads two options whenever there are any, so a case needs either none or at least two.
        const std::string what = c.options.empty() ? "no options" : c.options[0] + " " + c.options[1];
        SCOPED_TRACE(what);
        test::TempDir dir;
        ImageBuffer picture = paintedPicture(c.withAlpha);
        const ConvertRun run = convertWithKvimage(dir, picture, c.options);
        ASSERT_EQ(run.status, 0) << run.output;
        GfxDdsImage image;
        const std::vector<uint32_t> pixels = ddsLevel(run.dds, 0, image);
        // Guards the indexing by y * SIDE + x below, and stops the test when the level was missing
        // or could not be parsed.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(SIDE * SIDE));
        EXPECT_EQ(image.format, c.format);
        const bool mips = std::find(c.options.begin(), c.options.end(), "--mips") != c.options.end();
        EXPECT_EQ(image.levels, mips ? 7 : 1) << "64, 32, 16, 8, 4, 2 and 1 texels a side";
        int32_t largest = 0;
        double sum = 0.0;
        for (int32_t y = 0; y < SIDE; ++y) {
            for (int32_t x = 0; x < SIDE; ++x) {
                const uint32_t expected = argbOf(picture, x, y);
                const uint32_t actual = pixels[static_cast<size_t>(y * SIDE + x)];
                for (const int32_t shift : {0, 8, 16, 24}) {
                    // Both channels become signed before the subtraction; unsigned, 10 - 12 would
                    // wrap to a huge number instead of giving -2.
                    const int32_t difference = std::abs(static_cast<int32_t>((expected >> shift) & 0xFF) -
                                                        static_cast<int32_t>((actual >> shift) & 0xFF));
                    largest = std::max(largest, difference);
                    sum += difference;
                }
            }
        }
        EXPECT_LE(largest, c.largest);
        // The mean runs over 64 * 64 * 4 = 16384 channel values, alpha included, so a limit of 2.5
        // allows a sum of 40960.
        EXPECT_LE(sum / (SIDE * SIDE * 4), c.mean);
        if (mips) {
            // The last level is one texel: the mean of the whole picture.
            const std::vector<uint32_t> last = ddsLevel(run.dds, 6, image);
            ASSERT_EQ(last.size(), 1u);
            // The mean of an even ramp from 0 to 255 is 127.5. The margin of 12 leaves room for
            // rounding on the way down six levels and for the compression of the last one.
            EXPECT_NEAR(static_cast<int32_t>((last[0] >> 8) & 0xFF), 128, 12) << "green ramps from 0 to 255";
        }
    }
}

TEST(PictureConverter, ConvertNamesWhatItRefuses)
{
    struct Case {
        std::vector<std::string> arguments;
        // In these cases 2 answers a command line that is wrong in itself, and 1 an input file
        // that is missing or is no picture.
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"convert", "picture.png"}, 2, "convert takes an input picture and an output .dds file"},
        {{"convert", "picture.png", "out.png"}, 2, "the output must end in .dds, not [out.png]"},
        {{"convert", "picture.png", "out.dds", "--format", "BC7"}, 2,
         "--format takes A8R8G8B8, DXT1 or DXT5, not [BC7]"},
        {{"convert", "picture.png", "out.dds", "--format"}, 2, "--format takes A8R8G8B8, DXT1 or DXT5"},
        {{"convert", "picture.png", "out.dds", "--mip"}, 2, "unknown option --mip of convert"},
        {{"convert", "missing.png", "out.dds"}, 1, "kvimage: can't convert: no file at [missing.png]"},
        {{"convert", "notes.txt", "out.dds"}, 1, "[notes.txt] is no PNG, JPEG or TGA picture the engine can read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        test::TempDir dir;
        ImageBuffer picture = paintedPicture(true);
        // A good picture.png is there in every case, so the cases that name it can only be refused
        // for their other arguments.
        dir.write("picture.png", encodedPicture(picture, IMAGE_FORMAT_PNG));
        dir.write("notes.txt", "a few words, no picture");
        // The shell first enters the directory, so the relative names in the table reach kvimage
        // as written and come back that way in its messages. The single quotes keep spaces
        // together; an argument with a single quote of its own would break the line. KVIMAGE_PATH
        // has to be a string literal to join its neighbours.
        const std::string command = "cd '" + dir.path() + "' && '" KVIMAGE_PATH "'";
        std::string line = command;
        for (const std::string& argument : c.arguments)
            line += " '" + argument + "'";
        const int status = std::system((line + " >output.txt 2>&1").c_str());
        // On POSIX, std::system returns a wait status with the exit code in bits 8 to 15: an exit
        // with 2 arrives as 512, and 512 >> 8 is 2.
        EXPECT_EQ((status >> 8) & 0xFF, c.status);
        const std::string output = dir.read("output.txt");
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_TRUE(dir.read("out.dds").empty()) << "nothing is written";
    }
}

} // namespace
} // namespace kv
