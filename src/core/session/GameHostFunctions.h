// What the script class Game does outside the session: the developers'
// tools.ini values, copying a file out of the game's folder, making folders
// and asking for the user's standard folders.
//
// Script texts are outside input. A copy source must name a file inside the
// executable's folder and a folder to make must not climb with "..": both
// are refused with a logged error and SYSTEM_ERROR_ACCESS_DENIED instead of
// reaching the file system.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// The value of `key` in `section` of the INI file, or `defaultValue` when the
// file is missing (or a folder), cannot be read, or the key has no value.
// Each call reads the file into a settings tree of its own.
std::string readToolsVariable(const std::string& toolsIniPath, const std::string& section, const std::string& key,
                              const std::string& defaultValue);

// Sets `key` in `section` (both made when missing) and writes the whole file
// back; an empty value removes the key. The old file stays until the new one
// is complete. False, logged, when the file cannot be read or written, or a
// name or value holds text the file cannot keep (line breaks, quotes, tabs,
// ']' in a section, '=' in a key).
[[nodiscard]]
bool writeToolsVariable(const std::string& toolsIniPath, const std::string& section, const std::string& key,
                        const std::string& value);

// Copies `exeFolder` followed directly by `source` (which begins with '\' or
// '/') to `destination` with its %NAME% references expanded, replacing it.
// SYSTEM_ERROR_SUCCESS, or the SystemErrorCode of the failure.
[[nodiscard]]
int32_t copyGameFile(const std::string& exeFolder, const std::string& source, const std::string& destination);

// Makes the folder `path` (its %NAME% references expanded); its parent must
// exist. SYSTEM_ERROR_SUCCESS, SYSTEM_ERROR_ALREADY_EXISTS when it was there,
// or the SystemErrorCode of the failure.
[[nodiscard]] int32_t createGameDirectory(const std::string& path);

// %NAME% references expanded from the environment; the Windows folder names
// scripts use (APPDATA, USERPROFILE, TEMP, ...) answer the matching folders
// here when the environment lacks them. Backslashes become '/'.
std::string expandScriptPath(const std::string& path);

// The user's folder for a Windows shell-folder number (platform::ShellFolder);
// a found one is logged as "brix: %s". "" when there is none.
std::string gameFolderPath(int32_t folder);

} // namespace kv
