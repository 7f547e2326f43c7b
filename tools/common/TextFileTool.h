// The command line shared by the tools that turn one text file into one data
// file: `<tool> <input> <output>` or `--help`. Exit status 0 written, 1 the
// input is wrong or the file could not be written, 2 wrong usage.
#pragma once

#include "common/ToolCommandLine.h"
#include "core/log/Logger.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace kv::tools {

// Reads the input's text and hands it to `convert`, which writes the output
// and answers "" or what went wrong (printed after the tool's name).
using TextFileConversion = std::function<std::string(const std::string& text, const std::string& inputPath,
    const std::string& outputPath)>;

inline int runTextFileTool(const char* name, const char* usage, int argc, char** argv,
    const TextFileConversion& convert)
{
    constexpr int EXIT_FAILED = 1;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (printedHelp(arguments, usage))
        return 0;
    if (arguments.size() != 2)
        return refuseUsage(name, "give an input and an output file", usage);
    ScopedLogger log;
    std::ifstream input(arguments[0], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "%s: can't read [%s]\n", name, arguments[0].c_str());
        return EXIT_FAILED;
    }
    std::ostringstream text;
    text << input.rdbuf();
    const std::string error = convert(text.str(), arguments[0], arguments[1]);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return EXIT_FAILED;
    }
    return 0;
}

} // namespace kv::tools
