// kvmaterial: writes a stored material (.kvmat) from its text form.
#include "common/TextFileTool.h"
#include "kvmaterial/MaterialSource.h"

#include <string>

namespace {

// The field and source names repeat the ones parseLine in MaterialSource.cpp accepts, and the form
// is described once more in MaterialSource.h. A new field has to be added in all three places.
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
                              "strength1, strength2, tt3Scalar; a field not named keeps its default. Sources:\n"
                              "diffuse, lightmap, environment, terrain: a texture name, then optionally\n"
                              "its kind (0 2D, 1 cube).\n"
                              "\n"
                              "Options:\n"
                              "  --help    show this text\n"
                              "\n"
                              "Exit status: 0 written, 1 the input is wrong or the file could not be\n"
                              "written, 2 wrong usage.\n";

} // namespace

int main(int argc, char** argv)
{
    // The callback reports through its return value: an empty string when the file was written,
    // otherwise the message.
    return kv::tools::runTextFileTool("kvmaterial", USAGE, argc, argv,
        [](const std::string& text, const std::string& inputPath, const std::string& outputPath) -> std::string {
            const auto source = kv::parseMaterialSource(text);
            if (!source.info)
                return inputPath + ": " + source.error;
            std::string error;
            // A failed write must not return an empty string, since that would count as success.
            // The fallback message covers a writer that returns false without giving a reason.
            return kv::writeMaterialFile(*source.info, outputPath, error) ? std::string()
                : error.empty() ? "can't write [" + outputPath + "]" : error;
        });
}
