// The shader package: a table of named byte blobs, sorted by name, held in
// memory once it is loaded. Each blob is one compiled vertex or pixel program
// with its constant table; the renderer finds programs by name with a binary
// search and never compiles anything at run time.
//
// Package file ("shaders.%04d"): one packed block whose body is, little-endian,
//
//   int32 count
//   count entries, in ascending name order, each:
//     uint16 name length L (at most 127), L name bytes (no terminator),
//     int32 data size N, N data bytes
//
// Names compare byte by byte as unsigned characters, a prefix first. The file
// is outside input: a bad count, length or size, and a table that is not in
// strictly ascending order (lookups would miss entries), make the whole body
// unreadable instead of being read partly.
//
// A loaded body stays in memory as the one buffer it was read into, and the
// entries' streams borrow their bytes from it: a package of many small
// programs costs its own size, not a rounded allocation and a copy per entry.
// Whoever keeps a program's bytes past the package's next load or clear
// holds the buffer through share().
#pragma once

#include "core/stream/MemoryStream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct ContainerEntry {
    std::string name;  // at most NAME_LIMIT characters
    MemoryStream data; // the entry's bytes: borrowed from the loaded body, owned when inserted
};

// An entry's bytes together with what keeps them alive.
struct ContainerBlob {
    std::shared_ptr<const void> owner;
    std::span<const uint8_t> bytes;
};

class Container {
public:
    static constexpr int32_t NAME_CAPACITY = 128; // 127 characters and a terminator
    static constexpr int32_t NAME_LIMIT = NAME_CAPACITY - 1;
    static constexpr uint32_t FLAG_MODIFIED = 2;

    // The name (at most 127 characters kept) appears in every message.
    Container(std::string_view name, int32_t pathSlot);
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    const std::string& name() const { return name_; }
    int32_t pathSlot() const { return pathSlot_; }
    uint32_t flags() const { return flags_; }
    bool modified() const { return (flags_ & FLAG_MODIFIED) != 0; }

    // The file the path slot resolves to; load() and save() use it.
    void setPath(const std::string& path) { path_ = path; }
    const std::string& path() const { return path_; }
    // Log each successful load (the resource-log debug flag).
    void setLoadLogging(bool enabled) { logLoads_ = enabled; }

    // Reads the package file at path(). False, with a logged message, when it
    // cannot be opened, read as a packed block or parsed.
    [[nodiscard]] bool load();
    // The stream of the entry named `name`, or null. A null or empty name is
    // never found; a miss is logged when `logMissing` holds.
    MemoryStream* find(const char* name, bool logMissing);
    // The bytes of `entry` (a stream find() or entry() gave), kept alive by
    // the result however the container changes afterwards.
    ContainerBlob share(MemoryStream& entry) const;

    // Body of the package file; bytes moved, or the first negative stream
    // result (or -1 for a body that fails a check). readBody empties the
    // table first and leaves it empty on failure.
    [[nodiscard]] int32_t readBody(DataStream& stream);
    [[nodiscard]] int32_t writeBody(DataStream& stream);
    // Room a memory stream needs for writeBody: every entry's size + 128.
    int32_t bodySize();
    // The engine never writes the package: always false, with messages, and
    // the file and the modified flag stay as they were.
    [[nodiscard]] bool save();
    // Frees every entry.
    void clear();

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    ContainerEntry& entry(int32_t index) { return entries_[static_cast<size_t>(index)]; }

    // For the package tool: adds an entry at its sorted place. False, with a
    // logged message, for an empty name, a name longer than 127 characters or
    // holding a zero byte, a name already present, or data over 2 GiB.
    [[nodiscard]] bool insert(std::string_view name, std::span<const uint8_t> bytes);

    // Strict order of entry names: byte by byte as unsigned characters.
    static int compareNames(std::string_view a, std::string_view b);

private:
    // The body read from storage_ at its position; entries borrow from it.
    [[nodiscard]] int32_t readStoredBody();
    // The count and the entries; read from `storage` (null: any stream) the
    // entries borrow their bytes.
    [[nodiscard]] int32_t readCounted(DataStream& stream, MemoryStream* storage);
    [[nodiscard]] int32_t readEntries(DataStream& stream, int32_t count, MemoryStream* storage);

    std::string name_;
    int32_t pathSlot_;
    uint32_t flags_ = 0;
    std::string path_;
    bool logLoads_ = false;
    std::vector<ContainerEntry> entries_;
    // The loaded body the entries borrow from; shared with the holders of
    // share()'s results.
    std::shared_ptr<MemoryStream> storage_;
};

// Writes `container` as a package file at `path` (folders created), zlib
// compressed unless `compress` is false. Tools only; false on failure.
[[nodiscard]] bool writeContainerFile(Container& container, const std::string& path, bool compress);

} // namespace kv
