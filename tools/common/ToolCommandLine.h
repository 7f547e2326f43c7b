// What every data tool does with its command line before its own work:
// --help anywhere prints the usage and succeeds, and an argument the tool
// cannot use is named, with the reason, above the usage.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kv::tools {

inline constexpr int EXIT_WRONG_USAGE = 2;

// True, with the usage printed on stdout, when --help is among the arguments.
inline bool printedHelp(const std::vector<std::string>& arguments, const char* usage)
{
    for (const std::string& argument : arguments) {
        if (argument == "--help") {
            std::fputs(usage, stdout);
            return true;
        }
    }
    return false;
}

// "<tool>: <problem>", then the usage, on stderr; the exit status of wrong usage.
inline int refuseUsage(const char* tool, const std::string& problem, const char* usage)
{
    std::fprintf(stderr, "%s: %s\n\n%s", tool, problem.c_str(), usage);
    return EXIT_WRONG_USAGE;
}

} // namespace kv::tools
