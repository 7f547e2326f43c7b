// kvpack: builds a game's numbered package files from a folder of loose files
// and its rules file (data.txt), with the engine's own package writer.
#include "RulesCheck.h"

#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/package/PackageBuilder.h"
#include "platform/fs/FileSystem.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int EXIT_BUILD_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Apart from data.txt, main sets none of the defaults named here (0, en, 6). They are the values
// PackageBuildOptions starts with, so this text has to follow that type.
constexpr const char* USAGE =
    "Usage: kvpack [options] <source-folder> <output-folder>\n"
    "\n"
    "Builds the package files named by the rules file from the loose files of\n"
    "<source-folder> and writes them, with a copy of the rules, to <output-folder>\n"
    "(created when missing).\n"
    "\n"
    "The rules file (data.txt) names each package in brackets, then its rules:\n"
    "  # a comment ('#' only: the game reads this file too)\n"
    "  [game#.pak]               the package file; '#' becomes the number (000)\n"
    "  scripts.lua >> scripts    packs <source-folder>/scripts/*.lua\n"
    "  var.ptxt4 >> variables    globals.ptxt4: the game's global variables\n"
    "  loc.ptxt4 >> locale       locale.ptxt4: its texts\n"
    "Each rule 'mask.src->.dst >> folder' packs the files <source-folder>/<folder>/*.src\n"
    "into the group of extension .dst (.src when no '->' is given) and that mask,\n"
    "each under its name without extension. The files of its subfolders, one\n"
    "level down only, are named <subfolder>\\<name>: voice/keeper/hello.ogg is the\n"
    "voice keeper\\hello. Deeper folders are not packed; names are at most 63\n"
    "characters and unique in their group.\n"
    "Scripts are found under any mask; the game looks its variable stores up by\n"
    "mask and name: globals.ptxt4 under 'var' and locale.ptxt4 under 'loc', and\n"
    "does not start without them. kvpack warns when a build lacks them and when a\n"
    "rule packs no file. Textures go under the mask 'tex' (tex.dds, tex.jpg,\n"
    "tex.png): a PNG there with no JPEG or DDS of its name is taken for the alpha\n"
    "of a JPEG and shows white, so kvpack warns of it and says what to do.\n"
    "\n"
    "Options:\n"
    "  --rules <file>       rules file (default: <source-folder>/data.txt)\n"
    "  --number <n>         package number 0..255, put in place of '#' (default 0);\n"
    "                       a higher number patches the files of lower ones\n"
    "  --language <code>    put in place of '$' (default en)\n"
    "  --level <0..9>       zlib compression level (default 6)\n"
    "  --version <text>     version string stored in each package\n"
    "  --no-rules-copy      do not copy the rules file to the output folder\n"
    "  --quiet              print errors only\n"
    "  --help               show this text\n"
    "\n"
    "Exit status: 0 built, 1 the build failed, 2 wrong usage.\n";

