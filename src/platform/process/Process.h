// Running another program and waiting for it.
#pragma once

#include <string>
#include <vector>

namespace kv::platform {

// Runs `program` with `arguments` (no shell, so nothing in them is
// interpreted), waits for it and returns its exit status; -1 when it could
// not be started or did not exit normally. Its output goes to `outputPath`
// (standard output and error together) when that is not empty.
int runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& outputPath = {});

} // namespace kv::platform
