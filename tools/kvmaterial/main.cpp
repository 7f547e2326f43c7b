// kvmaterial: writes a stored material (.kvmat) from its text form.
#include "core/log/Logger.h"
#include "kvmaterial/MaterialSource.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE = "Usage: kvmaterial <input.material> <output.kvmat>\n"
                              "\n"
                              "Writes one stored material (its 116-byte block and four texture sources)\n"
                              "from a text form of one line per field:\n"
                              "  # a comment\n"
                              "  type 34\n"
                              "  specularColour 0.5 0.5 0.5\n"
                              "  diffuse rock#h8x15\n"
                              "  lightmap rock_light 0\n"
                              "Block fields: type, lightGroup, flags, environmentColour, specularColour\n"
                              "(three numbers), gloss, renderLayer, alphaTest, opacity, alphaBlend,\n"
                              "drawKind, alphaTestKind, blendKind, scaleA, scaleB, angle1, angle2,\n"
                              "strength1, strength2; a field not named keeps its default. Sources:\n"
                              "diffuse, lightmap, environment, terrain: a texture name, then optionally\n"
                              "its kind (0 2D, 1 cube).\n"
                              "\n"
                              "Options:\n"
                              "  --help    show this text\n"
                              "\n"
                              "Exit status: 0 written, 1 the input is wrong or the file could not be\n"
                              "written, 2 wrong usage.\n";

int usage(const std::string& problem)
{
    std::fprintf(stderr, "kvmaterial: %s\n\n%s", problem.c_str(), USAGE);
    return EXIT_USAGE;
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
    if (arguments.size() != 2)
        return usage("give an input and an output file");
    kv::ScopedLogger log;
    std::ifstream input(arguments[0], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "kvmaterial: can't read [%s]\n", arguments[0].c_str());
        return EXIT_FAILED;
    }
    std::ostringstream text;
    text << input.rdbuf();
    const kv::MaterialSourceResult source = kv::parseMaterialSource(text.str());
    if (!source.info) {
        std::fprintf(stderr, "kvmaterial: %s: %s\n", arguments[0].c_str(), source.error.c_str());
        return EXIT_FAILED;
    }
    std::string error;
    if (!kv::writeMaterialFile(*source.info, arguments[1], error)) {
        std::fprintf(stderr, "kvmaterial: %s\n", error.c_str());
        return EXIT_FAILED;
    }
    return 0;
}
