// Scene data files (.ms4) as kvscene's writer makes them: read back record
// for record, and every file altered at a named offset (a hostile name
// length or count, a record of a kind not read yet, light records or poses
// without their reader, a file cut short)
// refused with its message, the instance gone and nothing allocated for what
// the file claims.
#include "core/resource/ResourceGame.h"
#include "core/resource/kinds/KvSceneDataInstance.h"
#include "kvscene/SceneFileWriter.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kv {
namespace {

// Builds one small scene in memory, writes it to bytes with the scene writer and feeds those
// bytes, whole or altered, to KvSceneDataInstance::loadHeader. harbourScene is the common input,
// sceneFile turns it into bytes, and HarbourLayout gives the offsets at which withInt32 and
// withByte overwrite single fields. The offsets are worked out by hand from the names and counts
// in harbourScene, so a changed name length, rule or placement there must be followed in
// HarbourLayout. A good load returns the number of bytes read, a refused one a negative value and
// a null instance. What was logged is part of each result, so every load runs under its own
// ScopedLogger.
constexpr const char* SCENE_NAME = "harbour";

// Fills only the names and a pure translation; properties stay as a new record has them, and a
// caller that wants a rotation sets it afterwards.
SceneModelRecord sceneModel(const char* name, const char* data, const Vector3& at)
{
    SceneModelRecord record;
    record.name = makeShortName(name);
    record.modelName = makeShortName(data);
    record.pose = PoseMatrix::translation(at);
    return record;
}

// One model with properties of every kind, a plain one and a sprite.
KvSceneDataInstance harbourScene()
{
    // The boat carries filled and empty light rules, a rule and two animations, so the reader
    // meets every nested list, while the sea shows that a model without them reads back too.
    KvSceneDataInstance scene;
    scene.name = makeShortName(SCENE_NAME);
    SceneModelRecord& boat = scene.models.emplace_back(sceneModel("boat", "rowboat", {1.0f, 0.0f, -2.5f}));
    // The rotation goes in after sceneModel has set the translation, so the comparison of the read
    // pose covers both parts and not just an identity rotation.
    boat.pose.rotation = PoseMatrix::fromAxisAngle(0.5f, {0.0f, 1.0f, 0.0f});
    boat.properties.textureSet = 3;
    // Two of the four names are empty on purpose. An empty name still takes its length byte in the
    // file, which is why HarbourLayout steps over 5 + 1 + 5 + 1 bytes here.
    boat.properties.lightRules = {makeShortName("dawn"), ShortName {}, makeShortName("dusk"), ShortName {}};
    // This reference and the one to the boat point into lists that can move their records when
    // they grow. Both must be done with before the sea is added to the models below.
    ModelAnimationRule& rule = boat.properties.rules.emplace_back();
    rule.id = makeShortName("idle");
    rule.animations.push_back({makeShortName("rock"), 0x5u, 0.75f});
    rule.animations.push_back({makeShortName("bob"), 0x0u, 1.0f});
    scene.models.push_back(sceneModel("sea", "sea", {}));
    SceneSpriteRecord& screen = scene.sprites.emplace_back();
    // Both sprite names have 6 characters, and spriteCount() in HarbourLayout counts back over
    // exactly that length.
    screen.name = makeShortName("screen");
    screen.spriteName = makeShortName("screen");
    screen.pose = PoseMatrix::translation({0.0f, 2.0f, -3.0f});
    return scene;
}

// Uses EXPECT and not ASSERT because a gtest ASSERT can only leave a function that returns void.
// After a failed write the caller goes on with whatever bytes the stream holds.
std::string sceneFile(const KvSceneDataInstance& scene)
{
    MemoryStream out;
    EXPECT_TRUE(writeSceneFile(scene, out));
    return test::contentsOf(out);
}

// Works on its own copy, so the caller's file stays whole for the next case. The bytes are copied
// with memcpy because the offsets follow names of odd lengths and need not be aligned, such as 77
// for the property magic. The offset is not checked: four bytes must exist from there on.
std::string withInt32(std::string bytes, size_t offset, int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

// Changes one byte of a copy. The cast keeps the bit pattern, so a length of 200 arrives as 200
// when the reader takes the byte as unsigned, even where char is signed.
std::string withByte(std::string bytes, size_t offset, uint8_t value)
{
    bytes[offset] = static_cast<char>(value);
    return bytes;
}

// Keeps the order of logging, so a comparison with a list also fails on an extra message or a
// changed order.
std::vector<std::string> loggedTexts(Logger& log)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < log.recordCount(); ++i)
        texts.push_back(log.record(i).text);
    return texts;
}

