// kvmesh: writes a mesh chunk file (.kvms) from its text form.
#include "common/TextFileTool.h"
#include "kvmesh/MeshSource.h"

#include <string>

namespace {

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

} // namespace

// Argument handling is left to the shared runner; this tool supplies its name, its usage text and
// the step that turns one input text into one output file. That step answers with an empty string
// for success and with the message otherwise.
int main(int argc, char** argv)
{
    return kv::tools::runTextFileTool("kvmesh", USAGE, argc, argv,
        [](const std::string& text, const std::string& inputPath, const std::string& outputPath) -> std::string {
            const auto source = kv::parseMeshSource(text);
            if (!source.stream)
                return inputPath + ": " + source.error;
            std::string error;
            // A failed write that gave no reason still needs a message here, since returning the
            // empty error would read as success.
            return kv::writeMeshChunkFile(*source.stream, outputPath, error) ? std::string()
                : error.empty() ? "can't write [" + outputPath + "]" : error;
        });
}
