// kvfont: writes a font header file (.font4) from four values and two files
// of raw records (32 and 16 bytes each), or rasterizes code ranges of a
// TrueType font into a PNG atlas and the header that describes it.
#include "core/image/ImageBuffer.h"
#include "core/image/PngImage.h"
#include "core/stream/FileStream.h"
#include "kvfont/FontHeaderWriter.h"
#include "kvfont/TrueTypeRasterizer.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int EXIT_WRITE_FAILED = 1;
// Returned for bad arguments through usage(); both codes are also listed in the help text.
constexpr int EXIT_USAGE = 2;

// The magic, the defaults (values 0, size 16, range 32-126) and the size limits are written out
// here by hand, so a change to any of them in the code needs the same change in this text.
constexpr const char* USAGE = "Usage: kvfont [options] <output.font4>\n"
                              "\n"
                              "Writes a font header file (.font4), the resource that describes one font\n"
                              "of the game's 2D text: magic 0x239AD4FA, four int32 values and two record\n"
                              "tables, each an int32 count and its raw records. The font's picture is the\n"
                              "texture of the same name.\n"
                              "\n"
                              "The text layout reads value 1 as unused, values 2 to 4 as the float bits\n"
                              "of the cell width, cell height and line gap, the 32-byte records as the\n"
                              "glyphs (float left, top, right and bottom in the texture, advance, extent\n"
                              "and left bearing) and the 16-byte records as code ranges (int32 first code,\n"
                              "last code and first glyph). Font units are virtual-screen units at text\n"
                              "size 1.\n"
                              "The engine's font manager reads the header as it is written here.\n"
                              "\n"
                              "Fonts ship in the packages like any resource: a rule such as\n"
                              "'fonts.font4 >> fonts' in data.txt packs <source>/fonts/*.font4 with kvpack\n"
                              "(fonts are found under any mask).\n"
                              "\n"
                              "With --ttf the font comes from a TrueType file: each code of the ranges\n"
                              "is rasterized at the pixel size into a cell of a PNG atlas (white, the\n"
                              "glyph's coverage as alpha; a PNG alone is such a texture for the game),\n"
                              "one pixel a font unit; glyph 0 is empty, for codes no range holds. The\n"
                              "atlas goes to --png, or beside the header as <name>.png, where name is\n"
                              "--name or the header's file name without .font4; pack it with the\n"
                              "textures (the font's texture is named like the font).\n"
                              "  kvfont --ttf DejaVuSans.ttf --size 24 --ranges 32-126,160-255 \\\n"
                              "         --name console --png textures/console.png fonts/console.font4\n"
                              "\n"
                              "Options:\n"
                              "  --values <v1> <v2> <v3> <v4>   the four header values (default 0)\n"
                              "  --table32 <file>               records of 32 bytes, raw (default none)\n"
                              "  --table16 <file>               records of 16 bytes, raw (default none)\n"
                              "  --ttf <file>                   rasterize this TrueType font\n"
                              "  --size <px>                    its pixel size, 1 to 256 (default 16)\n"
                              "  --ranges <a-b,c-d,...>         its code ranges (default 32-126)\n"
                              "  --name <name>                  the font's and texture's name\n"
                              "  --png <file>                   where the atlas goes\n"
                              "  --help                         show this text\n"
                              "\n"
                              "Exit status: 0 written, 1 a file could not be read or written, 2 wrong usage.\n";

// The whole text must be a number: from_chars stops at the first other character, so "12px" fails
// on the end test, and empty text, a leading space or a plus sign fails as well. A minus sign is
// accepted.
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
    // With 32-byte records, 96 bytes are 3 records and 100 bytes are refused. An empty file passes
    // and gives an empty table.
    if (size < 0 || size % static_cast<int32_t>(N) != 0) {
        std::fprintf(stderr, "kvfont: [%s] does not hold whole records of %i bytes\n", path.c_str(),
                     static_cast<int>(N));
        return false;
    }
    // Sized up front, so the loop reads straight into the records; after a failed read the later
    // ones are still zero.
    records.resize(static_cast<size_t>(size) / N);
    for (auto& record : records) {
        if (file->read(record.data(), static_cast<int32_t>(N)) != static_cast<int32_t>(N)) {
            std::fprintf(stderr, "kvfont: can't read [%s]\n", path.c_str());
            return false;
        }
    }
    return true;
}

// "32-126,160-255": pairs of first and last code.
bool parseRanges(std::string_view text, std::vector<std::pair<int32_t, int32_t>>& ranges)
{
    // Clearing first makes the option replace the default range instead of adding to it.
    ranges.clear();
    while (!text.empty()) {
        const size_t comma = text.find(',');
        // Without a comma the count is npos, and substr then takes all the text that is left.
        const std::string_view range = text.substr(0, comma);
        const size_t dash = range.find('-');
        int32_t first = 0;
        int32_t last = 0;
        // The split is at the first dash, so a negative first code leaves an empty number before
        // it and fails. Whether the codes are in order is checked later, by rasterizeTrueType.
        if (dash == std::string_view::npos || !parseInt(range.substr(0, dash), first) ||
            !parseInt(range.substr(dash + 1), last))
            return false;
        ranges.emplace_back(first, last);
        // The text shrinks by one pair each round: "32-126,160-255" becomes "160-255", then empty,
        // which ends the loop.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    // Empty text never enters the loop and is refused here.
    return !ranges.empty();
}

// The part after the last slash, less the extension: "fonts/console.font4" gives "console". A name
// with another ending is kept whole.
std::string fontNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.ends_with(".font4"))
        name.resize(name.size() - 6);
    return name;
}

