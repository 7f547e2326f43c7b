/*
 * Writes a package from front to back. addFile checks a file, writes its block at once and
 * remembers only where it lies; finish builds the directory from those notes and writes it behind
 * the data. Offsets are counted from the target's position at construction, so nothing else may
 * write to the target in between. A failed write or a call to finish closes the writer for good,
 * and versions count only if they are added before finish.
 */
#include "core/package/PackageWriter.h"

#include "core/log/Logger.h"
#include "core/package/PackageFileEntry.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/PackedBlock.h"

#include <climits>

namespace kv {
namespace {

// A short write is turned into -1, so callers need to test only for a negative result.
int32_t writeAll(DataStream& target, const void* bytes, int32_t size)
{
    if (size == 0)
        return 0;
    const int32_t written = target.write(bytes, size);
    return written == size ? written : (written < 0 ? written : -1);
}

} // namespace

int32_t writeHeaderedBlock(DataStream& target, const void* bytes, int32_t size, int32_t level)
{
    // Compression works on a copy, so the caller's bytes are still there to be written when it
    // fails.
    MemoryStream packed;
    if (size > 0 && writeAll(packed, bytes, size) != size)
        return -1;
    PackedBlockHeader header{PACKED_ZLIB, 0, static_cast<uint32_t>(size)};
    const uint8_t* payload = static_cast<const uint8_t*>(bytes);
    int32_t payloadSize = size;
    if (packed.compress(level)) {
        payload = packed.data();
        payloadSize = packed.size();
    } else {
        header.method = PACKED_STORED;
    }
    // Known only now: the header states the size of the payload as written, next to the unpacked
    // size set above.
    header.storedSize = static_cast<uint32_t>(payloadSize);
    const auto headerBytes = header.encode();
    const int32_t headerWritten = writeAll(target, headerBytes.data(), PackedBlockHeader::SIZE);
    if (headerWritten < 0)
        return headerWritten;
    const int32_t payloadWritten = writeAll(target, payload, payloadSize);
    if (payloadWritten < 0)
        return payloadWritten;
    // The header is counted: 100 bytes kept in stored form return 109, and addFile records that as
    // the entry's size.
    return headerWritten + payloadWritten;
}

PackageWriter::PackageWriter(DataStream& target, uint8_t package, uint8_t number, int32_t level)
    : target_(target), package_(package), number_(number), level_(level), start_(target.tell())
{
}

bool PackageWriter::fail(const char* what, const std::string& name)
{
    return logger().error("Can't add [%s] to the package: %s", name.c_str(), what);
}

// A file refused before its block is written leaves failed_ unset, so the caller can go on with
// other files.
bool PackageWriter::addFile(const PackageWriterFile& file, const void* bytes, int32_t size)
{
    const std::string fullName = file.name + file.extension;
    if (finished_ || failed_)
        return fail("the package is closed", fullName);
    if (file.name.empty() || file.name.size() > PackageFileEntry::MAX_NAME)
        return fail("its name is empty or longer than 63 characters", fullName);
    // A key is split at its first '@', so the extension must not contain one, while the mask may:
    // ".x" and "a@b" give ".x@a@b", which splits back correctly.
    const std::string key = package::groupKey(file.extension, file.mask);
    if (file.extension.empty() || key.size() > package::MAX_GROUP_STRING ||
        file.source.size() > package::MAX_GROUP_STRING || file.extension.find('@') != std::string::npos)
        return fail("its extension or mask is outside the format", fullName);
    if (size < 0 || (size > 0 && !bytes))
        return fail("it has no bytes", fullName);

    auto groupIt = groups_.find(key);
    if (groupIt == groups_.end()) {
        if (static_cast<int32_t>(groups_.size()) >= package::MAX_RECORDS)
            return fail("too many groups", fullName);
        Group group;
        // The first file of a group fixes its source; the source of later files is checked for
        // length but not kept.
        group.strings = {key, file.extension, file.mask, file.source};
        groupIt = groups_.emplace(key, std::move(group)).first;
    }
    Group& group = groupIt->second;
    if (group.files.count(file.name))
        return fail("the group already holds that name", fullName);
    if (static_cast<int32_t>(group.files.size()) >= package::MAX_ENTRIES_PER_RECORD)
        return fail("the group is full", fullName);

    StoredFile stored;
    // Taken before the block is written, so it points at the block's header.
    stored.offset = target_.tell() - start_;
    stored.time = file.time;
    // Offsets are 32-bit: leave room for the worst-case growth of the block
    // and for the directory.
    if (int64_t{target_.tell()} + size + size / 512 + (1 << 20) > INT32_MAX)
        return fail("the package would pass 2 GiB", fullName);
    // An empty file keeps size 0, and readers take that to mean there is no block.
    if (size > 0) {
        const int32_t written = writeHeaderedBlock(target_, bytes, size, level_);
        if (written < 0) {
            // Part of a block may already be in the target, so no further file and no directory
            // may follow it.
            failed_ = true;
            return fail("the write failed", fullName);
        }
        stored.size = written;
    }
    // Entered only after the write succeeded, so the directory does not name an incomplete block.
    group.files.emplace(file.name, stored);
    ++fileCount_;
    return true;
}

void PackageWriter::addVersion(const std::string& version)
{
    // A longer version is cut, not refused: of 1,100 bytes the first 1,023 stay.
    versions_.push_back(version.substr(0, package::MAX_VERSION_STRING));
}

bool PackageWriter::finish()
{
    if (finished_ || failed_)
        return logger().error("Can't finish the package: it is closed or a write failed");
    // Set before the work starts, so a finish that fails cannot be tried again.
    finished_ = true;

    // The directory is built in memory; only a failed allocation can refuse it.
    bool built = true;
    MemoryStream header(true);
    // The maps iterate in key order, so groups come out sorted by key and entries by name,
    // byte-wise. Once built turns false the remaining writes are skipped, and one check below
    // covers them all.
    for (const auto& [key, group] : groups_) {
        const auto count = static_cast<int32_t>(group.files.size());
        built = built && header.writeValue(count) >= 0;
        for (const auto& [name, stored] : group.files) {
            PackageFileEntry entry;
            entry.package = package_;
            entry.number = number_;
            entry.name = name;
            entry.offset = stored.offset;
            entry.size = stored.size;
            entry.time = stored.time;
            built = built && writePackageFileEntry(header, entry) >= 0;
        }
        built = built && writePackageStrings(header, group.strings) >= 0;
    }
    MemoryStream data;
    // The reader learns from this count how many groups to expect in the header block.
    const auto groupCount = static_cast<int32_t>(groups_.size());
    const auto versionCount = static_cast<int32_t>(versions_.size());
    built = built && data.writeValue(groupCount) >= 0 && data.writeValue(versionCount) >= 0;
    for (const std::string& version : versions_)
        built = built && package::writeString(data, version) >= 0;
    if (!built) {
        failed_ = true;
        return logger().error("Can't finish the package: no memory for its directory");
    }

    // Taken before the header block is written, since the trailer must point at its start. The
    // order below is fixed: the data block is found right behind the header block, and the trailer
    // by being the last 4 bytes.
    const int32_t directoryOffset = target_.tell() - start_;
    if (writeHeaderedBlock(target_, header.data(), header.size(), level_) < 0 ||
        writeHeaderedBlock(target_, data.data(), data.size(), level_) < 0 ||
        target_.write(&directoryOffset, package::TRAILER_BYTES) != package::TRAILER_BYTES) {
        failed_ = true;
        return logger().error("Can't write the package directory");
    }
    return true;
}

} // namespace kv
