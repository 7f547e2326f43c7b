// kvimage: makes textures and pictures: a picture of one's own (PNG, JPEG
// or TGA) converted into a DDS texture, and pictures made by code (an arrow
// pointer for the hardware cursor as PNG, a solid colour, a test card,
// numbered animation frames, a sky's gradient and star field, and the
// icons of inventory items as DDS, JPEG, PNG or TGA).
#include "common/ToolCommandLine.h"
#include "core/log/Logger.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/ItemPictures.h"
#include "kvimage/PictureConverter.h"
#include "kvimage/SkyPictures.h"
#include "kvimage/TextureFixtures.h"

#include "core/image/ImageFile.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Covers more than writing: convert also returns it when its input cannot be read or converted.
// Wrong arguments go through usage() instead.
constexpr int EXIT_WRITE_FAILED = 1;

// Shown for --help and handed along with each usage problem. The limits in it are plain text,
// repeated from the checks below, so a changed limit has to be changed here too.
constexpr const char* USAGE =
    "Usage: kvimage convert <input.png|.jpg|.tga> <output.dds> [--format A8R8G8B8|DXT1|DXT5] [--mips]\n"
    "       kvimage pointer <size> <output.png>\n"
    "       kvimage solid <width> <height> <AARRGGBB> <output.dds|.jpg|.png|.tga>\n"
    "       kvimage quadrants <width> <height> <output.dds|.jpg|.png|.tga> [--opaque]\n"
    "       kvimage frames <count> <size> <output.dds|.jpg|.png|.tga>\n"
    "       kvimage gradient <width> <height> <AARRGGBB top> <AARRGGBB bottom> <output.dds|.jpg|.png|.tga>\n"
    "               [--tiling] [--stars <count> <seed>]\n"
    "       kvimage stars <width> <height> <count> <seed> <AARRGGBB> <output.dds|.jpg|.png|.tga>\n"
    "       kvimage item <oil_can|bag> <size> <output.dds|.jpg|.png|.tga>\n"
    "\n"
    "Writes one texture or picture (frames: several), making missing folders:\n"
    "  convert   a picture of your own into a DDS texture the game reads: a PNG,\n"
    "            JPEG or TGA file (told apart by its contents), 1 to 8192 pixels a\n"
    "            side. --format A8R8G8B8 (the default) keeps every pixel as it is\n"
    "            (4 bytes a pixel); DXT1 compresses to half a byte a pixel with no\n"
    "            alpha, or alpha on or off; DXT5 to a byte a pixel with smooth\n"
    "            alpha (compressed through libsquish, close but not exact). --mips\n"
    "            adds every smaller mip level down to 1 x 1, which a picture shown\n"
    "            smaller than it is needs to look smooth\n"
    "  pointer   an arrow of size x size pixels (8 to 256) pointing to the top left\n"
    "            corner: white in a black outline on transparent pixels, as PNG (the\n"
    "            hardware cursor, cursor/pointer.png beside the game)\n"
    "  solid     width x height pixels of one colour, given in hexadecimal\n"
    "  quadrants a test card: red, green, blue and white quadrants, alpha falling\n"
    "            from left to right (--opaque: alpha 255 everywhere)\n"
    "  frames    count test cards of size x size pixels, each with a white band\n"
    "            over its share of the width, as output0000.ext, output0001.ext, ...\n"
    "  gradient  a vertical gradient from the top colour in the top row to the\n"
    "            bottom colour in the bottom row (alpha too); --tiling goes from top\n"
    "            to bottom at the middle row and back, so the picture repeats without\n"
    "            a seam (a sky's layers wrap); --stars adds a star field to the alpha\n"
    "  stars     one colour with count stars in its alpha channel (brightness 128 to\n"
    "            255), a sky picture's stars; the seed (0 to 4294967295) places them,\n"
    "            the same on every machine\n"
    "  item      an inventory item's icon of size x size pixels (16 to 1024) on a\n"
    "            transparent ground: oil_can (a red can with a spout) or bag (a\n"
    "            cloth bag tied at its neck)\n"
    "The pictures made by code take their file type from the output's extension:\n"
    "a DDS is A8R8G8B8 with every mip level, a JPEG has no alpha, a PNG or TGA has.\n"
    "\n"
    "Options:\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 written, 1 the input could not be read or the file could not be\n"
    "written, 2 wrong usage.\n";

