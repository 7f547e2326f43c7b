// Replaces a file only once its new contents are complete, so a failed write
// never destroys the old file. Writes go to "<path>.tmp"; commit() pushes
// them to the storage device, renames the .tmp over <path> (one atomic step
// on one file system) and syncs the folder. A replacement dropped without a
// commit, or whose commit fails, removes its .tmp and leaves <path> as it was.
#pragma once

#include "core/stream/DataStream.h"

#include <functional>
#include <memory>
#include <string>

namespace kv {

class FileStream;

class FileReplacement {
public:
    static constexpr const char* TEMPORARY_SUFFIX = ".tmp";

    // Creates (or truncates) "<path>.tmp"; null, with nothing logged, when
    // that fails, so callers report in their own words. Folders are not
    // created.
    static std::unique_ptr<FileReplacement> create(const std::string& path);

    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Where the new contents go until the commit.
    DataStream& stream();
    // Syncs, closes and renames over the target. False with a logged error
    // (and the .tmp removed) when any step failed; true at most once.
    [[nodiscard]] bool commit();

    const std::string& path() const { return path_; }
    const std::string& temporaryPath() const { return temporaryPath_; }

private:
    FileReplacement(std::string path, std::string temporaryPath, std::unique_ptr<FileStream> file);
    void discard();

    std::string path_;
    std::string temporaryPath_;
    std::unique_ptr<FileStream> file_;
};

// Creates the replacement, lets `write` fill it and commits when `write`
// returns true. False when the file could not be created (logged "Can't
// create file [%s]"), `write` failed, or the commit failed.
[[nodiscard]] bool replaceFile(const std::string& path, const std::function<bool(DataStream&)>& write);

} // namespace kv
