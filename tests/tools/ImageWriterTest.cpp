// The image writer: its pictures read back through the engine's own decoder,
// and the kvimage command as a user runs it.
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "kvimage/ImageWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kv {
namespace {

// 0xAARRGGBB of a pixel of a decoded picture with alpha.
uint32_t argbAt(const ImageBuffer& image, int32_t x, int32_t y)
{
    // Decoded pixels are four bytes each in the order blue, green, red, alpha, so the picture must
    // have an alpha channel; with three bytes a pixel the offset would be wrong.
    const uint8_t* at = image.row(y) + static_cast<size_t>(x) * 4;
    return static_cast<uint32_t>(at[3]) << 24 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[1]) << 8 | at[0];
}

ImageBuffer roundTrip(ImageBuffer& picture)
{
    MemoryStream stream;
    // A function that returns a value can't use the ASSERT macros, which leave with a bare return.
    // A failed write or decode is recorded here and the picture is still returned, so callers
    // assert its size before they read pixels.
    EXPECT_GT(writePng(picture, stream), 0);
    ImageBuffer decoded;
    EXPECT_TRUE(decodeImage(stream.data(), static_cast<size_t>(stream.size()), decoded, true));
    return decoded;
}

TEST(ImageWriter, PicturesReadBackThroughTheEnginesDecoder)
{
    ScopedLogger log;
    // The four bytes 80, C0, 40 and 20 all differ, so channels swapped on the way out or back
    // would change the colour read at (4, 2), the last pixel of the 5 by 3 picture.
    ImageBuffer solid = solidPicture(5, 3, 0x80C04020);
    const ImageBuffer solidBack = roundTrip(solid);
    ASSERT_EQ(solidBack.width(), 5);
    ASSERT_EQ(solidBack.height(), 3);
    EXPECT_EQ(argbAt(solidBack, 4, 2), 0x80C04020u) << "alpha kept";

    ImageBuffer pointer = pointerPicture(32);
    const ImageBuffer pointerBack = roundTrip(pointer);
    ASSERT_EQ(pointerBack.width(), 32);
    EXPECT_EQ(argbAt(pointerBack, 0, 0), 0xFF000000u) << "the tip is outlined";
    EXPECT_EQ(argbAt(pointerBack, 3, 10), 0xFFFFFFFFu) << "white inside";
    // Only the alpha byte is compared, because the colour of a fully transparent pixel doesn't
    // matter.
    EXPECT_EQ(argbAt(pointerBack, 31, 0) >> 24, 0u) << "transparent around it";
    // One below the smallest size must give an empty picture, not a damaged one.
    EXPECT_TRUE(pointerPicture(POINTER_MIN_SIZE - 1).empty());
}

struct ImageToolRun {
    int exitCode;
    std::string err;
};

ImageToolRun kvimage(const test::TempDir& dir, const std::string& arguments)
{
    // Output paths in the arguments are relative, so the command first changes into the temporary
    // folder. The two streams go to separate files, as only the error text is looked at.
    const std::string command = "cd '" + dir.path() + "' && '" KVIMAGE_PATH "' " + arguments + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    // std::system answers a wait status; the exit code is its second byte.
    return {(status >> 8) & 0xFF, dir.read("err.txt")};
}

TEST(KvimageTool, WritesWhatItIsAskedForAndRefusesTheRest)
{
    struct Case {
        const char* arguments;
        int exitCode;
        // A file the run must leave behind, relative to the folder; null when there is no file to
        // check.
        const char* written;
    };
    // Many rows sit in pairs around a limit: the seed 4294967295 is the largest 32-bit value and
    // is taken, 4294967296 is one more and is refused. For "frames 4 16 anim/flame.png" the file
    // looked for is flame0003.png, the fourth when numbering starts at 0. Names such as
    // art/card.jpg also need a folder that doesn't exist beforehand.
    const Case cases[] = {
        {"pointer 32 cursor/pointer.png", 0, "cursor/pointer.png"},
        {"solid 4 2 FF336699 solid.png", 0, "solid.png"},
        {"solid 4 2 FF336699 art/splash.tga", 0, "art/splash.tga"},
        {"quadrants 16 8 art/card.jpg", 0, "art/card.jpg"},
        {"quadrants 16 8 card.tga", 0, "card.tga"},
        {"quadrants 16 8 card.png --opaque", 0, "card.png"},
        {"quadrants 16 8 card.png --opaq", 2, nullptr},
        {"frames 4 16 anim/flame.png", 0, "anim/flame0003.png"},
        {"gradient 8 8 00FFFFFF 00203040 sky/main.png", 0, "sky/main.png"},
        {"gradient 8 8 00FFFFFF 00203040 main.tga --tiling --stars 10 42", 0, "main.tga"},
        {"gradient 8 8 00FFFFFF 00203040 main.png --stars 10", 2, nullptr},
        {"gradient 8 8 00FFFFFF 00203040 main.png --stars -1 4", 2, nullptr},
        {"gradient 8 8 00FFFFFF main.png", 2, nullptr},
        {"gradient 8 8 00FFFFFF 00203040 main.png --wrap", 2, nullptr},
        {"stars 8 8 20 4294967295 00FFFFFF stars.png", 0, "stars.png"},
        {"stars 8 8 20 4294967296 00FFFFFF stars.png", 2, nullptr},
        {"stars 8 8 many 1 00FFFFFF stars.png", 2, nullptr},
        {"frames 0 16 none.png", 2, nullptr},
        {"frames 2 16 run.gif", 2, nullptr},
        {"quadrants 16 8 card.bmp", 2, nullptr},
        {"quadrants 16 card.png", 2, nullptr},
        {"--help", 0, nullptr},
        {"", 2, nullptr},
        {"pointer 4 small.png", 2, nullptr},
        {"pointer many big.png", 2, nullptr},
        {"pointer 32", 2, nullptr},
        {"solid 4 2 336699 short-colour.png", 2, nullptr},
        {"solid 0 2 FF336699 empty.png", 2, nullptr},
        {"circle 4 circle.png", 2, nullptr},
        {"item oil_can 64 items/oil_can.png", 0, "items/oil_can.png"},
        {"item bag 32 bag.tga", 0, "bag.tga"},
        {"item lamp 64 lamp.png", 2, nullptr},
        {"item oil_can 8 small.png", 2, nullptr},
        {"item bag 2048 big.png", 2, nullptr},
        {"item bag 64", 2, nullptr},
        {"pointer 32 file/in-a-file.png", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // A fresh folder for each row keeps a file written by one row from satisfying the check of
        // a later one; card.png, for example, appears in several rows.
        test::TempDir dir;
        // The last row asks for a picture under "file/", which can't become a folder because a
        // plain file has that name. Its arguments are correct, so it must end with 1, a failed
        // write, and not with 2.
        dir.write("file", "a file, not a folder");
        const ImageToolRun run = kvimage(dir, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.written) {
            // An exit code of 0 alone would not show a usable picture, so the bytes must also
            // decode. This covers PNG, TGA and JPEG alike.
            const std::string bytes = dir.read(c.written);
            ImageBuffer decoded;
            ScopedLogger log;
            EXPECT_TRUE(decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded, true));
        }
        // The usage text is demanded only for wrong arguments; a failed write has no such check.
        if (c.exitCode == 2) {
            EXPECT_NE(run.err.find("Usage:"), std::string::npos);
        }
    }
}

} // namespace
} // namespace kv