// from_chars stops at the first character that doesn't fit, so the end is compared as well: "12px"
// stops at "p" and is refused. Empty text and numbers too large for int32_t come back as errors.
// After a refusal `value` may already hold the part that was read (12 here), so use it only when
// this returns true.
bool parseNumber(std::string_view text, int32_t& value, int base = 10)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// Exactly eight digits are required, so "FF0000" is refused instead of being read as a colour with
// alpha 0. "80FF0000" gives 0x80FF0000. Being unsigned, the value takes no minus sign.
bool parseColor(std::string_view text, uint32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return text.size() == 8 && error == std::errc() && end == text.data() + text.size();
}

// Returns the exit status, so a command can refuse its arguments and end in one statement.
int usage(const std::string& problem)
{
    return kv::tools::refuseUsage("kvimage", problem, USAGE);
}

// Prints what the log holds and names the file that could not be written.
int writeFailed(const std::string& path, kv::Logger& log)
{
    // The records come first because they may hold the reason for the failure; the line after the
    // loop names the path as the user typed it, not the absolute one.
    for (int32_t i = 0; i < log.recordCount(); ++i)
        std::fprintf(stderr, "kvimage: %s\n", log.record(i).text.c_str());
    std::fprintf(stderr, "kvimage: can't write [%s]\n", path.c_str());
    return EXIT_WRITE_FAILED;
}

// Serves the pointer picture alone and writes PNG whatever the path's extension is. The other
// pictures go through writeTexture(), which chooses the encoder by extension. The result is the
// program's exit status.
int write(kv::ImageBuffer& image, const std::string& path, kv::Logger& log)
{
    // The engine makes missing folders only below a folder it names in
    // full, so a path given from here is taken from the current folder.
    std::error_code error;
    const std::string full = std::filesystem::absolute(path, error).string();
    if (error || image.empty() || !kv::writePngFile(image, full))
        return writeFailed(path, log);
    return 0;
}

// Takes a whole file as bytes and returns the exit status. Empty `bytes` are how the encoders
// report failure, so they count as a failed write and not as a request for an empty file.
int writeBytes(const std::string& bytes, const std::string& path, kv::Logger& log)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    // Folders that already exist are no error here. If one cannot be made, `error` is set and the
    // next step opens nothing.
    if (!error && full.has_parent_path())
        std::filesystem::create_directories(full.parent_path(), error);
    // Opening with "wb" empties an existing file, so it happens only once there are bytes to
    // write; a failed encoding leaves an earlier file at this path as it was.
    std::FILE* file = !error && !bytes.empty() ? std::fopen(full.string().c_str(), "wb") : nullptr;
    // A short count, as on a full disk, is a failure. The next statement calls fclose before it
    // looks at `written`, so the file is closed after a short write too; swapping the two would
    // leak it.
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // A file that cannot be closed may not hold what was written.
    written = file != nullptr && std::fclose(file) == 0 && written;
    return written ? 0 : writeFailed(path, log);
}

// The picture is taken by value because encodedPicture() wants one it may change. The extension is
// compared exactly, so ".PNG" is refused as wrong usage, and that happens only after the caller
// has made the picture.
int writeTexture(kv::ImageBuffer image, const std::string& path, kv::Logger& log)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    std::string bytes;
    if (extension == ".dds")
        bytes = kv::ddsPicture(image, true);
    else if (extension == ".jpg")
        bytes = kv::encodedPicture(image, kv::IMAGE_FORMAT_JPEG);
    else if (extension == ".png")
        bytes = kv::encodedPicture(image, kv::IMAGE_FORMAT_PNG);
    else if (extension == ".tga")
        bytes = kv::encodedPicture(image, kv::IMAGE_FORMAT_TGA);
    else
        return usage("the output must end in .dds, .jpg, .png or .tga: " + path);
    return writeBytes(bytes, path, log);
}

