// Package files and the blocks and rules around them.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/file/FileMapView.h"
#include "core/package/DBPackageVersion.h"
#include "core/package/FilePackageDBData.h"
#include "core/package/PackageLoader.h"
#include "core/package/ResourceRules.h"
#include "core/stream/FileStream.h"
#include "core/stream/PackedBlock.h"

namespace kv::fuzz {
namespace {

// Reads one entry's block as the resource database does: from the mapped
// package, or through the package's shared stream.
void loadEntry(FilePackageDBData& packages, PackageFileId id)
{
    MemoryStream stream;
    int32_t size = 0;
    if (const FileMapView* view = packages.openMap(id, &size)) {
        MemoryStream source;
        source.borrow(view->writableBytes(), size);
        (void)stream.readPacked(source, size, true);
        (void)packages.closeMap(id);
    }
    if (DataStream* file = packages.openFile(id, &size, false)) {
        (void)stream.readPacked(*file, size, false);
        (void)packages.closeFile(id);
    }
}

} // namespace

// The package loader's work on one package file it has found (the probing
// by number around it only builds names), then every file of the merged
// directory looked up and loaded.
void fuzzPackageDirectory(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    const std::string path = input.file("fuzz.pak");
    const auto file = FileStream::openRead(path);
    if (!file)
        return;
    FilePackageDBData packages;
    DBPackageVersion& record = packages.packageVersion(0, 0);
    record.path = path;
    MemoryStream header;
    if (readPackageDirectory(*file, record, header)) {
        for (PackageGroup& group : readPackageGroups(header, record.groupCount, 0, 0, record.directoryOffset, path))
            packages.addGroup(std::move(group));
    }
    packages.setCurrentNumber(0);
    packages.finishBuild();
    for (const PackageRecord& group : packages.records()) {
        const int32_t count = packages.fileCount(group.extension, group.mask);
        for (int32_t n = 0; n < count; ++n)
            loadEntry(packages, packages.fileAt(group.extension, n, group.mask));
        for (const PackageFileEntry& entry : group.entries) {
            (void)packages.find(group.extension, entry.name, group.mask);
            (void)packages.countByPrefix(group.extension, entry.name, group.mask);
        }
    }
}

void fuzzPackedBlock(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    const auto size = static_cast<int32_t>(input.size());
    // A packaged file: its length known, inflated straight from the map.
    {
        MemoryStream source = input.stream();
        MemoryStream block;
        (void)block.readPacked(source, size, true);
    }
    // A block of unknown length, and one that runs to the end of its source.
    for (const int32_t length : {0, -1}) {
        MemoryStream source = input.stream();
        MemoryStream block;
        (void)block.readPacked(source, length, false);
    }
    // A whole file read as one block, as the shader package is.
    if (const auto file = FileStream::openRead(input.file())) {
        MemoryStream block;
        (void)block.readPacked(*file, -1, false);
    }
}

void fuzzResourceRules(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    std::vector<RulesPackage> packages;
    (void)loadResourceRules(input.file("data.txt"), packages);
}

} // namespace kv::fuzz
