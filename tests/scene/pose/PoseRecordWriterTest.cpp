// kvscene's pose writer: the text form of every kind becomes the binary
// records the engine reads, in source order; a refused record is reported
// and skipped, and a line where no record can begin does not stop (or
// endlessly repeat) the reading.
#include "core/log/Logger.h"
#include "kvscene/PoseRecordWriter.h"
#include "scene/pose/SamplePoses.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Reads from the start of the stream until its end or the first record that fails to load. A
// failure is not reported here; it shows as a list that is too short, which is why callers assert
// the size before indexing.
std::vector<std::unique_ptr<KvPose>> loadWrittenPoses(MemoryStream& bytes)
{
    std::vector<std::unique_ptr<KvPose>> poses;
    (void)bytes.setPosition(0);
    while (bytes.tell() < bytes.size()) {
        std::unique_ptr<KvPose> pose;
        if (KvPose::load(bytes, pose) < 0)
            break;
        poses.push_back(std::move(pose));
    }
    return poses;
}

TEST(PoseRecordWriter, WritesEveryKindInSourceOrder)
{
    std::vector<std::unique_ptr<KvPose>> poses;
    // Goes through the kinds backwards, so that a writer which sorted or grouped records by kind
    // would fail the comparison by position.
    for (int32_t kind = KVPOSE_KIND_COUNT - 1; kind >= 0; --kind)
        poses.push_back(test::samplePose(static_cast<KvPoseKind>(kind), poseKindName(kind).data()));
    MemoryStream text;
    ASSERT_TRUE(printPoseSource(poses, text));
    const ScopedLogger log;
    SceneSourceResult result = compilePoseSource(test::contentsOf(text), "poses.txt");
    EXPECT_TRUE(result.written);
    // The message is built only when the check fails, and then the list has a first entry, so
    // front() is never called on an empty list.
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();
    const std::vector<std::unique_ptr<KvPose>> written = loadWrittenPoses(result.bytes);
    ASSERT_EQ(written.size(), poses.size());
    // Compares the binary records byte for byte, so a field lost on the way through the text shows
    // up even when the names agree.
    for (size_t i = 0; i < poses.size(); ++i)
        EXPECT_EQ(test::poseRecordOf(*written[i]), test::poseRecordOf(*poses[i])) << poses[i]->name();
}

TEST(PoseRecordWriter, SkipsRefusedRecordsAndStrayLines)
{
    const std::string good = test::poseTextOf(*test::samplePose(KVPOSE_TRIGGER, "door"));
    // Has a stray line before the first good record and a refused "Door" record directly before
    // the last one, with no blank line between, so the reader must find the next beginning by
    // itself.
    const std::string text = "stray line\r\n" + good + "\r\n\r\ntype Door\r\nid x\r\n" +
                             test::poseTextOf(*test::samplePose(KVPOSE_POINT, "aim"));
    const ScopedLogger log;
    SceneSourceResult result = compilePoseSource(text, "poses.txt");
    // Problems do not stop the output: the bytes are still written and hold the two good records.
    EXPECT_TRUE(result.written);
    EXPECT_FALSE(result.problems.empty());
    const std::vector<std::unique_ptr<KvPose>> written = loadWrittenPoses(result.bytes);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]->name(), "door");
    EXPECT_EQ(written[1]->name(), "aim");
}

TEST(PoseRecordWriter, RefusesToPrintAPointListTooLongForALine)
{
    std::vector<std::unique_ptr<KvPose>> poses;
    poses.push_back(test::samplePose(KVPOSE_VOLUME, "area"));
    // The cast is valid because samplePose made a Volume. The added points are default ones; only
    // their number, 85, matters here.
    static_cast<KvPose_Volume&>(*poses.back()).points.points.resize(85);
    const ScopedLogger log;
    MemoryStream text;
    EXPECT_FALSE(printPoseSource(poses, text));
}

} // namespace
} // namespace kv
