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
// A compressed package is inflated piece by piece as its table is read, and
// each distinct entry's bytes are kept once in a store the entries' streams
// borrow from: the shader package's thousands of programs are mostly
// repeats, and the whole unpacked body never has to be held at once. A
// stored (uncompressed) package stays the one buffer it was read into, its
// entries borrowing their bytes where they lie. Either way a package of many
// small programs costs no rounded allocation and copy per entry. Entries'
// bytes are read-only. Whoever keeps a program's bytes past the package's
// next load or clear holds them through share().
#pragma once

#include "core/stream/MemoryStream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class ContainerBlobStore;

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
    // The body read from `body` at its position; entries borrow from it.
    [[nodiscard]] int32_t readStoredBody(std::shared_ptr<MemoryStream> body);
    // A zlib-packed body inflated as it is read, its entries' bytes kept in
    // a ContainerBlobStore. False with the messages logged; a block that
    // does not inflate leaves the table as it was, like a failed read.
    [[nodiscard]] bool loadInflating(const uint8_t* payload, uint32_t payloadSize, uint32_t unpackedSize);
    // The count and the entries; read from `storage` the entries borrow
    // their bytes where they lie, into `store` they borrow a shared copy,
    // with neither they own a copy each.
    [[nodiscard]] int32_t readCounted(DataStream& stream, MemoryStream* storage, ContainerBlobStore* store = nullptr);
    [[nodiscard]] int32_t readEntries(DataStream& stream, int32_t count, MemoryStream* storage,
        ContainerBlobStore* store);

    std::string name_;
    int32_t pathSlot_;
    uint32_t flags_ = 0;
    std::string path_;
    bool logLoads_ = false;
    std::vector<ContainerEntry> entries_;
    // What the loaded entries borrow from (the stored body, or the store of
    // an inflated one); shared with the holders of share()'s results.
    std::shared_ptr<const void> storage_;
};

// Writes `container` as a package file at `path` (folders created), zlib
// compressed unless `compress` is false. Tools only; false on failure.
[[nodiscard]] bool writeContainerFile(Container& container, const std::string& path, bool compress);

} // namespace kv
