// kvimage: writes pictures made by code as PNG files (a solid colour, or an
// arrow pointer for the hardware cursor), and test-card textures as DDS,
// JPEG, PNG or TGA, and numbered frame runs of an animated texture.
#include "core/log/Logger.h"
#include "kvimage/ImageWriter.h"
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

constexpr int EXIT_WRITE_FAILED = 1;
constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE = "Usage: kvimage pointer <size> <output.png>\n"
                              "       kvimage solid <width> <height> <AARRGGBB> <output.dds|.jpg|.png|.tga>\n"
                              "       kvimage quadrants <width> <height> <output.dds|.jpg|.png|.tga>\n"
                              "       kvimage frames <count> <size> <output.dds|.jpg|.png|.tga>\n"
                              "\n"
                              "Writes a picture as a PNG file with alpha, making missing folders:\n"
                              "  pointer   an arrow of size x size pixels (at least 8) pointing to the top\n"
                              "            left corner: white in a black outline on transparent pixels\n"
                              "  solid     width x height pixels of one colour, given in hexadecimal\n"
                              "  quadrants a test card: red, green, blue and white quadrants, alpha falling\n"
                              "            from left to right; a DDS has every mip level, a JPEG no alpha\n"
                              "  frames    count test cards of size x size pixels, each with a white band\n"
                              "            over its share of the width, as output0000.ext, output0001.ext, ...\n"
                              "\n"
                              "Options:\n"
                              "  --help    show this text\n"
                              "\n"
                              "Exit status: 0 written, 1 the file could not be written, 2 wrong usage.\n";

bool parseNumber(std::string_view text, int32_t& value, int base = 10)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseColor(std::string_view text, uint32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return text.size() == 8 && error == std::errc() && end == text.data() + text.size();
}

int usage(const std::string& problem)
{
    std::fprintf(stderr, "kvimage: %s\n\n%s", problem.c_str(), USAGE);
    return EXIT_USAGE;
}

int write(kv::ImageBuffer& image, const std::string& path, kv::Logger& log)
{
    // The engine makes missing folders only below a folder it names in
    // full, so a path given from here is taken from the current folder.
    std::error_code error;
    const std::string full = std::filesystem::absolute(path, error).string();
    if (error || image.empty() || !kv::writePngFile(image, full)) {
        for (int32_t i = 0; i < log.recordCount(); ++i)
            std::fprintf(stderr, "kvimage: %s\n", log.record(i).text.c_str());
        std::fprintf(stderr, "kvimage: can't write [%s]\n", path.c_str());
        return EXIT_WRITE_FAILED;
    }
    return 0;
}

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
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    if (!error && full.has_parent_path())
        std::filesystem::create_directories(full.parent_path(), error);
    std::FILE* file = !error && !bytes.empty() ? std::fopen(full.string().c_str(), "wb") : nullptr;
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // A file that cannot be closed may not hold what was written.
    written = file != nullptr && std::fclose(file) == 0 && written;
    if (!written) {
        for (int32_t i = 0; i < log.recordCount(); ++i)
            std::fprintf(stderr, "kvimage: %s\n", log.record(i).text.c_str());
        std::fprintf(stderr, "kvimage: can't write [%s]\n", path.c_str());
        return EXIT_WRITE_FAILED;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
    }
    if (arguments.empty())
        return usage("no picture named");
    kv::ScopedLogger log;
    const std::string& kind = arguments[0];
    if (kind == "pointer") {
        int32_t size = 0;
        if (arguments.size() != 3)
            return usage("pointer takes a size and an output file");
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
        if (arguments.size() != 4)
            return usage("quadrants takes a width, a height and an output file");
        if (!parseNumber(arguments[1], width) || !parseNumber(arguments[2], height) || width < 1 || height < 1 ||
            width > 8192 || height > 8192)
            return usage("the size must be two numbers from 1 to 8192: " + arguments[1] + " " + arguments[2]);
        return writeTexture(kv::quadrantPicture(width, height), arguments[3], log.get());
    }
    if (kind == "frames") {
        int32_t count = 0;
        int32_t size = 0;
        if (arguments.size() != 4)
            return usage("frames takes a count, a size and an output file");
        if (!parseNumber(arguments[1], count) || count < 1 || count > 9999)
            return usage("the count must be a number from 1 to 9999: " + arguments[1]);
        if (!parseNumber(arguments[2], size) || size < 1 || size > 8192)
            return usage("the size must be a number from 1 to 8192: " + arguments[2]);
        const std::filesystem::path output(arguments[3]);
        const std::string base = (output.parent_path() / output.stem()).string();
        for (int32_t frame = 0; frame < count; ++frame) {
            const int result = writeTexture(kv::framePicture(size, frame, count),
                kv::frameName(base, frame) + output.extension().string(), log.get());
            if (result != 0)
                return result;
        }
        return 0;
    }
    return usage("unknown picture [" + kind + "]: pointer, solid, quadrants or frames");
}
