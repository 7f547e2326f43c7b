/*
 * Checks how a folder of saved games becomes a sorted list, and how one record turns its file time
 * into date and time texts. The fixture writes real save files into a temporary folder, sets their
 * write times and rebuilds the listing from disk; paths of broken files come back through a
 * callback. Tests on the listing and the record alone skip the disk and pass file times directly.
 * Tests of the texts fix the locale and the time zone first, because both change the result.
 */
#include "core/session/SaveListing.h"

#include "core/file/FileReplacement.h"
#include "core/log/Logger.h"
#include "core/session/SaveFile.h"
#include "core/time/FileTime.h"
#include "platform/fs/FileSystem.h"
#include "core/session/SaveSamples.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Tests count in whole seconds, while the file system call and fileTimeFromUnixNs take
// nanoseconds.
constexpr int64_t SECOND_NS = 1'000'000'000LL;

class SaveListingTest : public ::testing::Test {
protected:
    // A save written by the engine's writer, last written at `unixSeconds`.
    void save(const std::string& fileName, int64_t unixSeconds, const std::u16string& displayName = u"title")
    {
        test::SaveSample sample;
        sample.displayName = displayName;
        dir.write("save/" + fileName, test::saveFileBytes(sample));
        // Has to come after the write, which gives the file the current time; the listing sorts by
        // this value.
        touch(fileName, unixSeconds);
    }
    void touch(const std::string& fileName, int64_t unixSeconds)
    {
        ASSERT_TRUE(platform::setLastWriteTimeNs(dir.file("save/" + fileName), unixSeconds * SECOND_NS));
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> listed;
        for (int32_t i = 0; i < listing.count(); ++i)
            listed.push_back(listing.record(i)->name);
        return listed;
    }
    // Broken paths are appended and not cleared, so a test that rebuilds twice would see the
    // reports of both runs.
    bool rebuild() { return listing.rebuild(folder(), [this](const std::string& path) { broken.push_back(path); }); }
    std::string folder() const { return dir.file("save"); }

    test::TempDir dir;
    SaveListing listing;
    std::vector<std::string> broken;
};

// Times 50, 100, 100 and 300 give early, then b and c, then a. The tie at 100 is settled by the
// lower-case name: in raw bytes "B" and "c" would sort the same way, but the listed name must be
// "b".
TEST_F(SaveListingTest, SortsByTimeThenNameAndListsLowerCaseNames)
{
    ScopedLogger log;
    save("c.jpg", 100);
    save("B.JPG", 100);
    save("a.jpg", 300);
    save("early.Jpg", 50);
    ASSERT_TRUE(rebuild());
    ASSERT_EQ(names(), (std::vector<std::string>{"early", "b", "c", "a"}));
    EXPECT_EQ(listing.record(0)->fileTime, fileTimeFromUnixNs(50 * SECOND_NS));
    // The path names the file as it is on disk, so it opens.
    EXPECT_EQ(listing.record(1)->path, folder() + "/B.JPG");
    EXPECT_EQ(listing.record(2)->path, folder() + "/c.jpg");
    EXPECT_TRUE(broken.empty());
    ASSERT_GE(log->recordCount(), 1);
    EXPECT_EQ(log->record(0).text, "Find save files ...");
    EXPECT_EQ(log->record(0).channel, LOG_CHANNEL_SCRIPTS);
}

// Needs a file system that tells upper from lower case, as both files must exist side by side. The
// older file is kept, so the time does not decide; "S" comes before "s" in byte order.
TEST_F(SaveListingTest, ANameIsListedOnceWhateverItsCase)
{
    save("Save1.JPG", 10);
    save("save1.jpg", 20);
    ASSERT_TRUE(rebuild());
    ASSERT_EQ(names(), (std::vector<std::string>{"save1"}));
    EXPECT_EQ(listing.record(0)->path, folder() + "/Save1.JPG");
}

