/*
 * Checks Logger from its calls through to the bytes on disk. A typical test gives the logger a
 * path in a temporary folder, enables it, logs, calls closeFiles and only then reads the file
 * back, cutting it into lines after the header. Records exist in memory apart from the file, so
 * recordCount and lastText answer even when nothing has been enabled or the file can't be made.
 */
#include "core/log/Logger.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

namespace kv {
namespace {

// Everything after the stamp "YYYY-MM-DD HH-MM-SS" of each line.
std::vector<std::string> linesAfterStamp(const std::string& text)
{
    // The lines come back whole, stamp included; callers drop its 19 characters with substr(19).
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        // A tail without its line ending is dropped, so a line cut short shows up as a wrong
        // count.
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(Logger, EntryPointsWriteTheirKindLabelAndErrorsReturnFalse)
{
    test::TempDir dir;
    Logger log;
    log.setFilePath(dir.file("log/game.log"));
    log.enable();

    log.info("plain %d", 1);
    log.warning("careful");
    EXPECT_FALSE(log.systemError("broken [%s]", "door"));
    EXPECT_FALSE(log.error("general"));
    EXPECT_FALSE(log.resourceError("res"));
    EXPECT_FALSE(log.scriptError("script"));
    log.systemInfo("%s", "");
    log.closeFiles();

    const std::string text = dir.read("log/game.log");
    // The first line break ends the header line and the other two leave blank lines, so records
    // start right after it.
    const std::string header = "Source from [" + dir.file("log/game.log") + "]\r\n\r\n\r\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    const auto lines = linesAfterStamp(text.substr(header.size()));
    // Labels are padded so that the bar stays in one column. A resource error shares the system
    // error's label, while a script error has the general one.
    const std::vector<std::string> expected = {
        "  Info     | plain 1",     "  Warning  | careful", "  SysError | broken [door]", "  Error    | general",
        "  SysError | res",         "  Error    | script",  "  Info     | INVALID MESSAGE (EXCEPTION)",
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // substr(19) throws on a shorter line, so stop here with the line shown. In the stamp,
        // index 4 follows the year and index 13 the hour.
        ASSERT_GE(lines[i].size(), 19u) << lines[i];
        EXPECT_EQ(lines[i][4], '-');
        EXPECT_EQ(lines[i][13], '-');
        EXPECT_EQ(lines[i].substr(19), expected[i]) << "line " << i;
    }
}

TEST(Logger, RecordsWaitUntilEnabledThenAllAreWrittenInOrder)
{
    test::TempDir dir;
    Logger log;
    log.setFilePath(dir.file("game.log"));
    for (int i = 0; i < 300; ++i)
        log.info("queued %d", i);
    EXPECT_TRUE(dir.read("game.log").empty());

    log.enable();
    log.info("after");
    log.closeFiles();

    const std::string text = dir.read("game.log");
    // The three line breaks that end the header take 6 characters; the first record follows them.
    const auto lines = linesAfterStamp(text.substr(text.find("\r\n\r\n\r\n") + 6));
    ASSERT_EQ(lines.size(), 301u);
    EXPECT_EQ(lines[0].substr(19), "  Info     | queued 0");
    EXPECT_EQ(lines[299].substr(19), "  Info     | queued 299");
    EXPECT_EQ(lines[300].substr(19), "  Info     | after");
}

TEST(Logger, EachRunReplacesTheOldLog)
{
    test::TempDir dir;
    dir.write("game.log", "old run\r\n");
    Logger log;
    log.setFilePath(dir.file("game.log"));
    log.enable();
    log.info("new run");
    log.closeFiles();
    const std::string text = dir.read("game.log");
    EXPECT_EQ(text.find("old run"), std::string::npos);
    EXPECT_NE(text.find("new run"), std::string::npos);
}

TEST(Logger, AFolderThatCannotBeMadeKeepsTheLogInMemory)
{
    test::TempDir dir;
    // A plain file holds the folder's name, so the path below it can't be created.
    dir.write("blocker", "a file where the folder should be");
    Logger log;
    log.setFilePath(dir.file("blocker/log/game.log"));
    log.enable();
    log.info("still kept");
    EXPECT_EQ(log.recordCount(), 1);
    EXPECT_EQ(log.lastText(), "still kept");
}

TEST(Logger, LongMessagesAreCutToTheBufferAndNeverUsedAsFormats)
{
    Logger log;
    // As an argument this text is plain data. Were the result formatted again, each %s would read
    // an argument that isn't there and %n would write through one.
    const std::string hostile = "%s%s%n" + std::string(20000, 'x');
    log.info("%s", hostile.c_str());
    // One character of the buffer goes to the terminating zero.
    EXPECT_EQ(log.lastText().size(), static_cast<size_t>(Logger::MESSAGE_CAPACITY - 1));
    EXPECT_EQ(log.lastText().substr(0, 6), "%s%s%n");
}

TEST(Logger, ConcurrentAppendsKeepEveryRecord)
{
    test::TempDir dir;
    Logger log;
    log.setFilePath(dir.file("game.log"));
    log.enable();
    constexpr int PER_THREAD = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < PER_THREAD; ++i)
                log.info("thread %d message %d", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    // Close only after the joins, when no thread can still append.
    log.closeFiles();
    // 4 × 500 = 2000 records, counted in memory and then as lines in the file; the order between
    // threads is left open.
    EXPECT_EQ(log.recordCount(), 4 * PER_THREAD);
    const std::string text = dir.read("game.log");
    EXPECT_EQ(linesAfterStamp(text.substr(text.find("\r\n\r\n\r\n") + 6)).size(), 4u * PER_THREAD);
}

} // namespace
} // namespace kv
