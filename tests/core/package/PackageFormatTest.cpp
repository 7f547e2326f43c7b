/*
 * Checks the package format from single fields up to a whole package, all in memory streams.
 * Entries and strings are written, read back, cut short and given bad lengths, and each such fault
 * must come back as a negative result. The writer's tests then add files, call finish(), and read
 * the directory and its groups with the loader's functions. Positions matter throughout: a stream
 * has to be set back to 0 before what was written can be read.
 */
#include "core/log/Logger.h"
#include "core/package/DBPackageVersion.h"
#include "core/package/FilePackageDBData.h"
#include "core/package/PackageFileEntry.h"
#include "core/package/PackageFormat.h"
#include "core/package/PackageLoader.h"
#include "core/package/PackageWriter.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The names run from empty to 63 characters, the longest allowed, and the numbers up to the limits
// of their types. Writing and reading must report the same byte count.
TEST(PackageFormat, EntriesRoundTripFieldByField)
{
    const struct {
        std::string name;
        int32_t offset;
        int32_t size;
        uint64_t time;
    } cases[] = {
        {"door", 0, 17, 0},
        {"", 5, 0, 1},
        {std::string(63, 'n'), 0x7FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFFFFFFFFFFull},
    };
    for (const auto& c : cases) {
        PackageFileEntry entry;
        entry.package = 3;
        // 250 and 0xBEEF have their top bit set and would come back negative if read as signed,
        // while -9 would come back large if read as unsigned.
        entry.number = 250;
        entry.reserved16 = 0xBEEF;
        entry.name = c.name;
        entry.offset = c.offset;
        entry.size = c.size;
        entry.reserved32 = -9;
        entry.time = c.time;
        MemoryStream stream;
        const int32_t written = writePackageFileEntry(stream, entry);
        EXPECT_EQ(written, package::ENTRY_FIXED_BYTES + static_cast<int32_t>(c.name.size()));
        EXPECT_EQ(stream.size(), written);
        stream.setPosition(0);
        PackageFileEntry back;
        EXPECT_EQ(readPackageFileEntry(stream, back), written);
        EXPECT_EQ(back.package, 3);
        EXPECT_EQ(back.number, 250);
        EXPECT_EQ(back.reserved16, 0xBEEF);
        EXPECT_EQ(back.name, c.name);
        EXPECT_EQ(back.offset, c.offset);
        EXPECT_EQ(back.size, c.size);
        EXPECT_EQ(back.reserved32, -9);
        EXPECT_EQ(back.time, c.time);
    }
    // The byte layout itself: package, number, reserved16, length, name, ...
    PackageFileEntry entry;
    entry.package = 1;
    entry.number = 2;
    entry.name = "ab";
    entry.offset = 0x01020304;
    MemoryStream stream;
    EXPECT_GE(writePackageFileEntry(stream, entry), 0);
    const std::string bytes = test::contentsOf(stream);
    // The length 8 is given because the text holds zero bytes, which would otherwise end it early.
    // "ab" is a literal of its own, since a and b would be taken as further hex digits of \x00.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x01\x02\x00\x00\x02\x00" "ab", 8));
    // Numbers are stored lowest byte first, so 0x01020304 appears as 04 03 02 01, right after the
    // two characters of the name.
    EXPECT_EQ(bytes.substr(8, 4), "\x04\x03\x02\x01");
}

TEST(PackageFormat, ShortOrFailedWritesFailTheEntryAndTheString)
{
    PackageFileEntry entry;
    entry.name = "door";
    // An entry takes nine writes, a string two; each may fail or come back
    // short (a full disk), and the whole write fails with it.
    for (const int32_t failure : {-4, 0, 1}) {
        // The stream accepts goodCalls writes and then gives the failure, so 0 to 8 makes each of
        // the nine writes the failing one in turn.
        for (int32_t goodCalls = 0; goodCalls < 9; ++goodCalls) {
            SCOPED_TRACE("failure " + std::to_string(failure) + " after " + std::to_string(goodCalls));
            test::FailingStream entryTarget(goodCalls, failure);
            const int32_t entryResult = writePackageFileEntry(entryTarget, entry);
            EXPECT_LT(entryResult, 0);
            // A negative result from the stream is passed on unchanged. For 0 or a short count
            // only some negative result is required.
            if (failure < 0) {
                EXPECT_EQ(entryResult, failure);
            }
            // A string has only two writes, its length and its characters, so with two good calls
            // it would succeed.
            if (goodCalls < 2) {
                test::FailingStream stringTarget(goodCalls, failure);
                EXPECT_LT(package::writeString(stringTarget, "door"), 0);
            }
        }
    }
}

