// kvgrid: writes a path grid (.grid) from a text floor plan, or draws one.
#include "character/KvModelGrid.h"
#include "core/log/Logger.h"
#include "core/stream/FileStream.h"
#include "kvgrid/GridPlan.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE =
    "Usage: kvgrid build <plan.txt> <output.grid>\n"
    "       kvgrid print <file.grid>\n"
    "\n"
    "Writes the path grid of a scene, where characters may walk, from a text\n"
    "floor plan: square cells of one size, one character map per level ('.'\n"
    "walkable, 'x' blocked, '-' or ' ' no cell), levels stacking their cells\n"
    "(a bridge over a path, two floors), cells linked to their neighbours\n"
    "within a step of height. The plan's statements:\n"
    "  cell SIZE, origin COLUMN ROW, heights BASE RANGE, step HEIGHT,\n"
    "  level HEIGHT followed by its map lines (first line first row),\n"
    "  damage rows N | cells ROW N | cellsize SIZE | link ROW INDEX PREV NEXT SIDES\n"
    "  (the damage statements write broken files for tests).\n"
    "A scene finds its grid under the name grid_<scene>.\n"
    "'print' draws a grid: its values, then a map per layer of stacked cells.\n"
    "\n"
    "Exit status: 0 done, 1 the plan is wrong or a file could not be read or\n"
    "written, 2 wrong usage.\n";

// Only a failure to open returns false; an empty file gives empty text. Binary mode hands line
// endings on unchanged.
bool readText(const std::string& path, std::string& text)
{
    std::ifstream input(path, std::ios::binary);
    if (!input)
        return false;
    std::ostringstream read;
    read << input.rdbuf();
    text = read.str();
    return true;
}

// The whole grid is built in memory before the output is opened, so a wrong plan leaves the output
// path untouched.
int build(const std::string& planPath, const std::string& outputPath)
{
    std::string text;
    if (!readText(planPath, text)) {
        std::fprintf(stderr, "kvgrid: can't read [%s]\n", planPath.c_str());
        return EXIT_FAILED;
    }
    std::vector<uint8_t> bytes;
    // The result is the error message; an empty one means that bytes holds the finished file.
    const std::string error = kv::tools::gridFileFromPlan(text, bytes);
    if (!error.empty()) {
        std::fprintf(stderr, "kvgrid: %s: %s\n", planPath.c_str(), error.c_str());
        return EXIT_FAILED;
    }
    const auto file = kv::FileStream::create(outputPath);
    // A short write counts as a failure, and the flush is checked too, so data that could not be
    // passed on doesn't end in exit status 0.
    if (!file || file->write(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()) ||
        !file->flush()) {
        std::fprintf(stderr, "kvgrid: can't write [%s]\n", outputPath.c_str());
        return EXIT_FAILED;
    }
    return 0;
}

// The drawing goes to stdout and errors to stderr, so redirected output holds nothing but the
// grid.
int print(const std::string& path)
{
    const auto file = kv::FileStream::openRead(path);
    if (!file) {
        std::fprintf(stderr, "kvgrid: can't read [%s]\n", path.c_str());
        return EXIT_FAILED;
    }
    kv::KvModelGrid model;
    // A negative result means failure; the grid is drawn only after the read has succeeded.
    if (model.readModel(*file) < 0) {
        std::fprintf(stderr, "kvgrid: [%s] is not a readable path grid\n", path.c_str());
        return EXIT_FAILED;
    }
    std::fputs(kv::tools::printGrid(model.grid).c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Drops the program name, so arguments[0] is the command and the sizes tested below include
    // it: build with its two paths makes three.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Requested help goes to stdout with status 0; the same text after a wrong call goes to stderr
    // with status 2.
    if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // Lives until main returns, so it covers the whole of build or print.
    kv::ScopedLogger log;
    // The count must match exactly. "build plan.txt" has two arguments, fits neither command and
    // ends in the usage text.
    if (arguments.size() == 3 && arguments[0] == "build")
        return build(arguments[1], arguments[2]);
    if (arguments.size() == 2 && arguments[0] == "print")
        return print(arguments[1]);
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
}
