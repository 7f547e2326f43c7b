// kvmodel: writes model data (.mh4 and .mx4) from a text description, and
// prints a model file's XML export.
#include "common/TextFileTool.h"
#include "kvmodel/ModelFileWriter.h"
#include "kvmodel/ModelSource.h"
#include "scene/light/SceneModelLight.h"

#include <cstdio>
#include <string>

namespace {

// The dump branch in main returns these exit codes itself, so the last lines of the text and that
// branch have to change together. Neighbouring literals join into one string, which is why every
// line carries its own \n.
constexpr const char* USAGE =
    "Usage: kvmodel <input.model> <output.mh4>\n"
    "       kvmodel dump <file.mh4>\n"
    "\n"
    "Writes a model's header file and, beside it, its data file (.mx4) from a\n"
    "description of one item a line:\n"
    "  position <x y z>, texture-set <n>, lightset <time of day> <name>,\n"
    "  rule <id> <animation> <speed> [flags],\n"
    "  element <name> [casts] [receives] [model-receives] [bump], then its\n"
    "  vertex colours for the levels after them, colours <AARRGGBB> ...,\n"
    "  and its levels:\n"
    "  lod <0..2> box <x y z> | cylinder <radius> <height> <segments> |\n"
    "             plane <width> <depth> | disc <radius> <segments>,\n"
    "             each with [at <x y z>] |\n"
    "             limb <bones> <length> (skinned) |\n"
    "             figure <height> (skinned: a standing figure of twenty bones\n"
    "             named bip01, bip01 spine ..., eyel, eyer, its root bip01 the\n"
    "             root-motion bone),\n"
    "  material [kind <n>] [texture <name>] [weight <w>] [light-class <n>]\n"
    "           [environment <r g b>] [specular <r g b>] [gloss <g>]\n"
    "           [draw-kind <0-2>] (0 front faces alone, 1 both faces, the\n"
    "           default, 2 both faces in two passes, the back ones first)\n"
    "  (the element's parts), baked <frames> <speed>, extra <a b c>,\n"
    "  bone <name> <x y z> (a place on the element's rigid levels that skins\n"
    "  nothing),\n"
    "  light <id> <x y z> <radius> [bone], particle <name> <effect> <bone> <x y z> <size xyz>,\n"
    "  zone <name> <bone> <x y z> <size xyz> (written sorted by name).\n"
    "dump prints the engine's XML export of a model file.\n"
    "\n"
    "Options:\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 done, 1 the input is wrong or a file could not be read or\n"
    "written, 2 wrong usage.\n";

} // namespace

// Chooses between two modes. Exactly two arguments with "dump" first prints a file's export;
// everything else, "dump" without a file name included, goes to runTextFileTool. The kinds are set
// before the choice because both modes handle model files.
int main(int argc, char** argv)
{
    // Model files carry the scene's light records.
    kv::KvModel::setKinds(&kv::sceneModelKinds());
    if (argc == 3 && std::string(argv[1]) == "dump") {
        // Stays alive until the branch returns, so it spans the dump call and the printing.
        kv::ScopedLogger log;
        std::string error;
        const std::string text = kv::dumpModelFile(argv[2], error);
        // Failure is told by the error string, not by the text: an empty export without an error
        // still prints a newline and exits with 0.
        if (!error.empty()) {
            std::fprintf(stderr, "kvmodel: %s\n", error.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
        // fputs adds no line end of its own.
        std::fputs("\n", stdout);
        return 0;
    }
    return kv::tools::runTextFileTool("kvmodel", USAGE, argc, argv,
        [](const std::string& text, const std::string& inputPath, const std::string& outputPath) -> std::string {
            const auto source = kv::parseModelSource(text);
            if (!source.model)
                return inputPath + ": " + source.error;
            std::string error;
            // The error text counts only when the writer returns false.
            return kv::writeModelFiles(*source.model, outputPath, error) ? std::string() : error;
        });
}
