// kvshader: builds the shader package the renderer loads, from the engine's
// effect templates (every key the renderer asks for) or from a folder of
// shader assembly sources, one per key.
#include "core/log/Logger.h"
#include "kvshader/ShaderPackageBuilder.h"
#include "render/resource/shader/ShaderPackageKeys.h"
#include "kvshader/ShaderTemplateBuilder.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Tells a build that was tried and failed from a command line refused before the build began, so a
// calling script can tell the two apart.
constexpr int EXIT_BUILD_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Printed on stdout by --help and on stderr after each usage error, so a new option belongs both
// here and in the loop of main.
constexpr const char* USAGE =
    "Usage: kvshader [options] <source-folder> <output-folder>\n"
    "       kvshader --templates <folder> [options] <output-folder>\n"
    "       kvshader --templates <folder> --key <key> --output <file>\n"
    "       kvshader --list-keys\n"
    "\n"
    "With --templates, every key the renderer loads (--list-keys prints them\n"
    "in its load order) is assembled from its effect's template,\n"
    "<effect>_vs.asm or <effect>_ps.asm, with the key's macros as\n"
    "preprocessor definitions. A template that names a key the package does\n"
    "not have, or a key that no template builds, fails the build. A program\n"
    "over its profile's limits is assembled again without the features its\n"
    "template lists (//@features, least visible first) until it fits; the\n"
    "report, printed and written beside the package as <package>.report,\n"
    "names each such key and what it lost.\n"
    "\n"
    "Without --templates:\n"
    "Assembles every <key>.asm of <source-folder> (shader assembly, vs_2_0 or\n"
    "ps_2_0) and writes them as one shader package, shaders.NNNN, to\n"
    "<output-folder>. Each program is stored under its file name without the\n"
    "extension: the profile followed by the program name, as the renderer looks\n"
    "it up (vs_2_0VS_Basic.asm is found as \"vs_2_0VS_Basic\").\n"
    "\n"
    "Constants go into the program's constant table from comment lines such as\n"
    "  //! float4x4 mWorldViewProjection : c0\n"
    "  //! row_major float4x3 mBones[60] : c8\n"
    "  //! sampler2D sDiffuseMap : s0\n"
    "\n"
    "Options:\n"
    "  --templates <d>  build every key from the templates in folder <d>\n"
    "  --key <key>      with --templates: assemble this key alone into --output\n"
    "  --cache <d>      keep assembled templates in folder <d>; an unchanged\n"
    "                   template is not assembled again\n"
    "  --report <file>  write the report there instead\n"
    "  --jobs <n>       assembling threads (default: one per processor)\n"
    "  --list-keys      print every key of the package and stop\n"
    "  --number <n>     package number 0..9999 (default 50): shaders.0050\n"
    "  --output <file>  write this file instead (no <output-folder> then)\n"
    "  --stored         do not compress the package\n"
    "  --quiet          print errors only\n"
    "  --help           show this text\n"
    "\n"
    "Exit status: 0 written, 1 a source or key failed or a file could not be\n"
    "written, 2 wrong usage.\n";

// The whole text has to be a decimal integer: from_chars takes no leading blank or plus sign, and
// the end test refuses "50x". In that last case `value` has already become 50, so callers read it
// only after a true result.
bool parseInt(std::string_view text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// `detail` follows `message` with nothing between them, which is why messages that take one end in
// a blank. The usage status is returned so that a caller can print and leave in one statement.
int usageError(const char* message, const std::string& detail)
{
    std::fprintf(stderr, "kvshader: %s%s\n\n%s", message, detail.c_str(), USAGE);
    return EXIT_USAGE;
}

// Replays the collected records in their order. Whatever is not LOG_INFO counts as a problem: it
// goes to stderr with the tool's name in front, and `quiet` does not hold it back.
void printLog(kv::Logger& log, bool quiet)
{
    for (int32_t i = 0; i < log.recordCount(); ++i) {
        const kv::LogRecord record = log.record(i);
        const bool problem = record.kind != kv::LOG_INFO;
        if (problem || !quiet) {
            std::fprintf(problem ? stderr : stdout, "%s%s\n", problem ? "kvshader: " : "", record.text.c_str());
        }
    }
}

} // namespace

// The --templates mode. --output, --number and --stored are parsed into the package options in
// both modes, so they are carried over from `package` into `options` here before the build starts.
int buildTemplates(kv::ShaderTemplateOptions& options, const kv::ShaderPackageOptions& package,
    const std::vector<std::string>& positional, bool quiet)
{
    // --output takes the place of the output folder, so exactly one of the two must be given: one
    // positional argument without it, none with it.
    const size_t wanted = package.outputFile.empty() ? 1 : 0;
    if (positional.size() != wanted) {
        return usageError(wanted == 1 ? "expected an output folder with --templates"
                                      : "expected no output folder with --output",
            "");
    }
    // Without a file of its own, the single program would be written under the package's file
    // name.
    if (!options.onlyKey.empty() && package.outputFile.empty()) {
        return usageError("--key needs --output", "");
    }
    // positional[0] exists here because the count was checked above. Folder "out" with number 50
    // gives "out/shaders.0050".
    options.outputFile = !package.outputFile.empty()
        ? package.outputFile
        : positional[0] + "/" + kv::shaderPackageFileName(package.number);
    options.compress = package.compress;

    // Made before the build so that its messages are collected, and alive until they have been
    // printed.
    kv::ScopedLogger log;
    kv::ShaderTemplateReport report;
    const bool built = kv::buildShaderTemplates(options, &report);
    // Comes before the test of `built`, so that the reasons for a failure stand above the closing
    // line that says nothing was written.
    printLog(log.get(), quiet);
    if (!built) {
        std::fprintf(stderr, "kvshader: %s\n", options.onlyKey.empty() ? "no package written" : "no program written");
        return EXIT_BUILD_FAILED;
    }
    // A single key has no package to sum up, so the lines about lost features are printed as they
    // are, without the report's heading and the counts.
    if (!options.onlyKey.empty()) {
        for (const std::string& line : report.lines) {
            std::printf("%s\n", line.c_str());
        }
        if (!quiet) {
            std::printf("wrote %s: %s\n", options.outputFile.c_str(), options.onlyKey.c_str());
        }
        return 0;
    }
    std::fputs(kv::shaderTemplateReportText(report).c_str(), stdout);
    if (!quiet) {
        // Programs that were stored but not assembled came from the cache: 200 stored with 12
        // assembled prints 188 from the cache.
        std::printf("wrote %s: %d programs, %d assembled, %d from the cache\n", options.outputFile.c_str(),
            report.programs, report.assembled, report.programs - report.assembled);
    }
    return 0;
}

