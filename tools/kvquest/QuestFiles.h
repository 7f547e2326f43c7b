// What the kvquest command does with files: a text source compiled into a
// .quest file, and a .quest file read by the engine's reader and printed
// in the text form.
#pragma once

#include <string>
#include <vector>

namespace kv::tools {

// False with the reason in `error`; warnings are appended to `warnings`.
[[nodiscard]] bool buildQuestFile(const std::string& sourcePath, const std::string& outputPath, std::string& error,
                                  std::vector<std::string>& warnings);
// The text form of the file; "" with the reason in `error` when it does not read.
std::string printQuestFile(const std::string& path, std::string& error);

} // namespace kv::tools
