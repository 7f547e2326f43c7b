// The process's surroundings: environment variables, its own executable and
// the user's standard folders.
#pragma once

#include <optional>
#include <string>

namespace kv::platform {

// Empty optional when the variable is unset.
std::optional<std::string> environmentVariable(const std::string& name);
// Absolute path of the running executable.
std::string executablePath();
// $HOME, else the password database's home folder, else "".
std::string homeDirectory();
// $XDG_DATA_HOME when set and absolute, else ~/.local/share.
std::string userDataDirectory();

} // namespace kv::platform