TEST(PackageFormat, MalformedEntriesAndStringsAreRefused)
{
    PackageFileEntry entry;
    entry.name = "door";
    entry.size = 10;
    MemoryStream stream;
    const int32_t whole = writePackageFileEntry(stream, entry);
    const std::string bytes = test::contentsOf(stream);
    // Each shorter beginning of a valid entry is tried, from no bytes to all but the last, so
    // running out is noticed in whichever field it happens.
    for (int32_t cut = 0; cut < whole; ++cut) {
        MemoryStream truncated = test::memoryStreamOf(bytes.substr(0, static_cast<size_t>(cut)));
        PackageFileEntry back;
        EXPECT_LT(readPackageFileEntry(truncated, back), 0) << "cut at " << cut;
    }
    std::string longName = bytes;
    // Byte 4 is the low byte of the name's length, and 64 is one more than allowed. The 100 bytes
    // added below make sure that the refusal comes from the length and not from the data running
    // out.
    longName[4] = 64;
    MemoryStream hostile = test::memoryStreamOf(longName + std::string(100, 'x'));
    PackageFileEntry back;
    EXPECT_EQ(readPackageFileEntry(hostile, back), package::ERROR_FORMAT);

    entry.name = std::string(64, 'n');
    MemoryStream refused;
    EXPECT_EQ(writePackageFileEntry(refused, entry), package::ERROR_FORMAT);
    // The name is checked before anything is written, so a refused entry leaves no partial bytes
    // in the stream.
    EXPECT_EQ(refused.size(), 0);

    // The bytes 80 00 are the length 128, lowest byte first, and all 128 characters follow, so
    // only the length can be at fault.
    MemoryStream strings = test::memoryStreamOf(std::string("\x80\x00", 2) + std::string(128, 's'));
    package::GroupStrings group;
    EXPECT_EQ(readPackageStrings(strings, group), package::ERROR_FORMAT) << "a 128-byte key";
    // The length says 5 but two characters follow. The read must fail and leave text empty, not
    // holding "ab".
    MemoryStream shortString = test::memoryStreamOf(std::string("\x05\x00" "ab", 4));
    std::string text;
    EXPECT_LT(package::readString(shortString, text, 127), 0);
    EXPECT_EQ(text, "");

    // These four bytes are 0x7FFFFFFF, the largest positive 32-bit count, with no version behind
    // it. It must be refused as a count.
    MemoryStream versions = test::memoryStreamOf(std::string("\xFF\xFF\xFF\x7F", 4));
    DBPackageVersion version;
    EXPECT_EQ(version.read(versions), package::ERROR_FORMAT) << "a hostile version count";
}

// A key is split at its first @, so a mask may hold one itself: ".a@b@c" gives ".a" and "b@c". An
// empty mask adds no @ at all.
TEST(PackageFormat, GroupKeysJoinAndSplit)
{
    const struct {
        const char* extension;
        const char* mask;
        const char* key;
    } cases[] = {{".ms4", "scenes", ".ms4@scenes"}, {".lua", "", ".lua"}, {".a", "b@c", ".a@b@c"}};
    for (const auto& c : cases) {
        EXPECT_EQ(package::groupKey(c.extension, c.mask), c.key);
        std::string extension;
        std::string mask;
        package::splitGroupKey(c.key, extension, mask);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(mask, c.mask);
    }
}