// The slash stays on, so a file name can be appended directly: "fonts/console.font4" gives
// "fonts/". A path without a slash gives an empty folder, and the result is then relative to the
// current directory.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Rasterizes first and creates files only once that has succeeded. The name and the atlas path are
// taken by value because empty ones are filled in here from the output path.
int writeTrueTypeFont(const kv::TrueTypeRequest& request, std::string name, std::string png, const std::string& output)
{
    kv::FontMetricsImage metrics;
    kv::ImageBuffer atlas;
    std::string error;
    if (!kv::rasterizeTrueType(request, metrics, atlas, error)) {
        std::fprintf(stderr, "kvfont: %s\n", error.c_str());
        return EXIT_WRITE_FAILED;
    }
    if (name.empty())
        name = fontNameOf(output);
    // Needs the name settled above: output "fonts/console.font4" with neither option gives
    // "fonts/console.png". A given path is used as it is, and the name then plays no part.
    if (png.empty())
        png = folderOf(output) + name + ".png";
    const auto pngFile = kv::FileStream::create(png);
    // The flush belongs to the test, so that a write failing only at that point is reported too.
    if (!pngFile || !kv::encodePng(atlas, *pngFile) || !pngFile->flush()) {
        std::fprintf(stderr, "kvfont: can't write [%s]\n", png.c_str());
        return EXIT_WRITE_FAILED;
    }
    // The atlas is already complete by now; if the header fails, the PNG stays on disk.
    const auto file = kv::FileStream::create(output);
    if (!file || kv::writeFontHeader(*file, kv::fontHeaderOf(metrics)) < 0 || !file->flush()) {
        std::fprintf(stderr, "kvfont: can't write [%s]\n", output.c_str());
        return EXIT_WRITE_FAILED;
    }
    return 0;
}

// Prints the problem and then the whole help to stderr, and returns the exit status so that main
// can leave with a single return statement.
int usage(const char* problem)
{
    std::fprintf(stderr, "kvfont: %s\n\n%s", problem, USAGE);
    return EXIT_USAGE;
}

} // namespace

// Reads all arguments before touching any file, then takes one of two paths: a TrueType font, or a
// header from the given values and raw tables. Options may come in any order, and a repeated one
// overrides the earlier one.
int main(int argc, char** argv)
{
    kv::FontHeaderImage image;
    std::string table32;
    std::string table16;
    std::string output;
    kv::TrueTypeRequest trueType;
    // The default when --ranges is absent.
    trueType.ranges = {{32, 126}};
    std::string fontName;
    std::string png;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Help leaves at once with success, so the arguments after it are not looked at, while a
        // mistake before it has already been reported.
        if (argument == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (argument == "--values") {
            // The last of the four is argv[i + 4]: with the option at 1, argc must be at least 6.
            if (i + 4 >= argc)
                return usage("--values needs four numbers");
            // The pointers let one loop fill the four fields in order. Each value is taken by
            // position, so a negative number is not mistaken for an option.
            for (int32_t* value : {&image.value1, &image.value2, &image.value3, &image.value4}) {
                if (!parseInt(argv[++i], *value))
                    return usage("--values needs four numbers");
            }
        } else if (argument == "--table32" || argument == "--table16") {
            if (i + 1 >= argc)
                return usage("a table option needs a file");
            (argument == "--table32" ? table32 : table16) = argv[++i];
        } else if (argument == "--ttf" || argument == "--name" || argument == "--png") {
            if (i + 1 >= argc)
                return usage("--ttf, --name and --png need a value");
            (argument == "--ttf" ? trueType.file : argument == "--name" ? fontName : png) = argv[++i];
        } else if (argument == "--size") {
            // Only the number's form is checked here; the limits 1 to 256 are applied by
            // rasterizeTrueType.
            if (i + 1 >= argc || !parseInt(argv[++i], trueType.pixelSize))
                return usage("--size needs a number");
        } else if (argument == "--ranges") {
            if (i + 1 >= argc || !parseRanges(argv[++i], trueType.ranges))
                return usage("--ranges needs first-last pairs separated by commas");
        } else if (argument.starts_with("--") || !output.empty()) {
            // Reached by an unknown option or by a second output file. A single leading dash does
            // not count as an option, so such a word is taken as the output.
            return usage("unexpected argument");
        } else {
            output = argument;
        }
    }
    if (output.empty())
        return usage("no output file");
    // --ttf decides the path. The header is then built from the font's metrics, and `image` with
    // its values and tables is not used.
    if (!trueType.file.empty())
        return writeTrueTypeFont(trueType, fontName, png, output);
    // The record size follows from the vector passed, 32 or 16 bytes. Both tables are read before
    // the output is created, so a bad input file stops the run without touching it.
    if ((!table32.empty() && !readRecords(table32, image.records32)) ||
        (!table16.empty() && !readRecords(table16, image.records16)))
        return EXIT_WRITE_FAILED;
    const auto file = kv::FileStream::create(output);
    // A negative result covers short writes as well as failed ones.
    if (!file || kv::writeFontHeader(*file, image) < 0 || !file->flush()) {
        std::fprintf(stderr, "kvfont: can't write [%s]\n", output.c_str());
        return EXIT_WRITE_FAILED;
    }
    return 0;
}
