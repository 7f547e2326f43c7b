// kvscene: writes the compiled scene data that the engine reads from the
// packages, from their text sources, with the engine's own parsers.
#include "common/ToolCommandLine.h"
#include "kvscene/PlainEffectSource.h"
#include "kvscene/PlainLightSource.h"
#include "kvscene/PlainPoseSource.h"
#include "kvscene/PlainRainSource.h"
#include "kvscene/PlainSpriteSource.h"
#include "kvscene/PoseRecordWriter.h"
#include "kvscene/SceneDataWriter.h"
#include "kvscene/SceneFileWriter.h"

#include "core/log/Logger.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returned for an unreadable source, a source with problems and a failed write alike; usage errors
// go through refuseUsage instead.
constexpr int EXIT_FAILED = 1;

// Printed for --help and handed to refuseUsage with its message. A kind of scene data appears here
// twice, once in the call lines at the top and once in the descriptions, so a new kind needs both.
// The adjacent literals join into one string, so a line without its closing \n would run into the
// next. The exit status paragraph is a promise to scripts and has to match what main returns.
constexpr const char* USAGE =
    "Usage: kvscene lightset <source.txt> <out.ls>\n"
    "       kvscene sky <source.txt> <out.sky>\n"
    "       kvscene scene <source.txt> <out.ms4>\n"
    "       kvscene poses <source.txt> <out.bin>\n"
    "       kvscene waypoints <source.txt> <out.wp>\n"
    "       kvscene posetext <plain.txt> <out.txt>\n"
    "       kvscene sprite <plain.txt> <out.sprite>\n"
    "       kvscene light <plain.txt> <out.bin>\n"
    "       kvscene effect <plain.txt> <out.effect>\n"
    "       kvscene rain <plain.txt> <out.rain>\n"
    "\n"
    "Writes the compiled scene data that the engine reads from the packages, from\n"
    "their text sources, with the engine's own parsers:\n"
    "  lightset a light set (.ls, one packed record), named after the output file:\n"
    "           sections exterior and interior with the keys ambient, diffuse,\n"
    "           specular, env, global, main (three numbers 0..255 each), section\n"
    "           shadow with power, density, length, soft (one number) and color\n"
    "           (three numbers 0..255)\n"
    "  sky      sky data (.sky, sixteen records): [morning], [day], [evening],\n"
    "           [nighttime], each with (clear), (clouds), (rain), (fog) parts of the\n"
    "           keys skycolor, horizontcolor, cloudscolor, starscolor (three numbers\n"
    "           0..255), cloudsspeed, skyfog (one number), fogtime (two), depth\n"
    "           (five: near base, near scale, far base, far scale, amount) and\n"
    "           bloom (three), the values of those three separated by \",\"\n"
    "  scene    scene data (.ms4): a line \"scene <name>\", then lines\n"
    "           \"model <instance> <modeldata> <x y z>\" and\n"
    "           \"sprite <instance> <spritedata> <x y z>\" placing each at a point,\n"
    "           a model's \"rule <id> <animation> <speed> [flags]\" and\n"
    "           \"texture-set <n>\" lines right after its model line,\n"
    "           \"pose <kind> <name> <x y z>\" storing a pose, and light records\n"
    "           in the lines of the light kind below (\"light <point|direct> <id>\"\n"
    "           and its lines up to the next line of another kind);\n"
    "           \"#\" starts a comment line\n"
    "  poses    binary pose records, one after the other in source order, from\n"
    "           the waypoint text form: records of lines \"type <kind>\",\n"
    "           \"id <name>\", \"pose <96 hex digits>\" and the kind's own lines,\n"
    "           numbers as the hex of their bytes; kinds Point, Trigger, Model,\n"
    "           Camera, Particle, Light, Volume; empty lines between records\n"
    "  waypoints a scene's waypoint set (.wp) from the same text form: the pose\n"
    "           count, then the records sorted by name; names must be unique\n"
    "  posetext the waypoint text form of a plain description: lines\n"
    "           \"pose <kind> <name> <x y z> [turn <degrees>]\", each followed by\n"
    "           the pose's fields \"size <x y z>\", \"model <name>\" (the model,\n"
    "           effect or light data), \"animation <name>\", \"face-animation\n"
    "           <name>\", \"texture <n>\" and \"point <x y z>\" (a trajectory or\n"
    "           outline point); \"#\" starts a comment line\n"
    "  sprite   a sprite model (.sprite) of a plain description: lines\n"
    "           \"element <id> [<texture>]\" (ids unique and in lower case), each\n"
    "           followed by its fields \"place <x> <y> <dx> <dy>\", \"depth <n>\",\n"
    "           \"animated\", \"has-alpha\" and \"flags <n>\"; \"#\" starts a comment line\n"
    "  light    light records, one after the other, from a plain description:\n"
    "           \"light <point|direct> <id>\", then its lines \"diffuse <r g b>\",\n"
    "           \"at <x y z>\", \"turn <degrees>\", \"tilt <degrees>\", \"radius <r>\",\n"
    "           \"distance <d>\", \"ranged\", \"hidden\", \"bone <name>\", \"offset\n"
    "           <x y z>\", \"lightsets <4 names>\", \"material <exterior|interior|\n"
    "           both>\", \"mode <none|hollywood>\", \"texture <name> [<name>]\"\n"
    "  effect   a particle effect (.effect) from a plain description: \"effect\n"
    "           <name>\", \"type <billboard|system|n>\", \"sound <name>\", then\n"
    "           \"layer <name>\" lines, each followed by its fields (shape, offset,\n"
    "           period, loop, colour, modes, max-points, replace, ...), its curves\n"
    "           (one number, or pairs <t> <value>: emission-a, life-a, size,\n"
    "           alpha, ...) and \"material <line>\" lines of kvmaterial's text\n"
    "           form; tools/kvscene/PlainEffectSource.h lists them all\n"
    "  rain     a rain map header (.rain) and, beside it, its map (.raindata) from\n"
    "           a height field: \"samples <n>\" (1..12 per unit), \"origin <x y z>\",\n"
    "           \"cells <width> <height>\" (10 x 10 units each), then in line order\n"
    "           \"ground <h>\", \"box <x0> <z0> <x1> <z1> <top>\" (a roof) and \"hole\n"
    "           <x0> <z0> <x1> <z1>\" (nothing met); the setup's keys intensity,\n"
    "           drop-scale (2 numbers), drop-length, drop-variants, texture-columns,\n"
    "           drop-params (2), drop-speed, drop-colour (3), ripple-params (2),\n"
    "           ripple-falloff, ripple-speed, ripple-colour (3), reserved (3),\n"
    "           bounds (6), drop-texture and ripple-texture (a name)\n"
    "\n"
    "Options:\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 written, 1 the source has problems (each is printed, nothing\n"
    "is written) or the file could not be written, 2 wrong usage.\n";