// Separate from parseNumber() because a seed uses all 32 bits: 4294967295 fits here but not in an
// int32_t. 4294967296 and -1 are refused rather than wrapped to another seed.
bool parseSeed(std::string_view text, uint32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The range is tested only after both texts have parsed, so a failed parse is not judged by a
// leftover value. On false, either output may already be changed.
bool parseSize(const std::string& widthText, const std::string& heightText, int32_t& width, int32_t& height)
{
    return parseNumber(widthText, width) && parseNumber(heightText, height) && width >= 1 && height >= 1 &&
           width <= 8192 && height <= 8192;
}

// Used by both the check and its message in parseStars(), so those two stay in step.
constexpr int32_t MAX_STARS = 1000000;

// The star count and seed of arguments `at` and `at + 1`; "" or the problem.
std::string parseStars(const std::vector<std::string>& arguments, size_t at, int32_t& count, uint32_t& seed)
{
    // Both arguments must exist, which callers check first, since indexing a vector tests nothing.
    // A count of 0 is accepted and adds no stars.
    if (!parseNumber(arguments[at], count) || count < 0 || count > MAX_STARS)
        return "the star count must be a number from 0 to " + std::to_string(MAX_STARS) + ": " + arguments[at];
    if (!parseSeed(arguments[at + 1], seed))
        return "the seed must be a number from 0 to 4294967295: " + arguments[at + 1];
    return "";
}

// kvimage gradient <width> <height> <top> <bottom> <output> [--tiling] [--stars <count> <seed>]
int gradient(const std::vector<std::string>& arguments, kv::Logger& log)
{
    // arguments[0] is the word "gradient", so six entries reach exactly to the output file at
    // index 5. Anything after that is read as an option.
    if (arguments.size() < 6)
        return usage("gradient takes a width, a height, a top and a bottom colour and an output file");
    int32_t width = 0;
    int32_t height = 0;
    uint32_t top = 0;
    uint32_t bottom = 0;
    if (!parseSize(arguments[1], arguments[2], width, height))
        return usage("the size must be two numbers from 1 to 8192: " + arguments[1] + " " + arguments[2]);
    if (!parseColor(arguments[3], top) || !parseColor(arguments[4], bottom))
        return usage("the colours must be eight hexadecimal digits AARRGGBB: " + arguments[3] + " " + arguments[4]);
    bool tiling = false;
    int32_t starCount = 0;
    uint32_t seed = 0;
    for (size_t i = 6; i < arguments.size(); ++i) {
        if (arguments[i] == "--tiling") {
            tiling = true;
        } else if (arguments[i] == "--stars") {
            // Both values must lie inside the list: with --stars at index 6, indexes 7 and 8 are
            // needed, so a list of eight entries is refused and one of nine passes.
            if (i + 2 >= arguments.size())
                return usage("--stars takes a count and a seed");
            const std::string problem = parseStars(arguments, i + 1, starCount, seed);
            if (!problem.empty())
                return usage(problem);
            // Steps over the count and the seed; the loop's own increment then reaches the next
            // option. If --stars is given twice, the last one counts.
            i += 2;
        } else {
            return usage("unknown option " + arguments[i] + " of gradient (--tiling, --stars)");
        }
    }
    kv::ImageBuffer picture = kv::gradientPicture(width, height, top, bottom, tiling);
    // Without --stars the count is still 0 and this call changes nothing, so no test is needed
    // around it.
    kv::addStarField(picture, starCount, seed);
    return writeTexture(std::move(picture), arguments[5], log);
}

// kvimage stars <width> <height> <count> <seed> <colour> <output>
int stars(const std::vector<std::string>& arguments, kv::Logger& log)
{
    // The kind plus six values; with no options, the count must match exactly, and the indexes
    // used below are then all valid.
    if (arguments.size() != 7)
        return usage("stars takes a width, a height, a count, a seed, a colour and an output file");
    int32_t width = 0;
    int32_t height = 0;
    int32_t count = 0;
    uint32_t seed = 0;
    uint32_t color = 0;
    if (!parseSize(arguments[1], arguments[2], width, height))
        return usage("the size must be two numbers from 1 to 8192: " + arguments[1] + " " + arguments[2]);
    const std::string problem = parseStars(arguments, 3, count, seed);
    if (!problem.empty())
        return usage(problem);
    if (!parseColor(arguments[5], color))
        return usage("the colour must be eight hexadecimal digits AARRGGBB: " + arguments[5]);
    // Stars only raise alpha, so the colour's own alpha decides what shows: with 00 every star
    // stands out, with 80 (128) the faintest vanish, and with FF none can be seen.
    kv::ImageBuffer picture = kv::solidPicture(width, height, color);
    kv::addStarField(picture, count, seed);
    return writeTexture(std::move(picture), arguments[6], log);
}

// kvimage item <kind> <size> <output>
int item(const std::vector<std::string>& arguments, kv::Logger& log)
{
    if (arguments.size() != 4)
        return usage("item takes a kind, a size and an output file");
    if (arguments[1] != "oil_can" && arguments[1] != "bag")
        return usage("the item's kind must be oil_can or bag: " + arguments[1]);
    int32_t size = 0;
    // The bounds come from the constants while the message and the help text spell out 16 and
    // 1024, so a change to the constants needs both texts changed as well.
    if (!parseNumber(arguments[2], size) || size < kv::ITEM_PICTURE_MIN_SIZE || size > kv::ITEM_PICTURE_MAX_SIZE)
        return usage("the item's size must be a number from 16 to 1024: " + arguments[2]);
    return writeTexture(kv::itemPicture(arguments[1], size), arguments[3], log);
}

// kvimage convert <input> <output.dds> [--format F] [--mips]
int convert(const std::vector<std::string>& arguments, kv::Logger& log)
{
    // Whatever is not an option is gathered here in order, so options may stand before, between or
    // after the two paths. The first path is the input and the second the output. A lone "-"
    // counts as a path.
    std::vector<std::string> files;
    kv::DdsConversion conversion;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--mips") {
            conversion.mips = true;
        } else if (argument == "--format") {
            if (i + 1 == arguments.size())
                return usage("--format takes A8R8G8B8, DXT1 or DXT5");
            // The index moves on inside the call, so the message below names the refused value and
            // the loop does not take that value for a path.
            if (!kv::parseConversionFormat(arguments[++i], conversion.format))
                return usage("--format takes A8R8G8B8, DXT1 or DXT5, not [" + arguments[i] + "]");
        } else if (argument.size() > 1 && argument[0] == '-') {
            return usage("unknown option " + argument + " of convert (--format, --mips)");
        } else {
            files.push_back(argument);
        }
    }
    if (files.size() != 2)
        return usage("convert takes an input picture and an output .dds file");
    // Checked before the input is read, so a wrong output name costs no decoding. The comparison
    // is exact: ".DDS" is refused.
    if (std::filesystem::path(files[1]).extension() != ".dds")
        return usage("convert writes a DDS texture: the output must end in .dds, not [" + files[1] + "]");
    kv::ImageBuffer picture;
    std::string why;
    // The reason comes back in `why` and is printed here directly; the log's records are printed
    // only when writing fails.
    if (!kv::readPictureFile(files[0], picture, why)) {
        std::fprintf(stderr, "kvimage: can't convert: %s\n", why.c_str());
        return EXIT_WRITE_FAILED;
    }
    // An empty result means failure, with the reason in `why`. Stopping here keeps that reason in
    // the message, since writeBytes() would only report that the output can't be written.
    const std::string dds = kv::convertToDds(picture, conversion, why);
    if (dds.empty()) {
        std::fprintf(stderr, "kvimage: can't convert [%s]: %s\n", files[0].c_str(), why.c_str());
        return EXIT_WRITE_FAILED;
    }
    return writeBytes(dds, files[1], log);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Help is looked for before anything else is checked, so it works without a picture kind and
    // ends with status 0.
    if (kv::tools::printedHelp(arguments, USAGE))
        return 0;
    if (arguments.empty())
        return usage("no picture named");
    // Set up before any picture is made and kept until main returns, so writeFailed() can print
    // what was logged along the way.
    kv::ScopedLogger log;
    const std::string& kind = arguments[0];
    if (kind == "convert")
        return convert(arguments, log.get());
    if (kind == "item")
        return item(arguments, log.get());
    if (kind == "pointer") {
        int32_t size = 0;
        if (arguments.size() != 3)
            return usage("pointer takes a size and an output file");
        // Only the lower bound is a named constant; the 8 in the message repeats it and has to
        // follow if it changes.
        if (!parseNumber(arguments[1], size) || size < kv::POINTER_MIN_SIZE || size > 256)
            return usage("the pointer's size must be a number from 8 to 256: " + arguments[1]);
        kv::ImageBuffer image = kv::pointerPicture(size);
        return write(image, arguments[2], log.get());
    }
    if (kind == "solid") {
        int32_t width = 0;
        int32_t height = 0;
        uint32_t color = 0;
        if (arguments.size() != 5)
            return usage("solid takes a width, a height, a colour and an output file");
        // The same limits as parseSize(), written out here and again for quadrants; a new limit
        // has to be set in all three places.
        if (!parseNumber(arguments[1], width) || !parseNumber(arguments[2], height) || width < 1 || height < 1 ||
            width > 8192 || height > 8192)
            return usage("the size must be two numbers from 1 to 8192: " + arguments[1] + " " + arguments[2]);
        if (!parseColor(arguments[3], color))
            return usage("the colour must be eight hexadecimal digits AARRGGBB: " + arguments[3]);
        return writeTexture(kv::solidPicture(width, height, color), arguments[4], log.get());
    }
    if (kind == "quadrants") {
        int32_t width = 0;
        int32_t height = 0;
        // True only when the fifth entry is exactly --opaque. Any other fifth entry leaves this
        // false and fails the count check below, so a mistyped option is refused rather than
        // ignored.
        const bool opaque = arguments.size() == 5 && arguments[4] == "--opaque";
        if (arguments.size() != 4 && !opaque)
            return usage("quadrants takes a width, a height, an output file and, optionally, --opaque");
        if (!parseNumber(arguments[1], width) || !parseNumber(arguments[2], height) || width < 1 || height < 1 ||
            width > 8192 || height > 8192)
            return usage("the size must be two numbers from 1 to 8192: " + arguments[1] + " " + arguments[2]);
        kv::ImageBuffer card = kv::quadrantPicture(width, height);
        // With `opaque` in the loop's condition, the rows are not touched at all unless the option
        // was given. Byte 3 of each four is alpha, as quadrantPicture() lays them out, so the
        // colours stay as they are.
        for (int32_t y = 0; opaque && y < card.height(); ++y) {
            for (int32_t x = 0; x < card.width(); ++x)
                card.row(y)[x * 4 + 3] = 0xFF;
        }
        return writeTexture(std::move(card), arguments[3], log.get());
    }
    if (kind == "frames") {
        int32_t count = 0;
        int32_t size = 0;
        if (arguments.size() != 4)
            return usage("frames takes a count, a size and an output file");
        // Indexes start at 0, so 9999 frames end at 9998 and each number keeps four digits, which
        // makes the files sort by name in playing order.
        if (!parseNumber(arguments[1], count) || count < 1 || count > 9999)
            return usage("the count must be a number from 1 to 9999: " + arguments[1]);
        if (!parseNumber(arguments[2], size) || size < 1 || size > 8192)
            return usage("the size must be a number from 1 to 8192: " + arguments[2]);
        // The number goes between stem and extension: "out/walk.png" gives the base "out/walk",
        // and frame 3 becomes "out/walk0003.png".
        const std::filesystem::path output(arguments[3]);
        const std::string base = (output.parent_path() / output.stem()).string();
        for (int32_t frame = 0; frame < count; ++frame) {
            // The first failure ends the run with its status, and frames already written stay on
            // disk. An unsupported extension is refused at frame 0, before any file is made.
            const int result = writeTexture(kv::framePicture(size, frame, count),
                kv::frameName(base, frame) + output.extension().string(), log.get());
            if (result != 0)
                return result;
        }
        return 0;
    }
    if (kind == "gradient")
        return gradient(arguments, log.get());
    if (kind == "stars")
        return stars(arguments, log.get());
    // Each branch above returns, so only a first argument that matches none of them gets here.
    return usage("unknown kind [" + kind + "]: convert, pointer, solid, quadrants, frames, gradient or stars");
}