// Adds hall before door and .ms4 before .lua, and expects both entries and groups back in sorted
// order. The 2 and 7 given to the writer are the package and number stored in each entry, and the
// reader must be given the same.
TEST(PackageWriter, WritesWhatTheDirectoryReaderReads)
{
    ScopedLogger log;
    MemoryStream file;
    PackageWriter writer(file, 2, 7);
    const std::string big(50'000, 'z');
    EXPECT_TRUE(writer.addFile({".ms4", "scenes", ".ms4", "hall", 5}, "hall", 4));
    EXPECT_TRUE(writer.addFile({".ms4", "scenes", ".ms4", "door", 6}, big.data(), static_cast<int32_t>(big.size())));
    // Null data is accepted for a size of 0. The next test shows it refused for a size of 5.
    EXPECT_TRUE(writer.addFile({".lua", "", ".lua", "empty", 7}, nullptr, 0));
    writer.addVersion("v1");
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(writer.fileCount(), 3);

    DBPackageVersion record;
    record.path = "memory";
    MemoryStream header;
    file.setPosition(0);
    ASSERT_TRUE(readPackageDirectory(file, record, header));
    EXPECT_EQ(record.groupCount, 2);
    EXPECT_EQ(record.versions, std::vector<std::string>{"v1"});
    const auto groups = readPackageGroups(header, record.groupCount, 2, 7, record.directoryOffset, "memory");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].strings.key, ".lua");
    EXPECT_EQ(groups[1].strings.key, ".ms4@scenes");
    EXPECT_EQ(groups[1].strings.mask, "scenes");
    ASSERT_EQ(groups[1].entries.size(), 2u);
    EXPECT_EQ(groups[1].entries[0].name, "door");
    EXPECT_EQ(groups[1].entries[0].time, 6u);
    EXPECT_EQ(groups[1].entries[1].name, "hall");
    EXPECT_EQ(groups[0].entries[0].size, 0);

    // An entry's offset counts from the start of the package and its size is the packed size, so
    // these two are enough to find and unpack the file.
    const PackageFileEntry& door = groups[1].entries[0];
    MemoryStream source;
    source.borrow(file.data() + door.offset, door.size);
    MemoryStream unpacked;
    EXPECT_EQ(unpacked.readPacked(source, door.size, true), 9);
    EXPECT_EQ(test::contentsOf(unpacked), big);
    EXPECT_LT(door.size, 1000) << "compressed";
    EXPECT_EQ(log->recordCount(), 0) << log->lastText();

    // Read under another package or number, every entry is refused.
    header.setPosition(0);
    const auto foreign = readPackageGroups(header, record.groupCount, 2, 8, record.directoryOffset, "memory");
    EXPECT_TRUE(foreign[1].entries.empty());
    EXPECT_EQ(log->lastText(), "Package [memory] entry [hall] skipped: it names another package file");
}

// One accepted file comes first, so the duplicate case has something to clash with. An @ in the
// extension is refused because it would move the point where the group key is split.
TEST(PackageWriter, RefusesWhatTheFormatCannotHold)
{
    ScopedLogger log;
    MemoryStream file;
    PackageWriter writer(file, 0, 0);
    ASSERT_TRUE(writer.addFile({".ms4", "", ".ms4", "door", 0}, "x", 1));
    const struct {
        PackageWriterFile file;
        const char* message;
    } cases[] = {
        {{".ms4", "", ".ms4", "door", 0}, "Can't add [door.ms4] to the package: the group already holds that name"},
        {{".ms4", "", ".ms4", std::string(64, 'n'), 0}, nullptr},
        {{".ms4", "", ".ms4", "", 0}, "Can't add [.ms4] to the package: its name is empty or longer than 63 characters"},
        {{".m@4", "", ".ms4", "x", 0}, "Can't add [x.m@4] to the package: its extension or mask is outside the format"},
        {{"", "", "", "x", 0}, "Can't add [x] to the package: its extension or mask is outside the format"},
        {{".e", std::string(130, 'm'), ".e", "x", 0}, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(writer.addFile(c.file, "x", 1));
        // A null message means that only the refusal is checked, as for the names and masks that
        // are too long.
        if (c.message) {
            EXPECT_EQ(log->lastText(), c.message);
        }
    }
    EXPECT_FALSE(writer.addFile({".b", "", ".b", "n", 0}, nullptr, 5)) << "bytes missing";
    // Refused files do not spoil the writer, which still finishes. It does so only once:
    // afterwards both finish() and addFile() are refused, and the count stays at the one file
    // accepted.
    EXPECT_TRUE(writer.finish());
    EXPECT_FALSE(writer.finish());
    EXPECT_FALSE(writer.addFile({".ms4", "", ".ms4", "late", 0}, "x", 1));
    EXPECT_EQ(writer.fileCount(), 1);
}

} // namespace
} // namespace kv
