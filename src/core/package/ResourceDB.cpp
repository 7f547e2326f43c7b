/*
 * Gives access to the files of the merged package directory and to loose files in a range of
 * folders. initialize reads the rules and has the packages loaded; after that a file is found by
 * extension, name and mask, and its id is used to load it whole, view it or stream it. Loading and
 * viewing try a file mapping first and fall back to other ways of reading. A view or stream that
 * was opened has to be closed with the matching call, because the mapping or the entry's open flag
 * is held until then.
 */
#include "core/package/ResourceDB.h"

#include "core/file/ContainedPath.h"
#include "core/file/FileMapView.h"
#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/package/PackageLoader.h"
#include "core/package/ResourceRules.h"
#include "core/path/PathTable.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/PackedBlock.h"

#include <algorithm>

namespace kv {

ResourceDB::ResourceDB(PathTable& paths) : paths_(paths), db_(std::make_unique<FilePackageDBData>()) {}

bool ResourceDB::initialize()
{
    // Dropped first and raised only at the end, so each early return leaves the database marked as
    // not ready.
    ready_ = false;
    db_->clear();
    std::vector<RulesPackage> rules;
    const std::string rulesPath = paths_.get(PATH_RULES_FILE);
    if (!loadResourceRules(rulesPath, rules))
        return logger().resourceError("Can't initialize resource rules from file [%s]", rulesPath.c_str());
    // These slots must be filled before loadPackages runs: it takes the text for '$' from the
    // language slot and reads the package folder slot. It replaces the number with three digits,
    // starting at "000".
    paths_.set(PATH_PACKAGE_LANGUAGE, paths_.get(PATH_LANGUAGE));
    paths_.set(PATH_PACKAGE_NUMBER, "00");
    paths_.set(PATH_PACKAGE_FOLDER, paths_.get(PATH_RUNTIME_FOLDER));
    if (!loadPackages(*db_, rules, paths_, resourceLog_))
        return logger().resourceError("Fail to build data packages DB");
    // Must follow loadPackages, which points this slot at the runtime folder itself while probing.
    paths_.set(PATH_PACKAGE_FOLDER, paths_.get(PATH_WORK_FOLDER));
    ready_ = true;
    return true;
}

std::string ResourceDB::fileName(PackageFileId id) const
{
    const PackageFileEntry* entry = db_->entry(id);
    return entry ? entry->name : std::string();
}

std::string ResourceDB::displayName(PackageFileId id) const
{
    // An entry "hero" gives "package\hero"; the extension is not part of it. An unknown id gives
    // an empty string.
    const PackageFileEntry* entry = db_->entry(id);
    return entry ? "package\\" + entry->name : std::string();
}

int32_t ResourceDB::countByPrefix(std::string_view extension, std::string_view prefix, std::string_view mask) const
{
    return db_->countByPrefix(extension, prefix, mask);
}

std::vector<std::string> ResourceDB::namesOf(std::string_view extension, std::string_view mask) const
{
    return db_->namesOf(extension, mask);
}

bool ResourceDB::loadByMask(std::string_view name, std::string_view extension, std::string_view mask,
                            MemoryStream& stream)
{
    const PackageFileId id = db_->find(extension, name, mask);
    if (id == NO_PACKAGE_FILE) {
        // A string_view need not end in a zero byte, which %s relies on, so the message gets
        // copies.
        const std::string fullName = std::string(name) + std::string(extension);
        const std::string maskText(mask);
        return logger().resourceError("\t\tFailed load resource [%s] with mask [%s]: NOT FOUND", fullName.c_str(),
                                      maskText.c_str());
    }
    return load(id, stream);
}

// An invalid id leaves the stream as it was; any later failure leaves it empty.
bool ResourceDB::load(PackageFileId id, MemoryStream& stream)
{
    const PackageFileEntry* entry = db_->entry(id);
    if (!entry)
        return logger().resourceError("Can't load invalid file handler");
    stream.release();
    // An empty file has no block to read: its size says all.
    if (entry->size == 0)
        return true;

    int32_t size = 0;
    int32_t result = -1;
    // If the mapping cannot be opened, the same block is read through a file stream instead. Both
    // calls fill in size.
    if (const FileMapView* view = db_->openMap(id, &size)) {
        MemoryStream source;
        // The source works on the mapped bytes, so the mapping is closed only after readPacked has
        // returned.
        source.borrow(view->writableBytes(), size);
        result = stream.readPacked(source, size, true);
        // The bytes are read; a close that fails is logged by the database.
        (void)db_->closeMap(id);
    } else {
        DataStream* file = db_->openFile(id, &size, false);
        if (!file) {
            return logger().resourceError("\t\tFailed load resource [%s]: READ OPENING FAILED",
                                          displayName(id).c_str());
        }
        result = stream.readPacked(*file, size, false);
        // The bytes are read; a close that fails is logged by the database.
        (void)db_->closeFile(id);
    }
    // Both branches have made their close call by now, so a failed read needs only the partial
    // output dropped.
    if (result < 0) {
        stream.release();
        return logger().resourceError("\t\tFailed load resource [%s]: READ FAILED", displayName(id).c_str());
    }
    return true;
}

PackageFileId ResourceDB::find(std::string_view extension, std::string_view name, std::string_view mask) const
{
    return db_->find(extension, name, mask);
}

// The bytes of the view are valid until closeView. They lie either in the mapping or in the view's
// own copy, and mapped_ records which.
bool ResourceDB::openView(PackageFileId id, ResourceView& view)
{
    if (view.open())
        return logger().error("Can't open view [%s]: already open", displayName(id).c_str());
    const PackageFileEntry* entry = db_->entry(id);
    if (!entry)
        return logger().resourceError("Can't load invalid file handler");
    int32_t size = 0;
    // Anything shorter than a block header, an empty file included, is left to load.
    if (entry->size >= PackedBlockHeader::SIZE) {
        if (const FileMapView* map = db_->openMap(id, &size)) {
            PackedBlockHeader::Bytes bytes;
            std::copy_n(map->bytes(), bytes.size(), bytes.begin());
            // For an entry of 109 bytes a stored block must state exactly 100; the view then
            // covers those 100 bytes, starting 9 bytes into the mapping. On a mismatch load gets
            // to decide.
            const PackedBlockHeader header = PackedBlockHeader::decode(bytes);
            // A stored block is read where it lies; a packed one is unpacked below.
            if (header.method == PACKED_STORED &&
                header.storedSize == static_cast<uint32_t>(size - PackedBlockHeader::SIZE)) {
                // The mapping stays open here because bytes_ points into it; closeView closes it.
                view.id_ = id;
                view.mapped_ = true;
                view.bytes_ = map->bytes() + PackedBlockHeader::SIZE;
                view.size_ = static_cast<int32_t>(header.storedSize);
                return true;
            }
            (void)db_->closeMap(id);
        }
    }
    // Reached for packed blocks, short entries and failed mappings. On failure the view's
    // remaining fields are not touched.
    if (!load(id, view.copy_))
        return false;
    view.id_ = id;
    view.mapped_ = false;
    view.bytes_ = view.copy_.data();
    view.size_ = view.copy_.size();
    return true;
}

bool ResourceDB::closeView(ResourceView& view)
{
    // The view is reset even when closing the mapping fails, so only the result tells of the
    // failure. Closing the same view again returns true.
    bool result = true;
    if (view.mapped_)
        result = db_->closeMap(view.id_);
    view.copy_.release();
    view.id_ = NO_PACKAGE_FILE;
    view.mapped_ = false;
    view.bytes_ = nullptr;
    view.size_ = 0;
    return result;
}

// The stream is placed at the start of the entry's bytes as they are stored, block header
// included. It covers the whole package file, so the caller has to stop at the entry's size.
bool ResourceDB::openStream(PackageFileId id, std::unique_ptr<FileStream>& stream, bool write)
{
    PackageFileEntry* entry = db_->entryForUpdate(id);
    if (!entry)
        return logger().resourceError("Can't open invalid file handler");
    if (write)
        return logger().error("Can't write to package stream from default resources APi");
    // The flag is a single bit, not a counter, so an entry can have one open stream at a time.
    if (entry->flags & PACKAGE_ENTRY_OPEN)
        return logger().error("Can't open stream file [%s]: already opened", entry->name.c_str());
    // The entry's package and number lead to the record in which loadPackages stored the path.
    const DBPackageVersion* version = db_->findPackageVersion(entry->package, entry->number);
    if (!version)
        return logger().resourceError("Can't access package [%i:%i] intrface", entry->package, entry->number);
    if (stream)
        return logger().error("Can't open package [%s] stream file [%s]: already opened", version->path.c_str(),
                              entry->name.c_str());
    stream = FileStream::openRead(version->path);
    if (!stream)
        return logger().error("Can't open package file [%s]", version->path.c_str());
    // After a failed seek the caller's pointer is empty again, so a later attempt is not refused
    // as already opened.
    if (stream->setPosition(entry->offset) < 0) {
        stream.reset();
        return logger().error("Can't seek package file [%s]", version->path.c_str());
    }
    // Set last, so no failure above leaves the entry marked as open.
    entry->flags |= PACKAGE_ENTRY_OPEN;
    return true;
}

bool ResourceDB::closeStream(PackageFileId id, std::unique_ptr<FileStream>& stream)
{
    PackageFileEntry* entry = db_->entryForUpdate(id);
    if (!entry)
        return logger().resourceError("Can't close invalid file handler");
    if (!(entry->flags & PACKAGE_ENTRY_OPEN))
        return logger().error("Can't close stream file [%s]: first open", entry->name.c_str());
    const DBPackageVersion* version = db_->findPackageVersion(entry->package, entry->number);
    if (!version)
        return logger().resourceError("Can't access package [%i:%i] interface", entry->package, entry->number);
    // Without a stream the flag stays set, and the entry still counts as open.
    if (!stream)
        return logger().error("Can't close package [%s] stream file [%s]: first open", version->path.c_str(),
                              entry->name.c_str());
    entry->flags &= ~static_cast<uint32_t>(PACKAGE_ENTRY_OPEN);
    stream.reset();
    return true;
}

std::string ResourceDB::looseFilePath(int32_t folderSlot, std::string_view name) const
{
    if (folderSlot < PATH_FIRST_LOOSE_FOLDER || folderSlot > PATH_LAST_LOOSE_FOLDER) {
        logger().error("Path slot %i is not a loose folder", folderSlot);
        return {};
    }
    // The name is checked before it is joined to the folder, so a refused name does not reach the
    // file system.
    if (!checkContainedPath(name))
        return {};
    FilePath path(paths_.get(folderSlot));
    path.append(FilePath(std::string(name)));
    const std::string text = path.join();
    // A missing file gives the same empty string as a refused slot or name, so callers have one
    // case to test.
    return fileExists(text) ? text : std::string();
}

// Unlike load, this copies the file's bytes as they are, without expecting a packed block.
bool ResourceDB::loadLoose(int32_t folderSlot, std::string_view name, MemoryStream& stream) const
{
    stream.release();
    const std::string path = looseFilePath(folderSlot, name);
    const auto file = path.empty() ? nullptr : FileStream::openRead(path);
    if (!file) {
        const std::string text(name);
        return logger().resourceError("\t\tFailed load resource [%s] in [%s]: NOT FOUND", text.c_str(),
                                      paths_.get(folderSlot).c_str());
    }
    const int32_t size = file->size();
    // A negative size is raised to 0 before it is used as a length, where it would otherwise
    // become huge.
    std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
    if (size > 0 && (file->read(bytes.data(), size) != size || stream.write(bytes.data(), size) != size)) {
        stream.release();
        return logger().resourceError("\t\tFailed load resource [%s]: READ FAILED", path.c_str());
    }
    // Writing has left the position at the end; the caller is to read from the first byte.
    stream.setPosition(0);
    return true;
}

} // namespace kv
