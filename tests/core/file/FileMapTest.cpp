/*
 * Tests mapping parts of a file into memory, with a map that owns the open file and views that
 * show a range of it. mapView maps the pages around the range, while mapWindow points into a
 * single mapping of the whole file. The map counts the views it has handed out, and each must be
 * given back before close, or close logs the leftover references. Ranges that do not lie inside
 * the file are refused with one log record.
 */
#include "core/file/FileMap.h"
#include "core/file/FileMapView.h"
#include "core/log/Logger.h"
#include "platform/file/FileMapping.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The term i * 7 repeats every 256 bytes, so alone it would look the same on each page. Adding i /
// 251 sets pages apart: byte 0 is 0 and byte 4,096 is 16, so a view of the wrong page shows up.
std::string numberedBytes(size_t n)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

TEST(FileMap, ViewsStartAtThePageBoundaryBelowTheOffset)
{
    test::TempDir dir;
    const std::string bytes = numberedBytes(80'000);
    dir.write("pack.bin", bytes);
    ScopedLogger log;
    FileMap map;
    ASSERT_TRUE(map.open(dir.file("pack.bin"), false));

    const size_t page = platform::mapGranularity();
    const struct {
        int64_t offset;
        int32_t size;
    } cases[] = {{70'000, 100}, {0, 1}, {4096, 4096}, {79'999, 1}, {1, 80'000 - 1}};
    for (const auto& c : cases) {
        FileMapView view;
        ASSERT_TRUE(map.mapView(view, c.offset, c.size)) << c.offset;
        // A mapping can begin only at a multiple of the granularity, so the view starts this many
        // bytes before the wanted offset and grows by as much.
        const auto skipped = static_cast<size_t>(c.offset) % page;
        EXPECT_EQ(view.bytes() - static_cast<const uint8_t*>(view.base()), static_cast<ptrdiff_t>(skipped));
        EXPECT_EQ(view.mappedLength(), static_cast<size_t>(c.size) + skipped);
        EXPECT_EQ(view.size(), c.size);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.bytes()), static_cast<size_t>(c.size)),
                  bytes.substr(static_cast<size_t>(c.offset), static_cast<size_t>(c.size)));
        EXPECT_EQ(map.references(), 1);
        EXPECT_TRUE(map.unmapView(view));
        EXPECT_EQ(map.references(), 0);
    }
    // 70,000 = 17 * 4,096 + 368, so the mapping covers 368 + 100 = 468 bytes. These fixed numbers
    // hold for 4,096-byte pages alone.
    if (page == 4096) {
        FileMapView view;
        ASSERT_TRUE(map.mapView(view, 70'000, 100));
        EXPECT_EQ(view.bytes() - static_cast<const uint8_t*>(view.base()), 368);
        EXPECT_EQ(view.mappedLength(), 468u);
        EXPECT_TRUE(map.unmapView(view));
    }
    EXPECT_EQ(log->recordCount(), 0);
}

TEST(FileMap, MappingAgainReplacesTheViewAndCountsReferences)
{
    test::TempDir dir;
    dir.write("pack.bin", numberedBytes(10'000));
    ScopedLogger log;
    FileMap map;
    ASSERT_TRUE(map.open(dir.file("pack.bin"), false));
    FileMapView first;
    FileMapView second;
    ASSERT_TRUE(map.mapView(first, 10, 10));
    ASSERT_TRUE(map.mapView(second, 20, 10));
    EXPECT_EQ(map.references(), 2);
    // Mapping into a view that is in use releases its old range first, so the count stays at 2.
    ASSERT_TRUE(map.mapView(first, 5000, 10));
    EXPECT_EQ(map.references(), 2);
    EXPECT_TRUE(map.unmapView(first));
    // Unmapping twice is refused and must not take away the reference that the second view still
    // holds.
    EXPECT_FALSE(map.unmapView(first));
    EXPECT_EQ(map.references(), 1);
    // The second view is still mapped here, so close logs it, yet it closes the map and sets the
    // count to 0.
    map.close();
    EXPECT_EQ(log->lastText().find("Can't delete memory map handler"), 0u);
    EXPECT_NE(log->lastText().find("not all references released"), std::string::npos);
    EXPECT_EQ(map.references(), 0);
    EXPECT_FALSE(map.isOpen());
}

TEST(FileMap, WindowsPointIntoOneMappingOfTheWholeFile)
{
    test::TempDir dir;
    const std::string bytes = numberedBytes(20'000);
    dir.write("pack.bin", bytes);
    ScopedLogger log;
    // Declared outside the block so that it outlives the map it comes from.
    FileMapView kept;
    {
        FileMap map;
        ASSERT_TRUE(map.open(dir.file("pack.bin"), false));
        FileMapView first;
        FileMapView second;
        ASSERT_TRUE(map.mapWindow(first, 70, 100));
        // 9,000 + 11,000 = 20,000, so this window ends exactly at the end of the file.
        ASSERT_TRUE(map.mapWindow(second, 9000, 11'000));
        EXPECT_EQ(map.references(), 2);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.bytes()), 100), bytes.substr(70, 100));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.bytes()), 11'000), bytes.substr(9000));
        EXPECT_EQ(second.bytes() - first.bytes(), 9000 - 70) << "one mapping";
        const auto skipped = static_cast<ptrdiff_t>(9000 % platform::mapGranularity());
        EXPECT_EQ(second.bytes() - static_cast<const uint8_t*>(second.base()), skipped);
        // 19,990 + 11 is one byte too far. The failed call has already released the view's earlier
        // window, which is why the count falls from 2 to 1.
        EXPECT_FALSE(map.mapWindow(first, 19'990, 11));
        EXPECT_EQ(log->lastText().find("Cannot open file map at"), 0u);
        EXPECT_FALSE(first.mapped());
        EXPECT_EQ(map.references(), 1);
        EXPECT_TRUE(map.unmapView(second));
        ASSERT_TRUE(map.mapWindow(kept, 5, 10));
        map.close();
        EXPECT_NE(log->lastText().find("not all references released"), std::string::npos);
    }
    // A window keeps the whole-file mapping alive after its map is gone.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.bytes()), 10), bytes.substr(5, 10));
}

TEST(FileMap, AWriteModeViewWritesThroughToTheFile)
{
    test::TempDir dir;
    dir.write("data.bin", std::string(8192, 'a'));
    {
        FileMap map;
        ASSERT_TRUE(map.open(dir.file("data.bin"), true));
        EXPECT_TRUE(map.writeMode());
        FileMapView view;
        ASSERT_TRUE(map.mapView(view, 5000, 3));
        // Bytes 0 and 2 of the view are changed and byte 1 is left alone, so "aaa" must become
        // "xaz" in the file.
        view.writableBytes()[0] = 'x';
        view.writableBytes()[2] = 'z';
        EXPECT_TRUE(map.unmapView(view));
    }
    const std::string text = dir.read("data.bin");
    EXPECT_EQ(text.substr(5000, 3), "xaz");
}

TEST(FileMap, FailuresAreLoggedAndRefused)
{
    test::TempDir dir;
    dir.write("small.bin", "0123456789");
    ScopedLogger log;
    FileMap map;
    FileMapView view;

    EXPECT_FALSE(map.mapView(view, 0, 1));
    EXPECT_EQ(log->lastText(), "Can't create new map: open mapping file first");

    EXPECT_FALSE(map.open(dir.file("missing.bin"), false));
    EXPECT_EQ(log->lastText(), "Cannot open map file [" + dir.file("missing.bin") + "]");
    EXPECT_FALSE(map.open(dir.path(), true));
    EXPECT_EQ(log->lastText(), "Cannot open map file [" + dir.path() + "] (write mode)");

    ASSERT_TRUE(map.open(dir.file("small.bin"), false));
    // The refused second open leaves the map on small.bin, which the range checks below rely on.
    EXPECT_FALSE(map.open(dir.file("small.bin"), false));
    EXPECT_EQ(log->lastText(), "Can't twice open memory map to [" + dir.file("small.bin") + "]");

    // The file has 10 bytes, so offset 10 is already outside, even for one byte. With 4 +
    // 0x7FFFFFFF the end does not fit in 32 bits, so the check must not let that sum wrap around.
    const struct {
        int64_t offset;
        int32_t size;
        const char* what;
    } outside[] = {
        {0, 11, "one byte past the end"},  {10, 1, "starting at the end"},   {-1, 2, "negative offset"},
        {0, 0, "empty view"},              {0, -5, "negative size"},         {1LL << 40, 1, "far beyond"},
        {4, 0x7FFFFFFF, "hostile size"},
    };
    for (const auto& c : outside) {
        const int32_t before = log->recordCount();
        EXPECT_FALSE(map.mapView(view, c.offset, c.size)) << c.what;
        EXPECT_EQ(log->recordCount(), before + 1) << c.what;
        EXPECT_EQ(log->lastText().find("Cannot open file map at"), 0u) << c.what;
        EXPECT_FALSE(view.mapped());
    }
    // Refused mappings must not leave a reference behind.
    EXPECT_EQ(map.references(), 0);
}

} // namespace
} // namespace kv
