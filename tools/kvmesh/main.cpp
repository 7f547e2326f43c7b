// kvmesh: writes a mesh chunk file (.kvms) from its text form.
#include "core/log/Logger.h"
#include "kvmesh/MeshSource.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE = "Usage: kvmesh <input.mesh> <output.kvms>\n"
                              "\n"
                              "Writes one mesh chunk (a vertex stream of one of the 49 formats) from a text\n"
                              "form of a format line and one line per vertex:\n"
                              "  # a comment\n"
                              "  format 2\n"
                              "  vertex position -0.5 0.5 0.5 color FFE04020 texcoord0 0 0\n"
                              "Components: position, normal, binormal (3 numbers), texcoord0, texcoord1,\n"
                              "lightmap (2), weights (4), color and indices (8 hexadecimal digits).\n"
                              "\n"
                              "Options:\n"
                              "  --help    show this text\n"
                              "\n"
                              "Exit status: 0 written, 1 the input is wrong or the file could not be\n"
                              "written, 2 wrong usage.\n";

int usage(const std::string& problem)
{
    std::fprintf(stderr, "kvmesh: %s\n\n%s", problem.c_str(), USAGE);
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
        std::fprintf(stderr, "kvmesh: can't read [%s]\n", arguments[0].c_str());
        return EXIT_FAILED;
    }
    std::ostringstream text;
    text << input.rdbuf();
    const kv::MeshSourceResult source = kv::parseMeshSource(text.str());
    if (!source.stream) {
        std::fprintf(stderr, "kvmesh: %s: %s\n", arguments[0].c_str(), source.error.c_str());
        return EXIT_FAILED;
    }
    std::string error;
    if (!kv::writeMeshChunkFile(*source.stream, arguments[1], error)) {
        std::fprintf(stderr, "kvmesh: %s\n", error.c_str());
        return EXIT_FAILED;
    }
    return 0;
}
