// Questions and changes about names in the file system: existence, folders,
// removal, renaming and modification times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::platform {

bool fileExists(const std::string& path);      // a regular file (or anything not a folder)
bool directoryExists(const std::string& path);
// Creates one folder; true when it exists afterwards.
[[nodiscard]] bool createDirectory(const std::string& path);
[[nodiscard]] bool removeFile(const std::string& path);
// Replaces `to` atomically when both lie on one file system.
[[nodiscard]] bool renameFile(const std::string& from, const std::string& to);
// Last modification in nanoseconds since 1970, or -1 when the file is missing.
int64_t lastWriteTimeNs(const std::string& path);
// Sets the last modification (nanoseconds since 1970); false on failure.
[[nodiscard]] bool setLastWriteTimeNs(const std::string& path, int64_t unixNs);
// Names (not paths) of the entries of a folder, without "." and "..".
std::vector<std::string> listDirectory(const std::string& path);

struct DirectoryEntry {
    std::string name;        // the name, not the path
    bool isDirectory = false;
    int64_t lastWriteNs = 0; // last modification, nanoseconds since 1970
};
// The entries of a folder with their kind and time, without "." and "..",
// sorted by name in byte order; entries that vanish while listed are left
// out. Empty when the folder cannot be read.
std::vector<DirectoryEntry> listDirectoryEntries(const std::string& path);

// Pushes a folder's own entries (a rename or a new file in it) to the storage
// device; false on failure.
[[nodiscard]] bool syncDirectory(const std::string& path);

} // namespace kv::platform