TEST_F(SaveListingTest, BrokenFilesAreReportedAndLeftOut)
{
    ScopedLogger log;
    save("good.jpg", 10);
    dir.write("save/short.jpg", std::string(1023, 'x'));
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(names(), (std::vector<std::string>{"good"}));
    const std::string path = folder() + "/short.jpg";
    EXPECT_EQ(broken, (std::vector<std::string>{path}));
    EXPECT_EQ(log->lastText(), "Ignore broken save file [" + path + "]");
    EXPECT_EQ(log->record(log->recordCount() - 1).kind, LOG_SYSERROR);
}

// SLOT.jpg comes first in byte order but cannot be read. Its name must not count as taken, or the
// good slot.jpg would be dropped as a duplicate.
TEST_F(SaveListingTest, ABrokenFileDoesNotHideAGoodOneOfTheSameName)
{
    dir.write("save/SLOT.jpg", std::string(2000, 'x'));
    save("slot.jpg", 10);
    ASSERT_TRUE(rebuild());
    ASSERT_EQ(names(), (std::vector<std::string>{"slot"}));
    EXPECT_EQ(listing.record(0)->path, folder() + "/slot.jpg");
    EXPECT_EQ(broken.size(), 1u);
}

TEST_F(SaveListingTest, OnlyJpgFilesAreLookedAt)
{
    // The files hold valid saves, so it is the name alone that rules out a wrong ending or an
    // empty stem.
    save("keep.jpg", 10);
    save("notes.txt", 10);
    save("old.jpg.tmp", 10);
    save(".jpg", 10);
    // Makes a directory whose name ends in .jpg. If the listing opened it or went inside, the
    // one-byte file would show up among the broken ones.
    dir.write("save/folder.jpg/inner.jpg", "x");
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(names(), (std::vector<std::string>{"keep"}));
    EXPECT_TRUE(broken.empty());
}

TEST_F(SaveListingTest, DisplayNameComesFromTheFooterOrTheFileName)
{
    save("titled.jpg", 10, u"Маяк");
    save("plain.jpg", 20);
    std::string bytes = dir.read("save/plain.jpg");
    // Flips a single bit 16 bytes before the end. The file must still count as a valid save, as
    // two records are expected, but its title now comes from the file name.
    bytes[bytes.size() - 16] ^= 0x01; // no name part
    dir.write("save/plain.jpg", bytes);
    touch("plain.jpg", 20);
    ASSERT_TRUE(rebuild());
    ASSERT_EQ(listing.count(), 2);
    EXPECT_EQ(listing.record(0)->displayName, u"Маяк");
    EXPECT_EQ(listing.record(1)->displayName, u"plain");
}

TEST_F(SaveListingTest, RebuildStartsAfreshAndAMissingFolderListsNothing)
{
    save("one.jpg", 10);
    ASSERT_TRUE(rebuild());
    ASSERT_EQ(listing.count(), 1);
    // A missing folder is a success with an empty list, and the record from the first rebuild must
    // be gone.
    EXPECT_TRUE(listing.rebuild(dir.file("missing"), nullptr));
    EXPECT_EQ(listing.count(), 0);
    EXPECT_EQ(listing.record(0), nullptr);
    EXPECT_EQ(listing.record(-1), nullptr);
}

