/*
 * Loads a package of named byte blobs into a sorted table, finds entries by binary search and
 * writes the table out again. load() takes one of two routes, inflating while it parses or
 * unpacking the whole body first, and both go through readCounted() and readEntries(), which hold
 * counts and data sizes against the bytes left before relying on them. Entries filled by load()
 * borrow their bytes, so entries_ and storage_ must change together: storage_ owns the memory the
 * entries point into. find() relies on the strict name order that readEntries() enforces and
 * insert() keeps.
 */
#include "render/resource/shader/Container.h"

#include "core/log/Logger.h"
#include "core/stream/FileStream.h"
#include "core/stream/InflatingStream.h"
#include "core/stream/PackedBlock.h"
#include "render/resource/shader/ContainerBlobStore.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

namespace kv {

namespace {

// The smallest entry: a name length and a data size.
constexpr int32_t ENTRY_MINIMUM = 6;
// Room made for the table at once: the shader package's count with a margin.
// The count is outside input, so a larger one grows the table as it reads.
constexpr int32_t ENTRIES_RESERVED_AT_MOST = 32768;

} // namespace

Container::Container(std::string_view name, int32_t pathSlot)
    : name_(name.substr(0, std::min<size_t>(name.size(), NAME_LIMIT))), pathSlot_(pathSlot)
{
    // A zero byte inside the name ends it here, so the stored string and its %s form in messages
    // are the same.
    name_ = name_.substr(0, std::strlen(name_.c_str()));
}

Container::~Container() = default;

// The shared prefix decides first and length only breaks a tie: "ab" against "abc" gives -1, "b"
// against "abc" gives 1. Loading, lookup and insertion all use this one order; a change here would
// make find() miss entries in existing packages.
int Container::compareNames(std::string_view a, std::string_view b)
{
    const size_t shared = std::min(a.size(), b.size());
    // An empty view may carry a null pointer, which memcmp must not be given even for zero bytes.
    const int result = shared == 0 ? 0 : std::memcmp(a.data(), b.data(), shared);
    if (result != 0) {
        return result < 0 ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// On the inflating route a file that can't be read or inflated leaves the old table in place. On
// the other route the old table goes only once the body has been unpacked. A body that unpacks but
// doesn't parse leaves the container empty on both.
bool Container::load()
{
    const auto file = FileStream::openRead(path_);
    if (!file) {
        return logger().systemError("Container %s: Can't open source file [%s]", name_.c_str(), path_.c_str());
    }
    // A zlib block, the usual package, is inflated while its table is read;
    // anything else goes through the packed-block reader whole.
    const int32_t length = std::max(file->size() - file->tell(), 0);
    PackedBlockHeader::Bytes headerBytes{};
    PackedBlockHeader header;
    if (length > PackedBlockHeader::SIZE && file->read(headerBytes.data(), PackedBlockHeader::SIZE) ==
        PackedBlockHeader::SIZE) {
        header = PackedBlockHeader::decode(headerBytes);
    }
    // The header's stored size is checked against the file's remaining length before a buffer of
    // that size is allocated.
    if (header.inflatableWithin(length)) {
        std::vector<uint8_t> payload(header.storedSize);
        if (file->read(payload.data(), static_cast<int32_t>(payload.size())) !=
            static_cast<int32_t>(payload.size())) {
            return logger().systemError("Container %s: Can't read data from file [%s]", name_.c_str(),
                path_.c_str());
        }
        if (!loadInflating(payload.data(), header.storedSize, header.unpackedSize)) {
            return false;
        }
    } else {
        // The header bytes may already have been consumed, and readPacked() has to see the block
        // from its start.
        file->seek(0, STREAM_BEGIN);
        auto body = std::make_shared<MemoryStream>();
        const int32_t read = body->readPacked(*file, -1, false);
        if (read <= 0) {
            return logger().systemError("Container %s: Can't read data from file [%s]", name_.c_str(),
                path_.c_str());
        }
        body->setPosition(0);
        clear();
        if (readStoredBody(std::move(body)) < 0) {
            return logger().systemError("Container %s: Can't read data from memory file", name_.c_str());
        }
    }
    if (logLoads_) {
        logger().systemInfo("Loaded container %s from file [%s]", name_.c_str(), path_.c_str());
    }
    return true;
}

// Parses straight from the inflating stream into a new store, with the old table set aside in
// locals. There are three outcomes: the block fails to inflate and the old table returns, the
// table is bad and the container ends up empty, or the store becomes storage_.
bool Container::loadInflating(const uint8_t* payload, uint32_t payloadSize, uint32_t unpackedSize)
{
    InflatingStream stream(payload, payloadSize, unpackedSize);
    auto store = std::make_shared<ContainerBlobStore>();
    // The old table stays until the block is known to inflate: a package
    // that cannot be unpacked leaves it as it was.
    std::vector<ContainerEntry> previous = std::move(entries_);
    std::shared_ptr<const void> previousStorage = std::move(storage_);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly
    // before entries are added.
    entries_.clear();
    // The result is not acted on yet, because a broken block can also show up as a bad table.
    // finish() has to run first to tell the two apart.
    const int32_t result = readCounted(stream, nullptr, store.get());
    // The whole block is checked, its end and checksum included, as
    // inflating it at once would; a zlib failure outranks a table's.
    if (!stream.finish()) {
        entries_ = std::move(previous);
        storage_ = std::move(previousStorage);
        if (stream.failed()) {
            logger().systemError("Failed decompress memory stream (%i)", stream.code());
            logger().error("Can't decompress memory stream data");
        }
        return logger().systemError("Container %s: Can't read data from file [%s]", name_.c_str(), path_.c_str());
    }
    if (result < 0) {
        clear();
        return logger().systemError("Container %s: Can't read data from memory file", name_.c_str());
    }
    // Until this point only the local pointer keeps the borrowed bytes alive; without the
    // hand-over they would be freed on return.
    storage_ = std::move(store);
    return true;
}

// Halves the range [low, high) until the name matches or the range is empty. With five entries and
// the key at index 3, it probes 2, then 4, then 3. The pointer leads into entries_, so a later
// insert(), clear() or load() can invalidate it.
MemoryStream* Container::find(const char* name, bool logMissing)
{
    if (name != nullptr && name[0] != '\0') {
        const std::string_view key(name);
        size_t low = 0;
        size_t high = entries_.size();
        while (low < high) {
            const size_t middle = (low + high) / 2;
            const int order = compareNames(entries_[middle].name, key);
            if (order == 0) {
                return &entries_[middle].data;
            }
            if (order > 0) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
    }
    if (logMissing) {
        logger().systemError("Container %s: can't find resource [%s] in database", name_.c_str(),
            name != nullptr ? name : "");
    }
    return nullptr;
}

ContainerBlob Container::share(MemoryStream& entry) const
{
    const std::span<const uint8_t> bytes(entry.data(), static_cast<size_t>(std::max(entry.size(), 0)));
    // Borrowed bytes lie in storage_, so sharing its ownership is enough and nothing is copied.
    if (!entry.ownsBuffer() && storage_) {
        return {storage_, bytes};
    }
    // An inserted entry owns its bytes and goes with the container: the
    // holder gets a copy of its own.
    auto copy = std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end());
    // The span is taken before the pointer is moved from; the vector itself stays where it is on
    // the heap, so the span remains valid in the result.
    const std::span<const uint8_t> copied(copy->data(), copy->size());
    return {std::move(copy), copied};
}

// With neither storage nor store passed on, each entry gets its own copy, so `stream` may go away
// afterwards.
int32_t Container::readBody(DataStream& stream)
{
    clear();
    return readCounted(stream, nullptr);
}

// The body serves both as the stream being parsed and as the memory borrowed from, so its position
// is also the offset of the next entry's bytes.
int32_t Container::readStoredBody(std::shared_ptr<MemoryStream> body)
{
    entries_.clear();
    storage_ = body;
    const int32_t result = readCounted(*body, body.get());
    // readCounted() can fail on the count before it clears anything, so the storage set above is
    // released here.
    if (result < 0) {
        clear();
    }
    return result;
}

int32_t Container::readCounted(DataStream& stream, MemoryStream* storage, ContainerBlobStore* store)
{
    int32_t count = 0;
    const int32_t counted = stream.readValue(count);
    if (counted < 0) {
        return counted;
    }
    if (counted != static_cast<int32_t>(sizeof(count))) {
        logger().error("Container %s: the entry count is cut off", name_.c_str());
        return -1;
    }
    const int32_t left = std::max(stream.size() - stream.tell(), 0);
    // Dividing avoids the overflow that count * 6 could cause. With 20 bytes left after the count,
    // at most 3 entries are accepted.
    if (count < 0 || count > left / ENTRY_MINIMUM) {
        logger().error("Container %s: %i entries cannot fit in %i bytes", name_.c_str(), count, left);
        return -1;
    }
    const int32_t entries = readEntries(stream, count, storage, store);
    if (entries < 0) {
        // readEntries() may stop halfway with earlier entries already added; a partial table must
        // not remain.
        clear();
        return entries;
    }
    return counted + entries;
}

// Reads each record in file order: name length, name, data size, data. It returns the bytes
// consumed or a negative value at the first failure, leaving the clean-up of entries added so far
// to readCounted().
int32_t Container::readEntries(DataStream& stream, int32_t count, MemoryStream* storage, ContainerBlobStore* store)
{
    // Entries are added as they are read: the count is outside input, and
    // an entry takes many times the bytes its smallest record does. Read
    // from `storage`, an entry borrows its bytes where they lie.
    entries_.reserve(static_cast<size_t>(std::min(count, ENTRIES_RESERVED_AT_MOST)));
    // One entry's bytes on their way into the store.
    std::vector<uint8_t> scratch;
    // Summed in 64 bits and capped at INT32_MAX on return, so a large total can't wrap into a
    // negative value, which callers take as failure.
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        ContainerEntry current;
        uint16_t length = 0;
        int32_t result = stream.readValue(length);
        if (result < 0) {
            return result;
        }
        if (result != static_cast<int32_t>(sizeof(length)) || length > NAME_LIMIT) {
            logger().error("Container %s: entry %i has a bad name length", name_.c_str(), i);
            return -1;
        }
        total += result;
        current.name.assign(length, '\0');
        if (length > 0) {
            result = stream.read(current.name.data(), length);
            if (result < 0) {
                return result;
            }
            // A zero byte inside a name is refused because find() builds its key from a C string
            // and could never match such an entry.
            if (result != length || current.name.find('\0') != std::string::npos) {
                logger().error("Container %s: entry %i has a bad name", name_.c_str(), i);
                return -1;
            }
            total += result;
        }
        // Comparing with the previous entry alone is enough to prove the whole table sorted. Equal
        // names compare as 0 and are refused too, so duplicates can't get in.
        if (!entries_.empty() && compareNames(entries_.back().name, current.name) >= 0) {
            logger().error("Container %s: entry [%s] is out of order", name_.c_str(), current.name.c_str());
            return -1;
        }
        int32_t size = 0;
        result = stream.readValue(size);
        if (result < 0) {
            return result;
        }
        // Measured after the size field, so a last entry whose data exactly fills the rest passes.
        // The check comes before any buffer of that size is made.
        const int32_t left = std::max(stream.size() - stream.tell(), 0);
        if (result != static_cast<int32_t>(sizeof(size)) || size < 0 || size > left) {
            logger().error("Container %s: entry [%s] has a bad data size", name_.c_str(), current.name.c_str());
            return -1;
        }
        total += result;
        if (size > 0 && storage != nullptr) {
            // The size is within what is left, so the region lies inside.
            const int32_t at = storage->tell();
            current.data.borrow(storage->data() + at, size);
            // Borrowing doesn't move the stream, so the data is skipped by hand to reach the next
            // record.
            if (storage->setPosition(at + size) != at + size) {
                logger().error("Container %s: entry [%s] is cut off", name_.c_str(), current.name.c_str());
                return -1;
            }
            total += size;
        } else if (size > 0 && store != nullptr) {
            scratch.resize(static_cast<size_t>(size));
            result = stream.read(scratch.data(), size);
            if (result < 0) {
                return result;
            }
            if (result != size) {
                logger().error("Container %s: entry [%s] is cut off", name_.c_str(), current.name.c_str());
                return -1;
            }
            // The entry must borrow the store's copy and not `scratch`, which the next entry
            // overwrites.
            const std::span<uint8_t> kept = store->keep(scratch);
            if (kept.empty()) {
                return -1;
            }
            current.data.borrow(kept.data(), size);
            total += result;
        } else if (size > 0) {
            if (!current.data.reserve(size)) {
                return -1;
            }
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            result = stream.read(bytes.data(), size);
            if (result < 0) {
                return result;
            }
            if (result != size || current.data.write(bytes.data(), size) != size) {
                logger().error("Container %s: entry [%s] is cut off", name_.c_str(), current.name.c_str());
                return -1;
            }
            // Writing left the position at the end; a reader of the entry expects to start at its
            // first byte.
            current.data.setPosition(0);
            total += result;
        }
        entries_.push_back(std::move(current));
    }
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// Writes the same layout readEntries() parses, in table order, so the sorted order carries over to
// the output. The first negative stream result ends it, and what was written before stays in the
// stream.
int32_t Container::writeBody(DataStream& stream)
{
    int64_t total = 0;
    const auto add = [&total](int32_t result) {
        if (result >= 0) {
            total += result;
        }
        return result;
    };
    const int32_t count = static_cast<int32_t>(entries_.size());
    if (int32_t result = add(stream.writeValue(count)); result < 0) {
        return result;
    }
    for (ContainerEntry& current : entries_) {
        // The cast loses nothing: loading and insert() both limit names to 127 characters.
        const auto length = static_cast<uint16_t>(current.name.size());
        if (int32_t result = add(stream.writeValue(length)); result < 0) {
            return result;
        }
        if (length > 0) {
            if (int32_t result = add(stream.write(current.name.data(), length)); result < 0) {
                return result;
            }
        }
        const int32_t size = current.data.size();
        if (int32_t result = add(stream.writeValue(size)); result < 0) {
            return result;
        }
        if (size > 0) {
            if (int32_t result = add(stream.write(current.data.data(), size)); result < 0) {
                return result;
            }
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// Counts a flat 128 bytes per entry beside its data instead of the exact record length: entries of
// 10 and 0 bytes give 266. An empty table gives 0.
int32_t Container::bodySize()
{
    int64_t total = 0;
    for (ContainerEntry& current : entries_) {
        total += current.data.size() + NAME_CAPACITY;
    }
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

bool Container::save()
{
    MemoryStream body;
    if (!body.reserve(bodySize()) || writeBody(body) < 0) {
        return logger().systemError("Container %s: Can't write data to memory file", name_.c_str());
    }
    logger().error("Stream save not possible in release exe");
    return logger().systemError("Container %s: Can't write data to file [%s]", name_.c_str(), path_.c_str());
}

// Entries go first because they may point into storage_. Bytes handed out by share() survive,
// since their holders have their own reference.
void Container::clear()
{
    entries_.clear();
    storage_.reset();
}

// Finds the first entry not less than `name`, which is either a duplicate or the place to insert
// before. All checks and the copying come first, so a refused entry leaves the table unchanged.
// Empty data is allowed, an empty name is not.
bool Container::insert(std::string_view name, std::span<const uint8_t> bytes)
{
    // A string_view need not end in a zero byte, which the %s in the messages needs.
    const std::string key(name);
    if (name.empty() || name.size() > NAME_LIMIT || name.find('\0') != std::string_view::npos) {
        return logger().error("Container %s: [%s] is not a valid entry name", name_.c_str(), key.c_str());
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        return logger().error("Container %s: entry [%s] is too large", name_.c_str(), key.c_str());
    }
    const auto place = std::lower_bound(entries_.begin(), entries_.end(), name,
        [](const ContainerEntry& entry, std::string_view wanted) { return compareNames(entry.name, wanted) < 0; });
    if (place != entries_.end() && place->name == name) {
        return logger().error("Container %s: entry [%s] is already present", name_.c_str(), key.c_str());
    }
    ContainerEntry added;
    added.name = key;
    const auto size = static_cast<int32_t>(bytes.size());
    if (size > 0 && (!added.data.reserve(size) || added.data.write(bytes.data(), size) != size)) {
        return false;
    }
    added.data.setPosition(0);
    entries_.insert(place, std::move(added));
    return true;
}

bool writeContainerFile(Container& container, const std::string& path, bool compress)
{
    MemoryStream body;
    // An empty container reports a size of 0 but still writes its 4-byte count, hence the minimum.
    if (!body.reserve(std::max(container.bodySize(), 4)) || container.writeBody(body) < 0) {
        return logger().error("Container %s: Can't write data to memory file", container.name().c_str());
    }
    constexpr int32_t LEVEL = 9;
    if (!writePackedFile(path, body, LEVEL, compress)) {
        return logger().error("Container %s: Can't write data to file [%s]", container.name().c_str(), path.c_str());
    }
    return true;
}

} // namespace kv
