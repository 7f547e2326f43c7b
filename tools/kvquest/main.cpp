// kvquest: compiles quests from their text form into .quest files, and
// prints .quest files in that form.
#include "common/ToolCommandLine.h"
#include "core/log/Logger.h"
#include "kvquest/QuestFiles.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* USAGE =
    "Usage: kvquest build SOURCE OUTPUT.quest\n"
    "       kvquest print FILE\n"
    "\n"
    "build compiles quests from one item a line, nested by indentation of two\n"
    "spaces a level ('#' starts a comment outside quotes):\n"
    "  quest NAME                      level 0\n"
    "    event NAME                    level 1; its commands at level 2\n"
    "      command CALL\n"
    "    objects OBJECT...             level 1: a group of objects\n"
    "      action NAME[=MODE]          level 2\n"
    "        case NAME                 level 3; rules and commands at level 4\n"
    "          rule [CALL[; CALL]...]  one rule line: its tests ('rule' alone always applies)\n"
    "          command CALL\n"
    "A CALL is a name and up to three quoted arguments (escapes \\\\ \\\" \\n \\t).\n"
    "A call name that is no known quest test or command is a warning.\n"
    "print shows FILE in the same form.\n"
    "\n"
    "Options:\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 done, 1 the input is wrong or a file could not be read or\n"
    "written, 2 wrong usage.\n";

} // namespace

int main(int argc, char** argv)
{
    // The program name is dropped, so the subcommand is arguments[0] and "build a b.quest" gives
    // three entries.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (kv::tools::printedHelp(arguments, USAGE))
        return 0;
    // Made after the help check, so --help returns without a logger; it then lives until main
    // returns and covers both commands.
    kv::ScopedLogger log;
    std::string error;
    if (arguments.size() == 2 && arguments[0] == "print") {
        const std::string text = kv::tools::printQuestFile(arguments[1], error);
        // Failure is read from error alone, so a text that comes back empty is not taken for one.
        if (!error.empty()) {
            std::fprintf(stderr, "kvquest: %s\n", error.c_str());
            return 1;
        }
        // fputs and not printf, as a percent sign in a quest's arguments must come out unchanged.
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (arguments.size() == 3 && arguments[0] == "build") {
        std::vector<std::string> warnings;
        const bool built = kv::tools::buildQuestFile(arguments[1], arguments[2], error, warnings);
        // Printed before built is looked at, so warnings show for a failed build too. They leave
        // the exit status alone: a build with warnings only still returns 0.
        for (const std::string& warning : warnings)
            std::fprintf(stderr, "kvquest: %s: %s\n", arguments[1].c_str(), warning.c_str());
        if (!built) {
            std::fprintf(stderr, "kvquest: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // Reached with no arguments, an unknown subcommand or a wrong count, such as print with two
    // files.
    return kv::tools::refuseUsage("kvquest", "expected build <source> <output.quest> or print <file>", USAGE);
}
