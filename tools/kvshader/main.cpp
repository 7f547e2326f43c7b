// kvshader: assembles a folder of vs_2_0 / ps_2_0 shader assembly sources and
// writes the shader package the renderer loads.
#include "core/log/Logger.h"
#include "render/shader/ShaderPackageBuilder.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int EXIT_BUILD_FAILED = 1;
constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE =
    "Usage: kvshader [options] <source-folder> <output-folder>\n"
    "\n"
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
    "  --number <n>     package number 0..9999 (default 50): shaders.0050\n"
    "  --output <file>  write this file instead (no <output-folder> then)\n"
    "  --stored         do not compress the package\n"
    "  --quiet          print errors only\n"
    "  --help           show this text\n"
    "\n"
    "Exit status: 0 written, 1 a source failed or the file could not be\n"
    "written, 2 wrong usage.\n";

bool parseInt(std::string_view text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

int usageError(const char* message, const std::string& detail)
{
    std::fprintf(stderr, "kvshader: %s%s\n\n%s", message, detail.c_str(), USAGE);
    return EXIT_USAGE;
}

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

int main(int argc, char** argv)
{
    kv::ShaderPackageOptions options;
    bool quiet = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const char* const next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (argument == "--help" || argument == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (argument == "--quiet") {
            quiet = true;
        } else if (argument == "--stored") {
            options.compress = false;
        } else if (argument == "--number") {
            int number = 0;
            if (next == nullptr || !parseInt(next, number)) {
                return usageError("expected a number after ", std::string(argument));
            }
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
            return usageError("unknown option ", std::string(argument));
        } else {
            positional.emplace_back(argument);
        }
    }
    const size_t wanted = options.outputFile.empty() ? 2 : 1;
    if (positional.size() != wanted) {
        return usageError(wanted == 2 ? "expected a source folder and an output folder"
                                      : "expected only a source folder with --output",
            "");
    }
    options.sourceFolder = positional[0];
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
        std::printf("wrote %s: %d programs\n", report.path.c_str(), report.programs);
    }
    return 0;
}
