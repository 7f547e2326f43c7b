// The engine's read-only file system over the package files. A file is found
// by name, extension and optional mask and named afterwards by its
// PackageFileId; loading it yields a MemoryStream with its unpacked bytes,
// decompressed straight out of a mapping of the package file (or read
// through a file stream when mapping is not possible).
//
// The database reads packages only. Files that later parts take from loose
// folders (movies, loose textures) go through loadLoose, the one place that
// joins a name below a loose folder of the path table.
#pragma once

#include "core/package/FilePackageDBData.h"
#include "core/package/PackageFileId.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

namespace kv {

class FileStream;
class MemoryStream;
class PathTable;

// A read-only view of one file's unpacked bytes: the package mapping itself
// when the file is stored, else its unpacked copy. Made and given back by
// ResourceDB::openView and ResourceDB::closeView.
class ResourceView {
public:
    bool open() const { return id_ != NO_PACKAGE_FILE; }
    const uint8_t* bytes() const { return bytes_; }
    int32_t size() const { return size_; }
    // True when the bytes lie in the package's mapping.
    bool mapped() const { return mapped_; }

private:
    friend class ResourceDB;
    PackageFileId id_ = NO_PACKAGE_FILE;
    bool mapped_ = false;
    const uint8_t* bytes_ = nullptr;
    int32_t size_ = 0;
    MemoryStream copy_;
};

class ResourceDB {
public:
    explicit ResourceDB(PathTable& paths);

    // Reads the rules file (path slot 44) and builds the directory of every
    // package file. False, logged, when the rules or a package fail.
    [[nodiscard]] bool initialize();
    bool ready() const { return ready_; }
    // Logs each package file found (the resource-log debug flag).
    void setResourceLog(bool enabled) { resourceLog_ = enabled; }

    // find, then load; a missing file is logged with its name, extension
    // and mask.
    [[nodiscard]]
    bool loadByMask(std::string_view name, std::string_view extension, std::string_view mask, MemoryStream& stream);
    // Fills `stream` with the file's unpacked bytes; false (logged, stream
    // empty) on failure. An empty file loads as an empty stream.
    [[nodiscard]] bool load(PackageFileId id, MemoryStream& stream);

    // The entry's name, or "" for an identifier that names no file.
    std::string fileName(PackageFileId id) const;
    // "package\<name>" for messages; "" for an invalid identifier.
    std::string displayName(PackageFileId id) const;
    int32_t countByPrefix(std::string_view extension, std::string_view prefix, std::string_view mask) const;
    // Every file name of that extension under the mask ("" for all groups).
    std::vector<std::string> namesOf(std::string_view extension, std::string_view mask) const;
    // The file of that extension and name in the mask's group, or
    // NO_PACKAGE_FILE; nothing is logged.
    PackageFileId find(std::string_view extension, std::string_view name, std::string_view mask) const;

    // A view of the file's bytes for a reader that keeps them a while (a
    // sound's decoder): mapped when the file is stored, unpacked when packed.
    // False, logged, when the file cannot be read; `view` must be closed.
    [[nodiscard]] bool openView(PackageFileId id, ResourceView& view);
    // Gives the view back; false (logged) when the mapping could not be closed.
    [[nodiscard]] bool closeView(ResourceView& view);

    // A separate read handle on the entry's package file, standing at the
    // entry's stored bytes, for streaming readers. `stream` must be empty.
    [[nodiscard]] bool openStream(PackageFileId id, std::unique_ptr<FileStream>& stream, bool write);
    [[nodiscard]] bool closeStream(PackageFileId id, std::unique_ptr<FileStream>& stream);

    // Loose folders: the path of `name` below loose-folder slot `folderSlot`
    // (PATH_FIRST_LOOSE_FOLDER..PATH_LAST_LOOSE_FOLDER), or "" when the slot
    // is not a loose folder, the name would leave the folder (logged) or no
    // such file exists.
    std::string looseFilePath(int32_t folderSlot, std::string_view name) const;
    // The file's bytes as they are on disk; false, logged, when missing.
    [[nodiscard]] bool loadLoose(int32_t folderSlot, std::string_view name, MemoryStream& stream) const;

    FilePackageDBData& packages() { return *db_; }
    const PathTable& paths() const { return paths_; }
    const FilePackageDBData& packages() const { return *db_; }

private:
    PathTable& paths_;
    std::unique_ptr<FilePackageDBData> db_;
    bool ready_ = false;
    bool resourceLog_ = false;
};

} // namespace kv
