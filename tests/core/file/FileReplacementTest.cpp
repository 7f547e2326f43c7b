/*
 * Checks that a file is replaced as a whole or not at all. New contents go to a temporary file
 * beside the target, named with an added ".tmp", and a commit puts that file in the target's
 * place. Tests either drive a FileReplacement by hand through create, stream and commit, or call
 * replaceFile, which runs a writer callback and commits if it returns true. After a failure they
 * look at the old contents and at whether the temporary is gone. Two tests write real save files
 * this way.
 */
#include "core/file/FileReplacement.h"

#include "core/log/Logger.h"
#include "core/session/SaveFile.h"
#include "core/stream/FileStream.h"
#include "platform/fs/FileSystem.h"
#include "core/session/SaveSamples.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// A short write counts as a failure: the result is true only if the stream reports the full length
// of the text.
bool writeText(DataStream& stream, const std::string& text)
{
    return stream.write(text.data(), static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size());
}

class FileReplacementTest : public ::testing::Test {
protected:
    // The target exists before each test, so a failed replacement has old contents that it could
    // damage.
    void SetUp() override { dir.write("slot.jpg", "old contents"); }
    std::string target() const { return dir.file("slot.jpg"); }
    bool temporaryLeft() const { return platform::fileExists(target() + ".tmp"); }

    test::TempDir dir;
};

TEST_F(FileReplacementTest, ACommitReplacesTheFile)
{
    auto replacement = FileReplacement::create(target());
    ASSERT_TRUE(replacement);
    EXPECT_EQ(replacement->temporaryPath(), target() + ".tmp");
    ASSERT_TRUE(writeText(replacement->stream(), "new"));
    EXPECT_EQ(dir.read("slot.jpg"), "old contents") << "untouched until the commit";
    EXPECT_TRUE(replacement->commit());
    EXPECT_EQ(dir.read("slot.jpg"), "new");
    EXPECT_FALSE(temporaryLeft());
}

TEST_F(FileReplacementTest, CreatesTheFileWhenThereWasNone)
{
    EXPECT_TRUE(replaceFile(dir.file("fresh.jpg"), [](DataStream& out) { return writeText(out, "first"); }));
    EXPECT_EQ(dir.read("fresh.jpg"), "first");
}

TEST_F(FileReplacementTest, AnUnfinishedReplacementKeepsTheOldFile)
{
    {
        // The inner block ends without a commit, so destroying the object is what has to remove
        // the temporary file.
        auto replacement = FileReplacement::create(target());
        ASSERT_TRUE(replacement);
        writeText(replacement->stream(), "half");
    }
    EXPECT_EQ(dir.read("slot.jpg"), "old contents");
    EXPECT_FALSE(temporaryLeft());

    // The text is written first and the callback then reports failure through `&& false`. Data has
    // already reached the stream by the time the replacement is given up.
    EXPECT_FALSE(replaceFile(target(), [](DataStream& out) { return writeText(out, "half") && false; }));
    EXPECT_EQ(dir.read("slot.jpg"), "old contents");
    EXPECT_FALSE(temporaryLeft());
}

TEST_F(FileReplacementTest, AFailedSaveKeepsThePreviousSave)
{
    test::SaveSample sample;
    // The old contents are the bytes of a complete save, so the comparison at the end shows that
    // the player's earlier save survived byte for byte.
    const std::string previous = test::saveFileBytes(sample);
    dir.write("slot.jpg", previous);
    ScopedLogger log;
    // An empty title fails at the footer, after the screenshot and the state
    // were written.
    const bool saved = replaceFile(target(), [&](DataStream& out) {
        SaveHeader header;
        header.image = test::imageOf(16, 16, 3, test::patternPixels(16, 16, 3));
        return SaveFile::writeSave(out, header, test::memoryStreamOf("new state"), u"") == SAVE_WRITE_OK;
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(log->lastText(), "Can't write save game footer: localized name empty");
    EXPECT_EQ(dir.read("slot.jpg"), previous);
    EXPECT_FALSE(temporaryLeft());
}

TEST_F(FileReplacementTest, ATemporaryThatCannotBeCreatedFailsBeforeWriting)
{
    ScopedLogger log;
    // Writing a file inside "slot.jpg.tmp" makes that name a folder, so no file can be opened
    // under it.
    dir.write("slot.jpg.tmp/blocker", "x"); // a folder where the .tmp would go
    EXPECT_FALSE(FileReplacement::create(target()));
    bool called = false;
    // The assignment records the call and also returns true. If the callback did run, its own
    // result could not be the cause of the expected failure.
    EXPECT_FALSE(replaceFile(target(), [&](DataStream&) { return called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(log->lastText(), "Can't create file [" + target() + ".tmp]");
    EXPECT_EQ(dir.read("slot.jpg"), "old contents");
    // Cleaning up after the failure must not touch something that the replacement did not create
    // itself.
    EXPECT_EQ(dir.read("slot.jpg.tmp/blocker"), "x");
}

TEST_F(FileReplacementTest, AFailedRenameRemovesTheTemporary)
{
    ScopedLogger log;
    dir.write("folder.jpg/inside", "x"); // a folder cannot be replaced by a file
    const std::string path = dir.file("folder.jpg");
    auto replacement = FileReplacement::create(path);
    ASSERT_TRUE(replacement);
    writeText(replacement->stream(), "new");
    EXPECT_FALSE(replacement->commit());
    EXPECT_EQ(log->lastText(), "Can't replace file [" + path + "] with [" + path + ".tmp]");
    // Checked while `replacement` is still alive, so the failed commit itself has removed the
    // temporary and did not leave it to the destructor.
    EXPECT_FALSE(platform::fileExists(path + ".tmp"));
    EXPECT_EQ(dir.read("folder.jpg/inside"), "x");
    EXPECT_FALSE(replacement->commit()) << "at most one commit";
}

TEST_F(FileReplacementTest, AWrittenSaveReadsBackFromItsFile)
{
    test::SaveSample sample;
    ASSERT_TRUE(replaceFile(target(), [&](DataStream& out) {
        SaveHeader header;
        header.image = test::imageOf(sample.width, sample.height, 3,
                                     test::patternPixels(sample.width, sample.height, 3));
        header.gameTime = sample.gameTime;
        return SaveFile::writeSave(out, header, test::memoryStreamOf(sample.state), sample.displayName) ==
               SAVE_WRITE_OK;
    }));
    // Opens the finished file afresh from disk, so the save is read as a later load would find it
    // and not from the stream it was written to.
    const auto file = FileStream::openRead(target());
    ASSERT_TRUE(file);
    SaveHeader header;
    MemoryStream state;
    std::u16string name;
    ASSERT_TRUE(SaveFile::readSave(*file, header, state, &name));
    EXPECT_EQ(test::contentsOf(state), sample.state);
    EXPECT_EQ(header.gameTime, sample.gameTime);
    EXPECT_EQ(name, sample.displayName);
}

} // namespace
} // namespace kv
