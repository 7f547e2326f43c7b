/*
 * Finds the package files on disk and merges their directories into one database. For each number
 * and package, loadPackages fills the path slots, fetches the path to probe and, if the file
 * exists, hands it to readPackageDirectory, which follows the trailer to the two packed blocks.
 * The unpacked header block then goes through readPackageGroups, and the groups that survive its
 * checks are added to the database. The path table is shared state, so the slots have to be set
 * before the path is fetched. finishBuild runs once, after the last group has been added.
 */
#include "core/package/PackageLoader.h"

#include "core/file/ContainedPath.h"
#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/package/FilePackageDBData.h"
#include "core/path/PathTable.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/PackedBlock.h"

namespace kv {
namespace {

std::string replaceAll(std::string text, char marker, const std::string& value)
{
    // The search resumes behind the inserted value, so a value that itself contains the marker is
    // not expanded again and the loop ends.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
        text.replace(at, 1, value);
    return text;
}

std::string lastComponent(const std::string& name)
{
    // Both separators count, and a name without one comes back whole.
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Reads one headered block that must end by `limit` into `out`; false when
// there is no plausible block there.
bool readDirectoryBlock(DataStream& file, int32_t limit, MemoryStream& out)
{
    out.release();
    const int32_t start = file.tell();
    // The subtraction is done only once start is known not to be negative. It also makes the room
    // left for the payload, computed below, zero or more, so its cast to unsigned cannot wrap.
    if (start < 0 || limit - start < PackedBlockHeader::SIZE)
        return false;
    PackedBlockHeader::Bytes bytes{};
    if (file.read(bytes.data(), PackedBlockHeader::SIZE) != PackedBlockHeader::SIZE)
        return false;
    const PackedBlockHeader header = PackedBlockHeader::decode(bytes);
    // With start 1000, limit 1100 and a 9-byte header, at most 91 stored bytes are accepted.
    if (header.method > PACKED_ZLIB || header.storedSize > static_cast<uint32_t>(limit - start - PackedBlockHeader::SIZE))
        return false;
    // An empty block has only its header, so the file already stands at the next block and out
    // stays empty. Only the stored method may have no payload.
    if (header.storedSize == 0)
        return header.method == PACKED_STORED;
    // The header was read just to check it; readPacked gets the whole block, header included, so
    // the position goes back and length counts both parts.
    if (file.setPosition(start) < 0)
        return false;
    const auto length = static_cast<int32_t>(header.storedSize) + PackedBlockHeader::SIZE;
    return out.readPacked(file, length, false) == length;
}

bool readEntries(MemoryStream& header, int32_t count, std::vector<PackageFileEntry>& entries)
{
    // The caller has already bounded count by the bytes that are left, so a damaged count cannot
    // ask for a huge reservation.
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        PackageFileEntry entry;
        if (readPackageFileEntry(header, entry) < 0)
            return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

// Why an entry cannot be used, or null.
const char* entryFault(const PackageFileEntry& entry, int32_t package, int32_t number, int32_t dataEnd)
{
    if (entry.name.empty())
        return "it has no name";
    if (entry.package != package || entry.number != number)
        return "it names another package file";
    // The sum is taken in 64 bits: an offset and a size of 2,000,000,000 each would overflow 32
    // bits and could slip past the limit. Data may end exactly at dataEnd.
    if (entry.offset < 0 || entry.size < 0 || int64_t{entry.offset} + entry.size > dataEnd)
        return "its data lies outside the file";
    return nullptr;
}

} // namespace

// On success the header stands at position 0, ready for readPackageGroups. Damage to the version
// list alone is logged and still counts as success, because the groups can be read without it.
bool readPackageDirectory(DataStream& file, DBPackageVersion& record, MemoryStream& header)
{
    record.groupCount = 0;
    record.versions.clear();
    const int32_t size = file.size();
    // Stays -1 when the file is too short for a trailer or the read fails, so the range check
    // below handles these cases too.
    int32_t directoryOffset = -1;
    if (size >= package::TRAILER_BYTES) {
        file.seek(package::TRAILER_BYTES, STREAM_END);
        if (file.readValue(directoryOffset) != package::TRAILER_BYTES)
            directoryOffset = -1;
    }
    const int32_t directoryEnd = size - package::TRAILER_BYTES;
    if (directoryOffset < 0 || directoryOffset > directoryEnd) {
        header.release();
        return logger().error("Fail read package header [%s]", record.path.c_str());
    }
    record.directoryOffset = directoryOffset;
    if (file.setPosition(directoryOffset) < 0 || !readDirectoryBlock(file, directoryEnd, header))
        return logger().error("Fail read package header [%s]", record.path.c_str());
    MemoryStream data;
    // No seek is needed: reading the header block has left the file right behind it, where the
    // data block starts.
    if (!readDirectoryBlock(file, directoryEnd, data) || data.size() == 0) {
        header.release();
        return logger().error("Fail read package data [%s]", record.path.c_str());
    }
    data.setPosition(0);
    int32_t groupCount = 0;
    if (data.readValue(groupCount) != 4 || groupCount < 0 || groupCount > package::MAX_RECORDS) {
        header.release();
        return logger().error("Fail read package data [%s]", record.path.c_str());
    }
    // Stored before the versions are read, so that a failure there does not lose the group count.
    record.groupCount = groupCount;
    if (record.read(data) < 0)
        logger().error("Fail read package data [%s]", record.path.c_str());
    header.setPosition(0);
    return true;
}

std::vector<PackageGroup> readPackageGroups(MemoryStream& header, int32_t groupCount, int32_t package, int32_t number,
                                            int32_t dataEnd, const std::string& path)
{
    std::vector<PackageGroup> groups;
    for (int32_t g = 0; g < groupCount; ++g) {
        PackageGroup group;
        int32_t count = -1;
        // An entry takes at least 26 bytes, so 260 bytes left allow a count of 10 at most. The
        // conditions below read count, entries and strings in their stored order and stop at the
        // first failure.
        const int32_t left = header.size() - header.tell();
        if (header.readValue(count) != 4 || count < 0 || count > left / package::ENTRY_FIXED_BYTES ||
            !readEntries(header, count, group.entries) || readPackageStrings(header, group.strings) < 0 ||
            group.strings.key.empty()) {
            // A group starts where the previous one ended, so after damage the next start is
            // unknown. The groups read so far are kept.
            logger().error("Damaged package directory [%s]: group %i of %i", path.c_str(), g, groupCount);
            break;
        }
        // A bad entry costs only itself. The rest of the group is kept, in its order.
        std::vector<PackageFileEntry> usable;
        usable.reserve(group.entries.size());
        for (PackageFileEntry& entry : group.entries) {
            if (const char* fault = entryFault(entry, package, number, dataEnd)) {
                logger().error("Package [%s] entry [%s] skipped: %s", path.c_str(), entry.name.c_str(), fault);
                continue;
            }
            usable.push_back(std::move(entry));
        }
        group.entries = std::move(usable);
        groups.push_back(std::move(group));
    }
    return groups;
}

bool loadPackages(FilePackageDBData& db, const std::vector<RulesPackage>& rules, PathTable& paths, bool resourceLog)
{
    if (rules.size() > static_cast<size_t>(MAX_PACKAGE_NUMBER) + 1)
        logger().error("Only the first %i packages of the rules are read", MAX_PACKAGE_NUMBER + 1);
    const auto packageCount = static_cast<int32_t>(std::min(rules.size(), size_t{MAX_PACKAGE_NUMBER} + 1));
    // Numbers form the outer loop, so the groups of a lower number reach the database before those
    // of a higher one, whatever their package.
    for (int32_t number = 0; number <= MAX_PACKAGE_NUMBER; ++number) {
        paths.setf(PATH_PACKAGE_NUMBER, "%03i", number);
        bool found = false;
        for (int32_t index = 0; index < packageCount; ++index) {
            const RulesPackage& package = rules[static_cast<size_t>(index)];
            // This also guarantees the rule that front() takes below.
            if (package.rules.empty())
                break;
            if (!package.hasHash && number > 0)
                continue;
            const Rule& rule = package.rules.front();
            const std::string& numberText = paths.get(PATH_PACKAGE_NUMBER);
            const std::string& language = paths.get(PATH_PACKAGE_LANGUAGE);
            // For number 3 and language "en", "data#$" becomes "data003en". The '#' pass runs
            // first, so a '#' inside the language text would stay as it is.
            auto expand = [&](const std::string& text) {
                return replaceAll(replaceAll(text, '#', numberText), '$', language);
            };
            const std::string name = expand(package.name);
            // A refused name goes through checkContainedPath at number 0 only, not again for each
            // number.
            if (!isContainedPath(name)) {
                if (number == 0)
                    checkContainedPath(name);
                continue;
            }
            paths.set(PATH_RULE_ROOT,
                      paths.get((rule.flags & RULE_BRACKETED_DESTINATION) ? PATH_DRIVE : PATH_PACKAGE_FOLDER));
            paths.set(PATH_RULE_SOURCE_EXTENSION, rule.sourceExtension);
            paths.set(PATH_RULE_TARGET_EXTENSION, rule.targetExtension);
            paths.set(PATH_RULE_PACKAGE_FILE_NAME, lastComponent(name));
            paths.set(PATH_RULE_PACKAGE_NAME, name);
            paths.set(PATH_RULE_DESTINATION, expand(rule.destination));
            paths.set(PATH_RULE_MASK, rule.mask);
            paths.set(PATH_PACKAGE_FOLDER, paths.get(PATH_RUNTIME_FOLDER));

            const std::string candidate = paths.get(PATH_PACKAGE_FILE);
            if (!fileExists(candidate))
                continue;
            // Set as soon as the file exists, so a damaged directory does not end the probing of
            // higher numbers.
            found = true;
            if (resourceLog)
                logger().resourceInfo("Load package [%s]", candidate.c_str());
            // The path is set before the directory is read, because readPackageDirectory names it
            // in its messages.
            DBPackageVersion& record = db.packageVersion(index, number);
            record.path = candidate;
            // A package that is there but cannot be opened is a broken
            // installation, unlike a damaged directory: the whole build fails
            // and the start-up stops rather than run with part of the data.
            const auto file = FileStream::openRead(candidate);
            if (!file)
                return logger().error("Can't open package [%s] file", candidate.c_str());
            MemoryStream header;
            if (!readPackageDirectory(*file, record, header))
                continue;
            // File data ends where the header block begins, so the directory offset serves as
            // dataEnd.
            for (PackageGroup& group :
                 readPackageGroups(header, record.groupCount, index, number, record.directoryOffset, candidate))
                db.addGroup(std::move(group));
        }
        // With files numbered 000, 001 and 003, number 2 finds nothing and 003 is not reached.
        if (!found)
            break;
        db.setCurrentNumber(number);
    }
    db.finishBuild();
    return true;
}

} // namespace kv
