// The sample game's data folder for a test of its own: a copy of the one the
// build made (the target sample_data, <build>/sample-data) when that is newer
// than everything it is made of, else made afresh by the project's own
// script (scripts/build-sample.sh) from the build's tools. Making it runs
// some hundred tool processes (several seconds under the sanitizers); a
// copy is a fraction of a second, and every sample test starts from one.
#pragma once

#include "platform/process/Process.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace kv::test {

// True when `made` and every one of `inputs` (files, or folders for every
// regular file below them) exist and no input is newer than `made`.
inline bool sampleDataNewerThan(const std::filesystem::path& made, const std::vector<std::filesystem::path>& inputs)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_time_type madeAt = fs::last_write_time(made, error);
    if (error)
        return false;
    const auto newer = [&](const fs::path& file) {
        std::error_code fileError;
        const fs::file_time_type at = fs::last_write_time(file, fileError);
        return fileError || at > madeAt;
    };
    for (const fs::path& input : inputs) {
        if (fs::is_directory(input, error)) {
            for (fs::recursive_directory_iterator it(input, error), end; !error && it != end; it.increment(error))
                if (it->is_regular_file(error) && newer(it->path()))
                    return false;
            if (error)
                return false;
        } else if (newer(input)) {
            return false;
        }
    }
    return true;
}

// Makes the sample's data folder `out` for the build folder `build` (the one
// holding src/game and tools/), from the sources in `source`; what the
// script or the copy printed goes to `logFile`. The exit code of the script
// or of the copy.
inline int buildSampleFolder(const std::string& source, const std::string& build, const std::string& out,
    const std::string& logFile)
{
    namespace fs = std::filesystem;
    const fs::path built = fs::path(build) / "sample-data";
    // The stamp is touched once the script has made the whole folder; the
    // build lists what the folder is made of (the sample's sources, the two
    // scripts, the game, the tools and the shader package), one path a line.
    std::vector<fs::path> inputs;
    std::ifstream list(fs::path(build) / "sample-data.inputs");
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            inputs.emplace_back(line);
    if (!inputs.empty() && fs::is_directory(built) && sampleDataNewerThan(fs::path(build) / "sample-data.stamp", inputs))
        return platform::runProgram("/bin/cp", {"-a", built.string(), out}, logFile);
    return platform::runProgram("/bin/bash", {source + "/scripts/build-sample.sh", build, out}, logFile);
}

} // namespace kv::test
