// The poses of a scene's data file (.ms4), as kvscene writes them from pose
// lines: read back by the engine's scene data reader through the reader the
// scene layer installs, kind for kind in file order; a pose count beyond the
// bytes left, a record that is not a pose and a record cut short are refused
// with the instance gone.
#include "core/log/Logger.h"
#include "core/resource/kinds/KvSceneDataInstance.h"
#include "kvscene/SceneFileWriter.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/ScenePoses.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace kv {
namespace {

const char* const POSED_SCENE = "scene cove\n"
                                "pose Point view 0 1.5 4\n"
                                "pose Trigger door 1 0 -2\n"
                                "pose Model keeper 2.5 0 0.75\n"
                                "pose Camera overlook 0 3 6\n"
                                "pose Volume shallows -1 0 -1\n";

// magic, the name "cove" and the model, sprite and light counts stand before
// the pose count; the empty visibility block ends the file.
constexpr size_t POSE_COUNT_AT = 4 + 1 + 4 + 4 + 4 + 4;
constexpr size_t FIRST_RECORD_AT = POSE_COUNT_AT + 4;
constexpr size_t VISIBILITY_BYTES = 8;

class ScenePosesTest : public ::testing::Test {
protected:
    void SetUp() override { installScenePoseReader(); }

    static std::string posedFile()
    {
        SceneSourceResult compiled = compileSceneSource(POSED_SCENE);
        EXPECT_EQ(compiled.problems, std::vector<std::string> {});
        EXPECT_TRUE(compiled.written);
        return test::contentsOf(compiled.bytes);
    }

    static int32_t load(const std::string& bytes, std::unique_ptr<KvSceneDataInstance>& out)
    {
        MemoryStream stream = test::memoryStreamOf(bytes);
        return KvSceneDataInstance::loadHeader(out, "cove", stream);
    }
};

TEST_F(ScenePosesTest, PosesOfEveryWrittenKindReadBackInFileOrder)
{
    ScopedLogger log;
    const std::string bytes = posedFile();
    std::unique_ptr<KvSceneDataInstance> read;
    ASSERT_EQ(load(bytes, read), static_cast<int32_t>(bytes.size())) << log->lastText();
    ASSERT_TRUE(read);
    const ScenePoses* poses = scenePosesOf(*read);
    ASSERT_NE(poses, nullptr);
    const struct {
        const char* name;
        KvPoseKind kind;
        Vector3 at;
    } expected[] = {
        {"view", KVPOSE_POINT, {0.0f, 1.5f, 4.0f}},       {"door", KVPOSE_TRIGGER, {1.0f, 0.0f, -2.0f}},
        {"keeper", KVPOSE_MODEL, {2.5f, 0.0f, 0.75f}},    {"overlook", KVPOSE_CAMERA, {0.0f, 3.0f, 6.0f}},
        {"shallows", KVPOSE_VOLUME, {-1.0f, 0.0f, -1.0f}},
    };
    ASSERT_EQ(poses->count(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const KvPose& pose = *poses->poses[i];
        EXPECT_EQ(pose.name(), expected[i].name);
        EXPECT_EQ(pose.kind(), expected[i].kind);
        EXPECT_EQ(pose.pose, PoseMatrix::translation(expected[i].at));
    }
    // The kind's own fields travel too: a Model pose keeps its initial scale.
    Vector3 size;
    ASSERT_TRUE(poses->poses[2]->getSize(size));
    EXPECT_EQ(size, (Vector3 {1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(log->recordCount(), 0);

    // Written again, the scene is the same file.
    MemoryStream again;
    ASSERT_TRUE(writeSceneFile(*read, again));
    EXPECT_EQ(test::contentsOf(again), bytes);

    read->release();
    EXPECT_EQ(scenePosesOf(*read), nullptr);
}

std::string withPoseCount(std::string bytes, int32_t count)
{
    std::memcpy(bytes.data() + POSE_COUNT_AT, &count, sizeof count);
    return bytes;
}

TEST_F(ScenePosesTest, HostileCountsAndRecordsAreRefusedWithTheirMessage)
{
    const std::string whole = posedFile();
    std::string notAPose = whole;
    notAPose[FIRST_RECORD_AT] ^= 0x01;
    const std::string lost = "Can't read scene data [cove]: its 5 poses";
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> messages;
    } cases[] = {
        // Five records and the visibility block cannot hold 100 of the
        // smallest records.
        {"a count beyond the bytes left", withPoseCount(whole, 100),
         {"Can't read scene data: invalid element count 100"}},
        {"a count above 2^31", withPoseCount(whole, -3), {"Can't read scene data: invalid element count -3"}},
        {"a count the bytes hold but the records do not", withPoseCount(whole, 6),
         {"Can't read scene pose 5 of 6", "Can't read scene data [cove]: its 6 poses"}},
        {"a record that is not a pose", notAPose, {"Can't read scene pose 0 of 5", lost}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogger log;
        std::unique_ptr<KvSceneDataInstance> out;
        EXPECT_EQ(load(c.bytes, out), -1);
        EXPECT_EQ(out, nullptr);
        std::vector<std::string> texts;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            texts.push_back(log->record(i).text);
        // The stream's own report of a short read may stand first.
        ASSERT_GE(texts.size(), c.messages.size());
        EXPECT_EQ(std::vector<std::string>(texts.end() - static_cast<std::ptrdiff_t>(c.messages.size()), texts.end()),
                  c.messages);
    }
}

TEST_F(ScenePosesTest, ARecordCutShortAnywhereIsRefused)
{
    const std::string whole = posedFile();
    for (size_t size = FIRST_RECORD_AT; size < whole.size() - VISIBILITY_BYTES; ++size) {
        SCOPED_TRACE(size);
        ScopedLogger log;
        // The visibility block follows the cut, so the pose count still fits
        // what is left but the records end early.
        std::string cut = whole.substr(0, size) + whole.substr(whole.size() - VISIBILITY_BYTES);
        std::unique_ptr<KvSceneDataInstance> out;
        EXPECT_LT(load(cut, out), 0);
        EXPECT_EQ(out, nullptr);
        EXPECT_GT(log->recordCount(), 0) << "a cut record is reported";
    }
}

} // namespace
} // namespace kv
