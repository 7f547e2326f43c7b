// kvactions: compiles a screen-actions text source into the .as file the
// game loads, with the engine's own reader.
#include "common/ToolCommandLine.h"
#include "core/log/Logger.h"
#include "kvactions/ActionsFileWriter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The exit statuses listed here have to agree with what main returns.
constexpr const char* USAGE =
    "Usage: kvactions <source.txt> <out.as>\n"
    "\n"
    "Compiles screen actions from a text source of \"field value\" lines:\n"
    "  screen <name>           starts a screen (its name is its sprite's name)\n"
    "  grid <name>             starts an action of the screen, followed by\n"
    "  order <n>, help.x <n>, help.y <n>, color.r <r>, color.g <g>,\n"
    "  color.b <b>, flags <n>  each on the next line, then\n"
    "  d00 ... d191            192 rows of 256 characters: X set, . clear\n"
    "Problems are printed as \"[source] line N: message\"; the broken action is\n"
    "dropped and the file is still written.\n"
    "\n"
    "Options:\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 done, 1 the source has errors or a file could not be read\n"
    "or written, 2 wrong usage.\n";

} // namespace

int main(int argc, char** argv)
{
    // argv[0], the program's name, is left out, so arguments[0] is the source and arguments[1] the
    // output.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Help is tested before the argument count, so --help alone is not refused as wrong usage.
    if (kv::tools::printedHelp(arguments, USAGE))
        return 0;
    if (arguments.size() != 2)
        return kv::tools::refuseUsage("kvactions", "expected <source.txt> <out.as>", USAGE);
    // Has to exist before the compile, whose reader reports its problems through the log that is
    // printed below.
    kv::ScopedLogger log;
    std::string error;
    const bool written = kv::tools::compileActionSource(arguments[0], arguments[1], error);
    for (int32_t i = 0; i < log->recordCount(); ++i) {
        const kv::LogRecord record = log->record(i);
        if (record.hasText)
            std::fprintf(stderr, "kvactions: %s\n", record.text.c_str());
    }
    // Logged records are printed first, then the reason for the failure.
    if (!written) {
        std::fprintf(stderr, "kvactions: %s\n", error.c_str());
        return 1;
    }
    // The file has been written by now, yet logged errors still give 1, so a caller can tell that
    // the source was not fully accepted.
    return log->errorCount() > 0 ? 1 : 0;
}