TEST(KvSceneDataInstance, WrittenScenesReadBackRecordForRecord)
{
    ScopedLogger log;
    const KvSceneDataInstance scene = harbourScene();
    const std::string bytes = sceneFile(scene);
    MemoryStream stream = test::memoryStreamOf(bytes);
    std::unique_ptr<KvSceneDataInstance> read;
    // The return value must equal the file's size: a reader that stopped early or skipped a block
    // would give another number even if the records matched.
    ASSERT_EQ(KvSceneDataInstance::loadHeader(read, SCENE_NAME, stream), static_cast<int32_t>(bytes.size()))
        << log->lastText();
    ASSERT_TRUE(read);
    EXPECT_EQ(shortNameView(read->name), SCENE_NAME);
    EXPECT_EQ(read->models, scene.models);
    EXPECT_EQ(read->sprites, scene.sprites);
    // Names the most deeply nested value outright, so the check does not rest on the records' own
    // comparison alone.
    EXPECT_EQ(shortNameView(read->models[0].properties.rules[0].animations[1].name), "bob");
    EXPECT_EQ(log->recordCount(), 0);

    // A scene without placements is the header, four counts and the empty
    // visibility block.
    KvSceneDataInstance empty;
    MemoryStream none = test::memoryStreamOf(sceneFile(empty));
    // 29 bytes: the magic of 4, one length byte for the empty name, and six counts of 4 for
    // models, sprites, lights, poses, areas and portals.
    EXPECT_EQ(none.size(), 4 + 1 + 6 * 4);
    // The pointer still holds the harbour scene from the load above, so the empty lists below also
    // show that the new instance takes its place.
    ASSERT_EQ(KvSceneDataInstance::loadHeader(read, "", none), none.size());
    EXPECT_TRUE(read->models.empty());
    EXPECT_TRUE(read->sprites.empty());
}

// Offsets of the harbour file's fields, from the layout its writer follows.
struct HarbourLayout {
    explicit HarbourLayout(size_t size) : fileSize(size) {}

    static constexpr size_t NAME_LENGTH = 4;
    // The name starts at 5 and "harbour" has 7 characters, so the model count stands at 12.
    static constexpr size_t MODEL_COUNT = 5 + 7;
    static constexpr size_t BOAT_NAME_LENGTH = MODEL_COUNT + 4;
    static constexpr size_t BOAT_DATA_NAME_LENGTH = BOAT_NAME_LENGTH + 1 + 4;
    // Past the data name's length byte at 21, the 7 characters of "rowboat" and a placement of 48
    // bytes, which gives 77.
    static constexpr size_t BOAT_PROPERTY = BOAT_DATA_NAME_LENGTH + 1 + 7 + 48;
    static constexpr size_t BOAT_LIGHT_RULE = BOAT_PROPERTY + 8;
    // Steps over "dawn", an empty name, "dusk" and an empty name, each with its length byte: 85 +
    // 12 = 97.
    static constexpr size_t BOAT_RULE_COUNT = BOAT_LIGHT_RULE + 5 + 1 + 5 + 1;
    // The rule count takes 4 bytes and "idle" with its length byte 5, so the animation count
    // stands at 106.
    static constexpr size_t BOAT_ANIMATION_COUNT = BOAT_RULE_COUNT + 4 + 5;

    // The file ends in four counts of 4 bytes, all zero in this scene. With nothing stored between
    // them they can be found from the end, whatever the size of the records before.
    size_t lights() const { return fileSize - 16; }
    size_t poses() const { return fileSize - 12; }
    size_t areas() const { return fileSize - 8; }
    size_t portals() const { return fileSize - 4; }
    // The sprite count stands before the one sprite: two names of 6 and the
    // placement.
    size_t spriteCount() const { return lights() - (1 + 6 + 1 + 6 + 48) - 4; }

    size_t fileSize;
};