// Reads all arguments first and picks the mode afterwards, so options may come in any order,
// before or after the folders. When an option is repeated, the last value wins. --help and
// --list-keys act as soon as they are reached, so only a wrong argument in front of them is still
// refused.
int main(int argc, char** argv)
{
    kv::ShaderPackageOptions options;
    kv::ShaderTemplateOptions templates;
    bool useTemplates = false;
    bool quiet = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Null at the last argument. Each option that takes a value tests this before using it.
        const char* const next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (argument == "--help" || argument == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (argument == "--quiet") {
            quiet = true;
        } else if (argument == "--list-keys") {
            for (const kv::ShaderPackageKey& key : kv::listShaderPackageKeys()) {
                std::printf("%s\n", key.key.c_str());
            }
            return 0;
        } else if (argument == "--templates" || argument == "--key" || argument == "--cache"
            || argument == "--report") {
            if (next == nullptr) {
                return usageError("expected a value after ", std::string(argument));
            }
            // Chooses the field by the option's name, so the missing-value test and the assignment
            // are written once for all four. An option added to the condition above needs its own
            // arm here, or its value lands in reportFile.
            std::string& target = argument == "--templates" ? templates.templateFolder
                : argument == "--key"                       ? templates.onlyKey
                : argument == "--cache"                     ? templates.cacheFolder
                                                            : templates.reportFile;
            target = next;
            // Only --templates switches the mode. The other three are just stored, and the check
            // after the loop refuses them if the mode never came.
            useTemplates = useTemplates || argument == "--templates";
            // Steps over the value, which would otherwise be read as an argument of its own on the
            // next round.
            ++i;
        } else if (argument == "--jobs") {
            int jobs = 0;
            // 0 is refused although it means one thread per processor in the options: that is what
            // leaving --jobs out gives, and the check after the loop relies on 0 meaning "not
            // given".
            if (next == nullptr || !parseInt(next, jobs) || jobs < 1 || jobs > 256) {
                return usageError("expected a thread count 1..256 after ", std::string(argument));
            }
            templates.jobs = jobs;
            ++i;
        } else if (argument == "--stored") {
            // Set on the package options in either mode; buildTemplates copies it to the template
            // options.
            options.compress = false;
        } else if (argument == "--number") {
            int number = 0;
            if (next == nullptr || !parseInt(next, number)) {
                return usageError("expected a number after ", std::string(argument));
            }
            // Kept apart from the parse so that the message fits: "-5" and "10000" are numbers and
            // get the range message, while "abc" gets the one above.
            if (number < 0 || number > 9999) {
                return usageError("the package number must lie in 0..9999: ", next);
            }
            options.number = number;
            ++i;
        } else if (argument == "--output") {
            if (next == nullptr) {
                return usageError("expected a file after ", std::string(argument));
            }
            options.outputFile = next;
            ++i;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is not taken for an option and becomes a positional argument.
            return usageError("unknown option ", std::string(argument));
        } else {
            positional.emplace_back(argument);
        }
    }
    if (useTemplates) {
        return buildTemplates(templates, options, positional, quiet);
    }
    // Fields that differ from their defaults show that a template option was given without
    // --templates. Refusing them beats building from sources while silently ignoring them.
    if (!templates.onlyKey.empty() || !templates.cacheFolder.empty() || !templates.reportFile.empty()
        || templates.jobs != 0) {
        return usageError("--key, --cache, --report and --jobs go with --templates", "");
    }
    // Source and output folder, or the source folder alone when --output names the file.
    const size_t wanted = options.outputFile.empty() ? 2 : 1;
    if (positional.size() != wanted) {
        return usageError(wanted == 2 ? "expected a source folder and an output folder"
                                      : "expected only a source folder with --output",
            "");
    }
    options.sourceFolder = positional[0];
    // With --output there is no second positional argument to read, and outputFolder keeps its
    // default.
    if (wanted == 2) {
        options.outputFolder = positional[1];
    }

    kv::ScopedLogger log;
    kv::ShaderPackageReport report;
    const bool built = kv::buildShaderPackage(options, &report);
    printLog(log.get(), quiet);
    if (!built) {
        std::fprintf(stderr, "kvshader: no package written\n");
        return EXIT_BUILD_FAILED;
    }
    if (!quiet) {
        // The path is taken from the builder's report, since in this mode main never puts the file
        // name together itself.
        std::printf("wrote %s: %d programs\n", report.path.c_str(), report.programs);
    }
    return 0;
}
