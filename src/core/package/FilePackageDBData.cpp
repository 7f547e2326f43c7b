/*
 * Keeps the directory of packaged files in memory and opens single files out of their packages, as
 * a stream or as a mapped view. `addGroup` merges groups into records sorted by key, `finishBuild`
 * then indexes the records by extension, and the searches need that index. They answer ids that
 * encode positions, so an id holds only while no record or entry is inserted before it. Opening
 * turns an id back into an entry and the entry into its package version, whose one stream its
 * files share. Flags on entry and version pair each open with its close.
 */
#include "core/package/FilePackageDBData.h"

#include "core/file/FileMapView.h"
#include "core/log/Logger.h"

#include <algorithm>

namespace kv {
namespace {

constexpr size_t PREFIX_LENGTH = 64;
constexpr size_t RESERVED_ENTRIES = 512;

bool startsWith(const std::string& name, std::string_view prefix)
{
    return name.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

FilePackageDBData::~FilePackageDBData()
{
    clear();
}

// Entry pointers, streams and views handed out before are gone after this. It goes by the views,
// not by the flags, and drops a view even when its package version is not found.
void FilePackageDBData::clear()
{
    // Views go back to their maps before the maps close.
    for (PackageRecord& record : records_) {
        for (PackageFileEntry& entry : record.entries) {
            if (entry.view) {
                if (DBPackageVersion* version = versionOf(entry))
                    // Shutting down: the view goes whether or not the map still counted it.
                    (void)version->map.unmapView(*entry.view);
                entry.view.reset();
            }
        }
    }
    records_.clear();
    byExtension_.clear();
    packageFiles_.clear();
    currentNumber_ = -1;
}

PackageFileId FilePackageDBData::makeId(size_t record, size_t entry) const
{
    // The added 1 keeps remainder 0 free for "no entry": with base 0, entry 7 of record 2 becomes
    // 2 * PACKAGE_ID_RECORD_SPAN + 8, from which `locate` gets 2 and 8 - 1 = 7 back. `entry` + 1
    // must stay below the record span, or the id would fall into the next record.
    return base_ * PACKAGE_ID_BASE_SPAN + static_cast<uint32_t>(record) * PACKAGE_ID_RECORD_SPAN +
           static_cast<uint32_t>(entry) + 1;
}

FilePackageDBData::Location FilePackageDBData::locate(PackageFileId id) const
{
    const uint32_t low = base_ * PACKAGE_ID_BASE_SPAN;
    if (id == NO_PACKAGE_FILE || id < low || id > low + PACKAGE_ID_BASE_SPAN)
        return {};
    const uint32_t relative = id - low;
    const uint32_t record = relative / PACKAGE_ID_RECORD_SPAN;
    const uint32_t entry = relative % PACKAGE_ID_RECORD_SPAN;
    // The range test lets record 500 and entry "-1" through; neither names a
    // file, so they are refused here instead of read outside the directory.
    if (entry == 0 || record >= records_.size() || entry - 1 >= records_[record].entries.size())
        return {};
    return {static_cast<int32_t>(record), static_cast<int32_t>(entry - 1)};
}

const PackageFileEntry* FilePackageDBData::entry(PackageFileId id) const
{
    const Location at = locate(id);
    if (at.record < 0)
        return nullptr;
    // The pointer goes into a vector, so `addGroup` or `clear` can make it stale.
    return &records_[static_cast<size_t>(at.record)].entries[static_cast<size_t>(at.entry)];
}

PackageFileEntry* FilePackageDBData::entryForUpdate(PackageFileId id)
{
    return const_cast<PackageFileEntry*>(entry(id));
}

DBPackageVersion* FilePackageDBData::findPackageVersion(int32_t package, int32_t number)
{
    if (package < 0 || number < 0 || static_cast<size_t>(package) >= packageFiles_.size())
        return nullptr;
    auto& numbers = packageFiles_[static_cast<size_t>(package)];
    if (static_cast<size_t>(number) >= numbers.size())
        return nullptr;
    DBPackageVersion* version = numbers[static_cast<size_t>(number)].get();
    // A gap in the numbering holds a record with the dummy path; it counts as absent, so that path
    // is not opened.
    return version && version->present() ? version : nullptr;
}

DBPackageVersion* FilePackageDBData::versionOf(const PackageFileEntry& item)
{
    return findPackageVersion(item.package, item.number);
}

// Makes what it does not find, unlike `findPackageVersion`. Asked for number 3 of an empty package
// it adds records 0 to 3, all with the dummy path until the caller sets one. The records are held
// by pointer, so a returned reference survives later calls that grow the vectors. Neither number
// may be negative, as both are cast unchecked.
DBPackageVersion& FilePackageDBData::packageVersion(int32_t package, int32_t number)
{
    if (packageFiles_.size() <= static_cast<size_t>(package))
        packageFiles_.resize(static_cast<size_t>(package) + 1);
    auto& numbers = packageFiles_[static_cast<size_t>(package)];
    while (numbers.size() <= static_cast<size_t>(number))
        numbers.push_back(std::make_unique<DBPackageVersion>());
    return *numbers[static_cast<size_t>(number)];
}

void FilePackageDBData::addGroup(PackageGroup&& group)
{
    const std::string& key = group.strings.key;
    // Binary search by key keeps one record for each key and the records in key order, which is
    // also the order the searches try them in.
    auto found = std::lower_bound(records_.begin(), records_.end(), key,
                                  [](const PackageRecord& record, const std::string& k) { return record.key < k; });
    if (found == records_.end() || found->key != key) {
        if (static_cast<int32_t>(records_.size()) >= package::MAX_RECORDS) {
            logger().resourceError("Can't add package group [%s]: too many groups", key.c_str());
            return;
        }
        PackageRecord record;
        record.key = key;
        package::splitGroupKey(key, record.extension, record.mask);
        record.source = group.strings.source;
        record.entries.reserve(RESERVED_ENTRIES);
        found = records_.insert(found, std::move(record));
    }
    PackageRecord& record = *found;
    for (PackageFileEntry& item : group.entries) {
        const size_t at = record.insertionPoint(item.name);
        if (at < record.entries.size() && record.entries[at].name == item.name) {
            PackageFileEntry& existing = record.entries[at];
            // Only the same package at the same number counts as a duplicate, and then the first
            // entry stays. Numbers are not compared for age: whichever group is added last wins,
            // so the order of `addGroup` calls decides. Replacing in place leaves the ids of the
            // entries unchanged.
            if (existing.package == item.package && existing.number == item.number) {
                logger().resourceError("Can't add package file [%s]: Already registered", item.name.c_str());
                continue;
            }
            // A later package file patches an earlier one.
            existing = std::move(item);
            continue;
        }
        // Tested after the name search, so a full record still takes patches to names it has.
        if (static_cast<int32_t>(record.entries.size()) >= package::MAX_ENTRIES_PER_RECORD) {
            logger().resourceError("Can't add package file [%s]: the group [%s] is full", item.name.c_str(),
                                   key.c_str());
            continue;
        }
        record.entries.insert(record.entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    }
}

// Has to run after the last `addGroup`: the index holds record positions, and a record inserted in
// the middle shifts those behind it. Starting from empty, a repeated call gives the same index.
void FilePackageDBData::finishBuild()
{
    byExtension_.clear();
    for (size_t i = 0; i < records_.size(); ++i)
        byExtension_[records_[i].extension].push_back(static_cast<int32_t>(i));
}

const std::vector<int32_t>* FilePackageDBData::recordsOf(std::string_view extension) const
{
    const auto found = byExtension_.find(extension);
    return found == byExtension_.end() ? nullptr : &found->second;
}

const PackageRecord* FilePackageDBData::recordOf(std::string_view extension, std::string_view mask) const
{
    if (const auto* indices = recordsOf(extension)) {
        for (const int32_t index : *indices) {
            if (records_[static_cast<size_t>(index)].mask == mask)
                return &records_[static_cast<size_t>(index)];
        }
    }
    return nullptr;
}

// Without a mask the records of the extension are tried in key order and the first that has the
// name wins; with one, only that record is asked.
PackageFileId FilePackageDBData::find(std::string_view extension, std::string_view name, std::string_view mask) const
{
    if (name.empty())
        return NO_PACKAGE_FILE;
    if (!mask.empty()) {
        const PackageRecord* record = recordOf(extension, mask);
        if (!record)
            return NO_PACKAGE_FILE;
        const int32_t at = record->indexOf(name);
        return at < 0 ? NO_PACKAGE_FILE : makeId(static_cast<size_t>(record - records_.data()), static_cast<size_t>(at));
    }
    if (const auto* indices = recordsOf(extension)) {
        for (const int32_t index : *indices) {
            const int32_t at = records_[static_cast<size_t>(index)].indexOf(name);
            if (at >= 0)
                return makeId(static_cast<size_t>(index), static_cast<size_t>(at));
        }
    }
    return NO_PACKAGE_FILE;
}

int32_t FilePackageDBData::fileCount(std::string_view extension, std::string_view mask) const
{
    if (!mask.empty()) {
        const PackageRecord* record = recordOf(extension, mask);
        return record ? static_cast<int32_t>(record->entries.size()) : 0;
    }
    int32_t count = 0;
    if (const auto* indices = recordsOf(extension)) {
        for (const int32_t index : *indices)
            count += static_cast<int32_t>(records_[static_cast<size_t>(index)].entries.size());
    }
    return count;
}

// Numbers the files of an extension in one run over its records. With records of 3 and 5 entries,
// n = 4 passes the first, becomes 4 - 3 = 1 and gives entry 1 of the second; n = 8 runs off the
// end and gives no file.
PackageFileId FilePackageDBData::fileAt(std::string_view extension, int32_t n, std::string_view mask) const
{
    if (n < 0)
        return NO_PACKAGE_FILE;
    if (!mask.empty()) {
        const PackageRecord* record = recordOf(extension, mask);
        if (!record || static_cast<size_t>(n) >= record->entries.size())
            return NO_PACKAGE_FILE;
        return makeId(static_cast<size_t>(record - records_.data()), static_cast<size_t>(n));
    }
    if (const auto* indices = recordsOf(extension)) {
        for (const int32_t index : *indices) {
            const auto count = static_cast<int32_t>(records_[static_cast<size_t>(index)].entries.size());
            if (n < count)
                return makeId(static_cast<size_t>(index), static_cast<size_t>(n));
            n -= count;
        }
    }
    return NO_PACKAGE_FILE;
}

int32_t FilePackageDBData::countByPrefix(std::string_view extension, std::string_view prefix,
                                         std::string_view mask) const
{
    // Longer prefixes are cut, so one of 70 characters counts the names that share its first 64.
    const std::string_view key = prefix.substr(0, PREFIX_LENGTH);
    auto countIn = [key](const PackageRecord& record) {
        int32_t count = 0;
        // The entries are in name order, so matches stand side by side from the insertion point
        // and the first miss ends the count. For "door" among "desk", "door", "door_a" and "dust"
        // it starts at 1 and gives 2.
        for (size_t at = record.insertionPoint(key); at < record.entries.size(); ++at) {
            if (!startsWith(record.entries[at].name, key))
                break;
            ++count;
        }
        return count;
    };
    if (!mask.empty()) {
        const PackageRecord* record = recordOf(extension, mask);
        return record ? countIn(*record) : 0;
    }
    int32_t count = 0;
    if (const auto* indices = recordsOf(extension)) {
        for (const int32_t index : *indices)
            count += countIn(records_[static_cast<size_t>(index)]);
    }
    return count;
}

// Copies the names in the order `fileAt` numbers them, so name n belongs to its file n while the
// directory is unchanged.
std::vector<std::string> FilePackageDBData::namesOf(std::string_view extension, std::string_view mask) const
{
    std::vector<std::string> names;
    auto addFrom = [&names](const PackageRecord& record) {
        for (const auto& entry : record.entries)
            names.emplace_back(entry.name);
    };
    if (!mask.empty()) {
        if (const PackageRecord* record = recordOf(extension, mask))
            addFrom(*record);
        return names;
    }
    if (const auto* indices = recordsOf(extension)) {
        for (const int32_t index : *indices)
            addFrom(records_[static_cast<size_t>(index)]);
    }
    return names;
}

// 1 when `a` has the greater time, -1 when it has the smaller, 0 for equal times. An invalid id
// also gives 0, and only the log tells the difference.
int32_t FilePackageDBData::compareTime(PackageFileId a, PackageFileId b) const
{
    const PackageFileEntry* first = entry(a);
    if (!first) {
        logger().resourceError("\n\n\n\nInvalid file index f1\n\n\n\n");
        return 0;
    }
    const PackageFileEntry* second = entry(b);
    if (!second) {
        logger().resourceError("\n\n\n\nInvalid file index f2\n\n\n\n");
        return 0;
    }
    return first->time > second->time ? 1 : (first->time < second->time ? -1 : 0);
}

// The stream belongs to the package version, so the caller gives it back with `closeFile` and does
// not delete it. It stands at the file's offset but does not end with the file: the caller has to
// keep to `size` bytes.
DataStream* FilePackageDBData::openFile(PackageFileId id, int32_t* size, bool write)
{
    PackageFileEntry* item = entryForUpdate(id);
    if (!item) {
        logger().resourceError("Can't open invalid file handler");
        return nullptr;
    }
    if (size)
        *size = item->size;
    if (write) {
        logger().error("Can't write to package from default resources APi");
        return nullptr;
    }
    if (item->flags & (PACKAGE_ENTRY_MAPPED | PACKAGE_ENTRY_OPEN)) {
        logger().error("Can't open file [%s]: already opened", item->name.c_str());
        return nullptr;
    }
    DBPackageVersion* version = versionOf(*item);
    if (!version) {
        logger().resourceError("Can't access package [%i:%i] intrface", item->package, item->number);
        return nullptr;
    }
    // Files of one package share a stream and its position, so one at a time can be open this way.
    // Mapped files do not set these flags and do not stand in the way.
    if (version->flags & (PACKAGE_VERSION_MAPPED | PACKAGE_VERSION_OPEN)) {
        logger().error("Can't open package [%s] file [%s]: already opened", version->path.c_str(), item->name.c_str());
        return nullptr;
    }
    if (!version->stream) {
        version->stream = FileStream::openRead(version->path);
        if (!version->stream) {
            logger().error("Can't open package file [%s]", version->path.c_str());
            return nullptr;
        }
    }
    if (version->stream->setPosition(item->offset) < 0) {
        logger().error("Can't seek package file [%s] to [%s]", version->path.c_str(), item->name.c_str());
        return nullptr;
    }
    version->flags |= PACKAGE_VERSION_OPEN;
    item->flags |= PACKAGE_ENTRY_OPEN;
    return version->stream.get();
}

// Frees the stream for the next file but does not close it; the next `openFile` only seeks. The
// entry's flag goes first, so the entry counts as closed even when the package side fails.
bool FilePackageDBData::closeFile(PackageFileId id)
{
    PackageFileEntry* item = entryForUpdate(id);
    if (!item)
        return logger().resourceError("Can't close invalid file handler");
    if (!(item->flags & PACKAGE_ENTRY_OPEN))
        return logger().error("Can't close file [%s]: first open", item->name.c_str());
    item->flags &= ~static_cast<uint32_t>(PACKAGE_ENTRY_OPEN);
    DBPackageVersion* version = versionOf(*item);
    if (!version || !(version->flags & PACKAGE_VERSION_OPEN))
        return logger().error("Can't close package [%s] file [%s]: first open",
                              version ? version->path.c_str() : "", item->name.c_str());
    version->flags &= ~static_cast<uint32_t>(PACKAGE_VERSION_OPEN);
    return true;
}

const FileMapView* FilePackageDBData::openMap(PackageFileId id, int32_t* size)
{
    PackageFileEntry* item = entryForUpdate(id);
    if (!item) {
        logger().resourceError("Can't open invalid file handler");
        return nullptr;
    }
    if (size)
        *size = item->size;
    if (item->flags & (PACKAGE_ENTRY_MAPPED | PACKAGE_ENTRY_OPEN)) {
        logger().error("Can't open file map [%s]: already opened", item->name.c_str());
        return nullptr;
    }
    // There is nothing to map in an empty file; the caller can tell this null from a failure by
    // the size of 0.
    if (item->size == 0) {
        logger().resourceInfo("Try to open empty map to file [%s]: size = 0 Bytes ", item->name.c_str());
        return nullptr;
    }
    DBPackageVersion* version = versionOf(*item);
    if (!version) {
        logger().resourceError("Can't access package [%i:%i] intrface", item->package, item->number);
        return nullptr;
    }
    if (version->map.isOpen() && version->map.writeMode())
        version->map.close();
    if (!version->map.isOpen() && !version->map.open(version->path, false)) {
        logger().error("Can't open mapping package file [%s]", version->path.c_str());
        return nullptr;
    }
    // Kept local until the window is mapped, so a failure drops it and leaves the entry as it was.
    // On the heap its address stays the same when entries move in their vector.
    auto view = std::make_unique<FileMapView>();
    if (!version->map.mapWindow(*view, item->offset, item->size)) {
        logger().error("Can't open mapping to package [%s] file [%s]: offset +%i with size %i bytes",
                       version->path.c_str(), item->name.c_str(), item->offset, item->size);
        return nullptr;
    }
    item->view = std::move(view);
    item->flags |= PACKAGE_ENTRY_MAPPED;
    return item->view.get();
}

// Makes the pointer from `openMap` invalid, while the package's map stays open for later windows.
// The flag goes first, so the entry no longer counts as mapped even after one of the failures
// below.
bool FilePackageDBData::closeMap(PackageFileId id)
{
    PackageFileEntry* item = entryForUpdate(id);
    if (!item)
        return logger().resourceError("Can't close invalid file handler");
    if (!(item->flags & PACKAGE_ENTRY_MAPPED))
        return logger().error("Can't close file map [%s]: first open as map", item->name.c_str());
    item->flags &= ~static_cast<uint32_t>(PACKAGE_ENTRY_MAPPED);
    if (!item->view)
        return logger().error("Fail close map to [%s]: map has NULL ptr", item->name.c_str());
    DBPackageVersion* version = versionOf(*item);
    if (!item->view->mapped() || !version) {
        item->view.reset();
        return logger().error("Can't unmap package [%s] file [%s]: file not mapped before",
                              version ? version->path.c_str() : "", item->name.c_str());
    }
    // Checked mapped above.
    (void)version->map.unmapView(*item->view);
    item->view.reset();
    return true;
}

} // namespace kv