// Reads the whole file into text; false when it cannot be opened, with text left untouched. An
// empty file is no failure here: it gives an empty string, and the chosen compiler decides what
// that means. For a scene, that is the problem that no scene line names it.
bool readText(const std::string& path, std::string& text)
{
    // Binary mode hands over the bytes as they are, so carriage returns can reach the parsers;
    // forEachSourceLine treats them as blanks.
    std::ifstream input(path, std::ios::binary);
    if (!input)
        return false;
    std::ostringstream contents;
    contents << input.rdbuf();
    text = contents.str();
    return true;
}

} // namespace

// Checks the arguments, reads the source, compiles it in memory and writes the output last, so
// that a source with problems leaves an existing output file alone. The rain kind departs from
// this path, as it hands its writing to its own function. The order of the early checks decides
// which message a user gets when several things are wrong.
int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Help is looked for before the other checks, so asking for it is not refused for a missing
    // kind or file.
    if (kv::tools::printedHelp(arguments, USAGE))
        return 0;
    if (arguments.empty())
        return kv::tools::refuseUsage("kvscene", "no kind of scene data named", USAGE);
    const std::string& command = arguments[0];
    // This list guards the choice of compiler further down, whose last branch takes whatever is
    // left as a scene. A new kind therefore has to be added here, in the message and in that
    // choice; if it were missing from the choice, its source would be read as a scene description.
    if (command != "lightset" && command != "sky" && command != "scene" && command != "poses" &&
        command != "waypoints" && command != "posetext" && command != "sprite" &&
        command != "light" && command != "effect" && command != "rain")
        return kv::tools::refuseUsage("kvscene",
                                      "unknown kind of scene data [" + command + "]: lightset, sky, scene, poses, waypoints, posetext, sprite, light, effect or rain",
                                      USAGE);
    // The three are the kind, the source and the output. The message leaves the kind out of its
    // count: kvscene sky a.txt has two arguments here and is told it gave 1.
    if (arguments.size() != 3)
        return kv::tools::refuseUsage("kvscene", command + " takes <source.txt> <output> (2 arguments), not " +
                                      std::to_string(arguments.size() - 1), USAGE);
    const std::string& input = arguments[1];
    const std::string& output = arguments[2];
    // Lives to the end of main because the light set and sky compilers, and the file writer after
    // them, pick their messages out of the engine's log by record number.
    const kv::ScopedLogger log;
    std::string text;
    if (!readText(input, text)) {
        std::fprintf(stderr, "kvscene: can't read [%s]\n", input.c_str());
        return EXIT_FAILED;
    }
    // Rain makes two files, a header and a map beside it, which the single byte stream of a
    // SceneSourceResult cannot carry. Its function gets both paths, does its own writing and gives
    // the exit status.
    if (command == "rain")
        return kv::writePlainRainFiles(input, text, output);
    // The output path without its folder and last extension: out/night.ls gives night, and
    // out/night.v2.ls gives night.v2. For a light set this becomes the name stored in the record,
    // so renaming the output argument changes the bytes as well.
    const std::string name = std::filesystem::path(output).stem().string();
    // The compilers share one result type, so the reporting and writing below are the same for
    // each of them. Some take the input path as well, to name the source in their reports; the
    // others get the text alone, and the path is put in front of their problems when these are
    // printed.
    kv::SceneSourceResult result = command == "lightset" ? kv::compileLightSetSource(text, name)
                                   : command == "sky"    ? kv::compileSkySource(text, name)
                                   : command == "poses"  ? kv::compilePoseSource(text, input)
                                   : command == "waypoints" ? kv::compileWaypointSource(text, input)
                                   : command == "posetext" ? kv::compilePlainPoses(text)
                                   : command == "sprite" ? kv::compilePlainSprite(text)
                                   : command == "light" ? kv::compilePlainLights(text)
                                   : command == "effect" ? kv::compilePlainEffect(text)
                                                         : kv::compileSceneSource(text);
    // Printed before the result is tested, so the reasons are shown even when no bytes could be
    // made.
    for (const std::string& problem : result.problems)
        std::fprintf(stderr, "kvscene: %s: %s\n", input.c_str(), problem.c_str());
    if (!result.written) {
        std::fprintf(stderr, "kvscene: can't make the %s of [%s]\n", command.c_str(), input.c_str());
        return EXIT_FAILED;
    }
    // The bytes may exist at this point, made from what could be read, but they are held back so
    // that an incomplete scene does not replace a good file. For light sets and sky data the list
    // includes the parser's warnings, so a warning alone is enough to end here with status 1.
    if (!result.problems.empty())
        return EXIT_FAILED;
    std::string error;
    // Reached only with a source that brought no problems. The error text already names the output
    // path, so just the tool's name is put before it.
    if (!kv::writeSceneDataFile(result.bytes, output, error)) {
        std::fprintf(stderr, "kvscene: %s\n", error.c_str());
        return EXIT_FAILED;
    }
    return 0;
}