// Accepts the text only when all of it is one number that fits an int: "12x" stops early, "" has
// no digits, and a number too large gives an error. from_chars takes a minus sign but neither a
// plus sign nor leading spaces. `value` may already be changed when this returns false, as "12x"
// leaves 12 in it.
bool parseInt(std::string_view text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Nothing is put between `message` and `detail`, so a message that takes a detail ends with its
// own space. The status is returned rather than used to exit, so main can write `return
// usageError(...)`.
int usageError(const char* message, const std::string& detail)
{
    std::fprintf(stderr, "kvpack: %s%s\n\n%s", message, detail.c_str(), USAGE);
    return EXIT_USAGE;
}

// Prints the records from index `first` on. Records of any kind but LOG_INFO go to stderr with the
// tool's name, even when quiet; information goes to stdout and is dropped when quiet.
void printLog(kv::Logger& log, int32_t first, bool quiet)
{
    for (int32_t i = first; i < log.recordCount(); ++i) {
        const kv::LogRecord record = log.record(i);
        const bool problem = record.kind != kv::LOG_INFO;
        if (problem || !quiet)
            std::fprintf(problem ? stderr : stdout, "%s%s\n", problem ? "kvpack: " : "", record.text.c_str());
    }
}

// Creates the folder and every missing folder on the way to it.
bool createFolder(const std::string& folder)
{
    const kv::FilePath path(folder);
    // Goes from the outermost folder inwards, so the parent of each step has been found or made by
    // the step before. For "out/game/data" the steps are "out", "out/game" and "out/game/data".
    for (int i = 1; i <= path.count(); ++i) {
        const std::string step = path.join(i);
        if (kv::platform::directoryExists(step))
            continue;
        // Folders were ruled out just above, so a hit here is a plain file standing in the way. It
        // is tested apart from a failed creation so that the message can name the very step that
        // blocks.
        if (kv::platform::fileExists(step)) {
            std::fprintf(stderr, "kvpack: can't create the output folder [%s]: [%s] is a file\n", folder.c_str(),
                         step.c_str());
            return false;
        }
        if (!kv::platform::createDirectory(step)) {
            std::fprintf(stderr, "kvpack: can't create the output folder [%s]\n", folder.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

// Runs the build in an order that refuses early: arguments, source folder, rules, and only then
// the output folder, so a mistake in the rules leaves no new folder behind. After the build come
// the log, the warnings of a base build and the summary.
int main(int argc, char** argv)
{
    kv::PackageBuildOptions options;
    bool quiet = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The argument after an option, or null when there is none.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        // Help ends the run as soon as it is reached, without looking at the arguments after it; a
        // wrong option before it has already ended the run as wrong usage.
        if (argument == "--help" || argument == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (argument == "--quiet") {
            quiet = true;
        } else if (argument == "--no-rules-copy") {
            options.copyRules = false;
        } else if (argument == "--rules" || argument == "--language" || argument == "--version") {
            // value() moves `i` on to the text it returns, so that text is not read again as an
            // option or a folder. It must be called just once for an option.
            const char* text = value();
            if (!text)
                return usageError("missing value after ", std::string(argument));
            if (argument == "--rules")
                options.rulesFile = text;
            else if (argument == "--language")
                options.language = text;
            else
                options.version = text;
        } else if (argument == "--number" || argument == "--level") {
            const char* text = value();
            int number = 0;
            // The null test has to come first, because parseInt takes a string_view, which can't
            // be made from a null pointer.
            if (!text || !parseInt(text, number))
                return usageError("expected a number after ", std::string(argument));
            if (argument == "--number") {
                if (number < 0 || number > 255)
                    return usageError("the package number must lie in 0..255: ", text);
                options.number = number;
            } else {
                if (number < 0 || number > 9)
                    return usageError("the level must lie in 0..9: ", text);
                options.level = number;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is too short to land here and counts as a folder name. Values such as
            // "-1" after --number don't get here either, as value() has already taken them, so
            // they are refused by the range check instead.
            return usageError("unknown option ", std::string(argument));
        } else {
            positional.emplace_back(argument);
        }
    }
    // Options may stand before, between or after the folders, so the folders are counted only once
    // all arguments are read.
    if (positional.size() != 2)
        return usageError("expected a source folder and an output folder", "");
    options.sourceFolder = positional[0];
    options.outputFolder = positional[1];

    // readRules reads the parser's messages back through logger(), so the logger is made before
    // that call and lives until main returns.
    kv::ScopedLogger log;
    if (!kv::platform::directoryExists(options.sourceFolder)) {
        std::fprintf(stderr, "kvpack: the source folder [%s] does not exist\n", options.sourceFolder.c_str());
        return EXIT_BUILD_FAILED;
    }
    // options.rulesFile itself stays as given, so buildPackages gets an empty name when there is
    // no --rules. The default made here must therefore be the same file that buildPackages reads
    // in that case.
    const std::string rulesFile =
        options.rulesFile.empty() ? options.sourceFolder + "/data.txt" : options.rulesFile;
    // These parsed rules serve the check before the build and the warnings after it; buildPackages
    // is given only the options.
    std::vector<kv::RulesPackage> rules;
    std::vector<std::string> problems;
    if (!kv::kvpack::readRules(rulesFile, rules, problems)) {
        for (const std::string& problem : problems)
            std::fprintf(stderr, "kvpack: %s\n", problem.c_str());
        std::fprintf(stderr, "kvpack: the build failed\n");
        return EXIT_BUILD_FAILED;
    }
    if (!createFolder(options.outputFolder))
        return EXIT_BUILD_FAILED;

    // Marks the log after the rules were read, so that records from readRules are not printed with
    // those of the build.
    const int32_t firstBuildRecord = log->recordCount();
    kv::PackageBuildReport report;
    const bool built = kv::buildPackages(options, report);
    // The log is printed before the result is looked at, so on a failure its reasons appear above
    // the closing "the build failed".
    printLog(log.get(), firstBuildRecord, quiet);
    if (!built) {
        std::fprintf(stderr, "kvpack: the build failed\n");
        return EXIT_BUILD_FAILED;
    }
    // A patch holds only the files that changed, so only a base build is
    // expected to fill every rule.
    if (options.number == 0) {
        // Warnings leave the exit status alone: a build with warnings still ends with 0.
        for (const std::string& warning : kv::kvpack::buildWarnings(rulesFile, options.sourceFolder, rules, report))
            std::fprintf(stderr, "kvpack: warning: %s\n", warning.c_str());
    }
    if (!quiet) {
        for (const std::string& package : report.packages)
            std::printf("wrote %s\n", package.c_str());
        std::printf("%d files in %zu packages\n", report.files, report.packages.size());
    }
    return 0;
}