TEST_F(SaveListingTest, RecordsCarryTheirDateAndTimeTexts)
{
    // Set before the rebuild, because the texts are made along with the record. The time
    // 1,700,000,000 is 22:13:20 UTC.
    test::ScopedEnvironment environment;
    environment.set("LC_ALL", "C").set("TZ", "UTC");
    save("dated.jpg", 1'700'000'000);
    ASSERT_TRUE(rebuild());
    ASSERT_EQ(listing.count(), 1);
    EXPECT_EQ(listing.record(0)->dateText, u"Tuesday 14 November 2023");
    EXPECT_EQ(listing.record(0)->timeText, u"22:13");
}

// Records are ordered by time, then by name, and one equal in both is refused. So z with time 1
// leads although its name is last.
TEST(SaveListing, InsertKeepsTheOrderAndDropsAnEqualRecord)
{
    ScopedLogger log;
    SaveListing listing;
    const auto record = [](const char* name, int64_t fileTime) {
        return std::make_unique<SaveRecord>(name, std::string("/x/") + name + ".jpg", fileTime, u"t");
    };
    EXPECT_TRUE(listing.insert(record("b", 5)));
    EXPECT_TRUE(listing.insert(record("a", 5)));
    EXPECT_TRUE(listing.insert(record("z", 1)));
    // The two bytes are one accented letter in UTF-8. The first, 0xC3, is above any ASCII byte, so
    // the name sorts after "b" when bytes are compared as unsigned.
    EXPECT_TRUE(listing.insert(record("\xC3\xA9", 5))); // byte order: after ASCII
    EXPECT_FALSE(listing.insert(record("a", 5)));
    ASSERT_EQ(listing.count(), 4);
    EXPECT_EQ(listing.record(0)->name, "z");
    EXPECT_EQ(listing.record(1)->name, "a");
    EXPECT_EQ(listing.record(2)->name, "b");
    EXPECT_EQ(listing.record(3)->name, "\xC3\xA9");
}

TEST(SaveRecord, DateAndTimeTextsFollowTheFileTime)
{
    test::ScopedEnvironment environment;
    environment.set("LC_ALL", "C").set("TZ", "UTC");
    struct Case {
        int64_t fileTime;
        std::u16string date;
        std::u16string time;
    };
    // Adding 59 seconds to 22:13:20 gives 22:14:19, shown as 22:14: seconds are cut off. File time
    // 0 is the start of 1601, the earliest time that has texts.
    const Case cases[] = {
        {FILE_TIME_UNIX_EPOCH, u"Thursday 1 January 1970", u"00:00"},
        {fileTimeFromUnixNs(1'700'000'000 * SECOND_NS), u"Tuesday 14 November 2023", u"22:13"},
        {fileTimeFromUnixNs(1'700'000'059 * SECOND_NS + 999), u"Tuesday 14 November 2023", u"22:14"},
        {0, u"Monday 1 January 1601", u"00:00"},
    };
    for (const Case& c : cases) {
        ScopedLogger log;
        const SaveRecord record("s", "/s.jpg", c.fileTime, u"S");
        EXPECT_EQ(record.dateText, c.date) << c.fileTime;
        EXPECT_EQ(record.timeText, c.time) << c.fileTime;
        EXPECT_EQ(log->recordCount(), 0);
    }
}

TEST(SaveRecord, TheLocalTimeZoneCounts)
{
    test::ScopedEnvironment environment;
    // POSIX time zones count westwards, so "UTC-3" lies three hours east of UTC. 22:13 becomes
    // 01:13 on the next day, which changes the date text too.
    environment.set("LC_ALL", "C").set("TZ", "UTC-3");
    const SaveRecord record("s", "/s.jpg", fileTimeFromUnixNs(1'700'000'000 * SECOND_NS), u"S");
    EXPECT_EQ(record.dateText, u"Wednesday 15 November 2023");
    EXPECT_EQ(record.timeText, u"01:13");
}

TEST(SaveRecord, ATimeBefore1601HasNoTexts)
{
    ScopedLogger log;
    SaveRecord record("s", "/s.jpg", FILE_TIME_UNIX_EPOCH, u"S");
    EXPECT_FALSE(record.dateText.empty());
    // The record already has texts, so this shows that a failed conversion clears them instead of
    // leaving the old date beside the new time.
    record.setFileTime(-1);
    EXPECT_EQ(record.fileTime, -1);
    EXPECT_TRUE(record.dateText.empty());
    EXPECT_TRUE(record.timeText.empty());
    EXPECT_EQ(log->lastText(), "Can't convert file time to system time");
}

} // namespace
} // namespace kv
