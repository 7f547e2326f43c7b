// kvphys: builds a physics model description (.fh4 and .fx4) from a text
// list of actors and joints, and prints a description's XML export.
#include "common/ToolCommandLine.h"
#include "core/log/Logger.h"
#include "core/util/TextLines.h"
#include "kvphys/PhysFileWriter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Printed for a help request and handed to refuseUsage when the arguments fit neither command, so
// this text has to stay in step with the two argument checks in main.
constexpr const char* USAGE =
    "Usage: kvphys build <source.txt> <name>\n"
    "       kvphys dump <name>\n"
    "\n"
    "build writes <name>.fh4 (actors and joints) and <name>.fx4 (the actors'\n"
    "geometry) from a description of one item a line (# starts a comment):\n"
    "  actor <name> <box|capsule|sphere|convex|mesh|cloth>   starts an actor;\n"
    "    its lines: bone <name>, mass <m>, group <0..6>, at <x y z>,\n"
    "    material <name>, flag <static|trigger|controller|swept|modelLink|\n"
    "    multimaterial|lock-pathfind|overwrite-pathfind|cloth>,\n"
    "    size <x y z> (box), height <h> and radius <r> (capsule),\n"
    "    radius <r> (sphere), vertex <x y z>, face <a b c>\n"
    "  joint <name> <kind> <actor> <actor>   starts a joint between two actors\n"
    "    named above (kinds: prismatic, cylindrical, fixed, point-on-plane,\n"
    "    point-on-line; spherical, revolute, distance and pulley joints are\n"
    "    written but do not load); its lines: anchor, normal, axis <x y z>,\n"
    "    flag <limit-enabled|...|max-distance-enable>, break <force> <torque>\n"
    "dump prints the engine's XML export of <name>.fh4 and <name>.fx4.\n"
    "\n"
    "Options:\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 done, 1 the input is wrong or a file could not be read or\n"
    "written, 2 wrong usage.\n";

} // namespace

// Tries the forms one after the other: help, then dump with exactly two arguments, then build with
// exactly three. Whatever is left ends in refuseUsage, whose result becomes the exit status. For
// example, build without an output name gives two arguments, the first of which is not dump, so it
// matches neither form.
int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (kv::tools::printedHelp(arguments, USAGE))
        return 0;
    // Lives until main returns, so both commands run while it exists; a help request has already
    // returned by then.
    kv::ScopedLogger log;
    std::string error;
    if (arguments.size() == 2 && arguments[0] == "dump") {
        const std::string text = kv::tools::dumpPhysFiles(arguments[1], error);
        // Failure is told by a filled error string, not by an empty text, so error must still be
        // empty when dumpPhysFiles is called.
        if (!error.empty()) {
            std::fprintf(stderr, "kvphys: %s\n", error.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
        std::fputs("\n", stdout);
        return 0;
    }
    if (arguments.size() == 3 && arguments[0] == "build") {
        kv::TextFileLines source;
        if (!source.load(arguments[1], true)) {
            std::fprintf(stderr, "kvphys: can't read [%s]\n", arguments[1].c_str());
            return 1;
        }
        kv::tools::PhysModelFields model;
        // The || stops at the first failure, so nothing is written from a source that did not
        // parse. Both steps get the same error string, which is printed after the source path
        // whichever step failed.
        if (!kv::tools::parsePhysSource(source.text(), model, error) ||
            !kv::tools::writePhysFiles(model, arguments[2], error)) {
            std::fprintf(stderr, "kvphys: %s: %s\n", arguments[1].c_str(), error.c_str());
            return 1;
        }
        return 0;
    }
    return kv::tools::refuseUsage("kvphys", "expected build <source> <name> or dump <name>", USAGE);
}