TEST(KvSceneDataInstance, AlteredFilesAreRefusedWithTheirMessage)
{
    const std::string whole = sceneFile(harbourScene());
    const HarbourLayout at(whole.size());
    // The boat has two animations, so writing a 2 at this offset changes nothing if the offset is
    // right. It is the last in the chain of sums, so a wrong step before it would very likely show
    // here and not as a puzzling failure in the table.
    ASSERT_EQ(withByte(whole, HarbourLayout::BOAT_ANIMATION_COUNT, 2), whole) << "the layout matches the file";
    const std::string tooLong = "Can't read scene data: name of 200 characters, at most 127 fit";
    // Each case alters a single field of a good file, so the refusal can only come from that
    // field. An empty message list means the refusal is silent, as for a foreign magic.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> messages;
    } cases[] = {
        {"another magic", withInt32(whole, 0, 0x12345678), {}},
        {"scene name of 200", withByte(whole, HarbourLayout::NAME_LENGTH, 200), {tooLong}},
        {"model name of 128", withByte(whole, HarbourLayout::BOAT_NAME_LENGTH, 128),
         {"Can't read scene data: name of 128 characters, at most 127 fit"}},
        {"model data name of 200", withByte(whole, HarbourLayout::BOAT_DATA_NAME_LENGTH, 200), {tooLong}},
        {"negative model count", withInt32(whole, HarbourLayout::MODEL_COUNT, -1),
         {"Can't read scene data: invalid element count -1"}},
        {"huge model count", withInt32(whole, HarbourLayout::MODEL_COUNT, 0x7FFFFFFF),
         {"Can't read scene data: invalid element count 2147483647"}},
        {"negative sprite count", withInt32(whole, at.spriteCount(), -7),
         {"Can't read scene data: invalid element count -7"}},
        {"huge sprite count", withInt32(whole, at.spriteCount(), 100000000),
         {"Can't read scene data: invalid element count 100000000"}},
        {"another property magic", withInt32(whole, HarbourLayout::BOAT_PROPERTY, 0x983FFA06),
         {"Can't read model property: magic 983FFA06, not 983FFA05"}},
        {"light rule name of 200", withByte(whole, HarbourLayout::BOAT_LIGHT_RULE, 200),
         {"Can't read model property: name of 200 characters, at most 127 fit"}},
        {"rule count above 2^31", withInt32(whole, HarbourLayout::BOAT_RULE_COUNT, -2),
         {"Can't read model property: invalid element count -2"}},
        {"huge animation count", withInt32(whole, HarbourLayout::BOAT_ANIMATION_COUNT, 50000000),
         {"Can't read model property: invalid element count 50000000"}},
        {"a light count beyond the bytes left", withInt32(whole, at.lights(), 1),
         {"Can't read scene data: invalid element count 1"}},
        {"a negative light count", withInt32(whole, at.lights(), -3),
         {"Can't read scene data: invalid element count -3"}},
        {"a pose count beyond the bytes left", withInt32(whole, at.poses(), 1),
         {"Can't read scene data: invalid element count 1"}},
        {"a visibility area", withInt32(whole, at.areas(), 1),
         {"Can't read scene data [harbour]: visibility areas (1) and portals (0) can't be read"}},
        {"a portal", withInt32(whole, at.portals(), 2),
         {"Can't read scene data [harbour]: visibility areas (0) and portals (2) can't be read"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogger log;
        MemoryStream stream = test::memoryStreamOf(c.bytes);
        // Starts with a live instance, so the null check below proves that the loader dropped it
        // and did not merely leave an empty pointer alone.
        auto out = std::make_unique<KvSceneDataInstance>();
        EXPECT_EQ(KvSceneDataInstance::loadHeader(out, SCENE_NAME, stream), -1);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(loggedTexts(log.get()), c.messages);
    }
}

TEST(KvSceneDataInstance, PosesWithoutTheSceneLayersReaderAreRefused)
{
    // The engine core alone cannot read pose records: the scene layer
    // installs their reader, which this test binary never does.
    ASSERT_EQ(scenePoseBlockReader(), nullptr);
    // The source holds one real pose, so its count fits the bytes that follow. That sets this
    // refusal apart from the table's pose count of 1, which fails earlier as an invalid element
    // count.
    SceneSourceResult compiled = compileSceneSource("scene cove\npose Point view 0 1 2\n");
    ASSERT_TRUE(compiled.written);
    ScopedLogger log;
    std::unique_ptr<KvSceneDataInstance> out;
    // Writing leaves the stream's position behind the data; the loader must start at the magic.
    compiled.bytes.setPosition(0);
    EXPECT_EQ(KvSceneDataInstance::loadHeader(out, "cove", compiled.bytes), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(loggedTexts(log.get()),
              std::vector<std::string> {"Can't read scene data [cove]: 1 poses, scene data poses can't be read"});
}

TEST(KvSceneDataInstance, LightRecordsWithoutTheSceneLayersReaderAreRefused)
{
    // As with poses: the light records' reader is the scene layer's.
    ASSERT_EQ(sceneLightBlockReader(), nullptr);
    SceneSourceResult compiled = compileSceneSource("scene cove\nlight point lamp\nradius 2\n");
    ASSERT_TRUE(compiled.written);
    // Checked besides the written flag, so a light line the compiler complains about fails here
    // and not later as a wrong record count.
    ASSERT_TRUE(compiled.problems.empty()) << compiled.problems.front();
    ScopedLogger log;
    std::unique_ptr<KvSceneDataInstance> out;
    compiled.bytes.setPosition(0);
    EXPECT_EQ(KvSceneDataInstance::loadHeader(out, "cove", compiled.bytes), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(loggedTexts(log.get()),
              std::vector<std::string> {"Can't read scene data [cove]: 1 light records, scene data lights can't be read"});
}

TEST(KvSceneDataInstance, AFileCutShortAnywhereIsRefused)
{
    const std::string whole = sceneFile(harbourScene());
    // Runs from the empty file to one byte short of the whole. The full size is left out because
    // that file loads. Even the last cut matters, as it splits the portal count.
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        ScopedLogger log;
        MemoryStream stream = test::memoryStreamOf(whole.substr(0, size));
        std::unique_ptr<KvSceneDataInstance> out;
        EXPECT_LT(KvSceneDataInstance::loadHeader(out, SCENE_NAME, stream), 0);
        EXPECT_EQ(out, nullptr);
        EXPECT_GT(log->recordCount(), 0) << "a cut file is reported";
    }
}

} // namespace
} // namespace kv
