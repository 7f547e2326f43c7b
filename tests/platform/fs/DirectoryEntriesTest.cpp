/*
 * Checks directory listing, file times and directory syncing against real files in a temporary
 * folder. The times are set first and then read back through the listing, and the failing paths
 * must give an empty list or false.
 */
#include "platform/fs/FileSystem.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::platform {
namespace {

TEST(DirectoryEntries, ListsNamesKindsAndTimesInByteOrder)
{
    test::TempDir dir;
    dir.write("b.jpg", "b");
    dir.write("B.JPG", "B");
    dir.write("sub/inner.txt", "x");
    constexpr int64_t WHEN = 1'700'000'000'123'456'789LL;
    // The times are set after the last write, since writing a file again would renew its time.
    ASSERT_TRUE(setLastWriteTimeNs(dir.file("b.jpg"), WHEN));
    ASSERT_TRUE(setLastWriteTimeNs(dir.file("B.JPG"), -5'000'000'000LL)) << "before 1970";

    const std::vector<DirectoryEntry> entries = listDirectoryEntries(dir.path());
    // Three entries, not four: inner.txt lies inside sub, so the listing does not descend. 'B'
    // (0x42) sorts before 'b' (0x62), which sorts before 's' (0x73).
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "B.JPG");
    EXPECT_EQ(entries[1].name, "b.jpg");
    EXPECT_EQ(entries[2].name, "sub");
    EXPECT_FALSE(entries[0].isDirectory);
    EXPECT_TRUE(entries[2].isDirectory);
    EXPECT_EQ(entries[0].lastWriteNs, -5'000'000'000LL);
    EXPECT_EQ(entries[1].lastWriteNs, WHEN);
    EXPECT_EQ(entries[1].lastWriteNs, lastWriteTimeNs(dir.file("b.jpg")));
}

TEST(DirectoryEntries, AMissingFolderOrFileGivesNothing)
{
    test::TempDir dir;
    dir.write("file", "x");
    EXPECT_TRUE(listDirectoryEntries(dir.file("missing")).empty());
    EXPECT_TRUE(listDirectoryEntries(dir.file("file")).empty());
    EXPECT_FALSE(setLastWriteTimeNs(dir.file("missing"), 0));
    EXPECT_TRUE(syncDirectory(dir.path()));
    EXPECT_FALSE(syncDirectory(dir.file("missing")));
}

} // namespace
} // namespace kv::platform
