// kvfont: writes a font header file (.font4) from four values and two files
// of raw records (32 and 16 bytes each).
#include "core/stream/FileStream.h"
#include "kvfont/FontHeaderWriter.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int EXIT_WRITE_FAILED = 1;
constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE = "Usage: kvfont [options] <output.font4>\n"
                              "\n"
                              "Writes a font header file (.font4), the resource that describes one font\n"
                              "of the game's 2D text: magic 0x239AD4FA, four int32 values and two record\n"
                              "tables, each an int32 count and its raw records. The font's picture is the\n"
                              "texture of the same name.\n"
                              "\n"
                              "The text renderer (still to come) reads value 1 as unused, values 2 to 4\n"
                              "as the cell width, cell height and line gap, the 32-byte records as the\n"
                              "glyphs (their place in the texture, advance, extent and left bearing) and\n"
                              "the 16-byte records as code ranges (first code, last code, first glyph).\n"
                              "The engine's font manager reads the header as it is written here.\n"
                              "\n"
                              "Fonts ship in the packages like any resource: a rule such as\n"
                              "'fonts.font4 >> fonts' in data.txt packs <source>/fonts/*.font4 with kvpack\n"
                              "(fonts are found under any mask).\n"
                              "\n"
                              "Options:\n"
                              "  --values <v1> <v2> <v3> <v4>   the four header values (default 0)\n"
                              "  --table32 <file>               records of 32 bytes, raw (default none)\n"
                              "  --table16 <file>               records of 16 bytes, raw (default none)\n"
                              "  --help                         show this text\n"
                              "\n"
                              "Exit status: 0 written, 1 a file could not be read or written, 2 wrong usage.\n";

bool parseInt(std::string_view text, int32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Reads a file of whole records; false, reported, otherwise.
template <size_t N>
bool readRecords(const std::string& path, std::vector<std::array<uint8_t, N>>& records)
{
    const auto file = kv::FileStream::openRead(path);
    if (!file) {
        std::fprintf(stderr, "kvfont: can't open [%s]\n", path.c_str());
        return false;
    }
    const int32_t size = file->size();
    if (size < 0 || size % static_cast<int32_t>(N) != 0) {
        std::fprintf(stderr, "kvfont: [%s] does not hold whole records of %i bytes\n", path.c_str(),
                     static_cast<int>(N));
        return false;
    }
    records.resize(static_cast<size_t>(size) / N);
    for (auto& record : records) {
        if (file->read(record.data(), static_cast<int32_t>(N)) != static_cast<int32_t>(N)) {
            std::fprintf(stderr, "kvfont: can't read [%s]\n", path.c_str());
            return false;
        }
    }
    return true;
}

int usage(const char* problem)
{
    std::fprintf(stderr, "kvfont: %s\n\n%s", problem, USAGE);
    return EXIT_USAGE;
}

} // namespace

int main(int argc, char** argv)
{
    kv::FontHeaderImage image;
    std::string table32;
    std::string table16;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (argument == "--values") {
            if (i + 4 >= argc)
                return usage("--values needs four numbers");
            for (int32_t* value : {&image.value1, &image.value2, &image.value3, &image.value4}) {
                if (!parseInt(argv[++i], *value))
                    return usage("--values needs four numbers");
            }
        } else if (argument == "--table32" || argument == "--table16") {
            if (i + 1 >= argc)
                return usage("a table option needs a file");
            (argument == "--table32" ? table32 : table16) = argv[++i];
        } else if (argument.starts_with("--") || !output.empty()) {
            return usage("unexpected argument");
        } else {
            output = argument;
        }
    }
    if (output.empty())
        return usage("no output file");
    if ((!table32.empty() && !readRecords(table32, image.records32)) ||
        (!table16.empty() && !readRecords(table16, image.records16)))
        return EXIT_WRITE_FAILED;
    const auto file = kv::FileStream::create(output);
    if (!file || kv::writeFontHeader(*file, image) < 0 || !file->flush()) {
        std::fprintf(stderr, "kvfont: can't write [%s]\n", output.c_str());
        return EXIT_WRITE_FAILED;
    }
    return 0;
}
