// The binary pose records: their sizes by kind, a byte-exact round trip,
// sizes stored negative read as their absolute values, and refusals of
// hostile records (wrong magic, lengths above 127, counts the rest of the
// record cannot hold, records cut short) without reading past them.
#include "core/log/Logger.h"
#include "scene/pose/SamplePoses.h"

#include <gtest/gtest.h>

#include <functional>

namespace kv {
namespace {

// Returns what KvPose::load returns: the number of bytes read, or a negative value for a refused
// record. Each call wraps the bytes in a new stream, so reading starts at the first byte.
int32_t loadPoseRecord(const std::string& bytes, std::unique_ptr<KvPose>& out)
{
    MemoryStream stream = test::memoryStreamOf(bytes);
    return KvPose::load(stream, out);
}

// Overwrites bytes in place and keeps the record's length, so a refusal comes from the altered
// value and not from a shifted layout. The string is taken by value, which leaves the caller's
// record intact for the next case.
std::string patchedRecord(std::string bytes, size_t offset, const std::string& patch)
{
    // Past the end, replace would lengthen the string instead of only overwriting, and the case
    // would no longer test what it names.
    EXPECT_LE(offset + patch.size(), bytes.size());
    bytes.replace(offset, patch.size(), patch);
    return bytes;
}

// Gives the two bytes in the host's order, the width of the length in front of each of a Model's
// strings.
std::string uint16RecordBytes(uint16_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// magic, kind, name length and the 4-character name "door" come first.
constexpr size_t RECORD_HEAD = 4 + 4 + 1 + 4;
// The placement is 12 floats, 48 bytes, so a kind's own fields start at 13 + 48 = 61. This holds
// only for names of four characters; a test that patches by offset has to keep to "door".
constexpr size_t RECORD_BODY = RECORD_HEAD + 48;

TEST(KvPoseRecord, SizesByKindAndByteExactRoundTrip)
{
    // The sizes are spelled out as sums so that a changed field shows in its own term. The Model
    // gives 61 + 4 + 12 + 4 + 11 + 6 + 2 + 4 + 24 = 128; the 11 is a two-byte length and the nine
    // letters of "chr_guard". Particle and Light names have a one-byte length instead.
    const struct {
        KvPoseKind kind;
        int32_t size;
        const char* what;
    } cases[] = {
        {KVPOSE_POINT, 4 + 4 + 1 + 4 + 48, "a Point is the bare record"},
        {KVPOSE_TRIGGER, 61 + 16, "a Trigger adds its size and link"},
        {KVPOSE_MODEL, 61 + 4 + 12 + 4 + (2 + 9) + (2 + 4) + 2 + 4 + 2 * 12,
         "a Model adds link, size, texture set, three counted strings and its trajectory"},
        {KVPOSE_CAMERA, 61 + 144 + 4 + 4 + 48, "a Camera adds limits, ranges and its second pose"},
        {KVPOSE_PARTICLE, 61 + 4 + 12 + 1 + 6, "a Particle adds link, size and its effect name"},
        {KVPOSE_LIGHT, 61 + 4 + 12 + 1 + 4, "a Light adds link, size and its light name"},
        {KVPOSE_VOLUME, 61 + 4 + 3 * 12, "a Volume adds its point list"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<KvPose> pose = test::samplePose(c.kind, "door");
        const std::string bytes = test::poseRecordOf(*pose);
        EXPECT_EQ(static_cast<int32_t>(bytes.size()), c.size) << c.what;
        std::unique_ptr<KvPose> loaded;
        // The result must equal the full size: a reader that stopped early would leave bytes that
        // belong to this record in front of whatever follows in a stream.
        EXPECT_EQ(loadPoseRecord(bytes, loaded), c.size) << c.what;
        ASSERT_NE(loaded, nullptr) << c.what;
        EXPECT_EQ(loaded->kind(), c.kind) << c.what;
        EXPECT_EQ(loaded->name(), "door") << c.what;
        EXPECT_EQ(loaded->pose, test::samplePlacement()) << c.what;
        // Writing the loaded pose again and comparing bytes covers the kind's own fields without
        // naming them one by one.
        EXPECT_EQ(test::poseRecordOf(*loaded), bytes) << c.what << ": every field read back";
    }
    // A Volume without points still stores its count.
    KvPose_Volume empty;
    // Four characters again, so the common part stays at 61 bytes and only the four-byte count is
    // added.
    empty.setName("door");
    EXPECT_EQ(test::poseRecordOf(empty).size(), 61u + 4u);
}

TEST(KvPoseRecord, ModelTakesItsStoredPoseAsWhereItStands)
{
    std::unique_ptr<KvPose> loaded;
    ASSERT_GT(loadPoseRecord(test::poseRecordOf(*test::samplePose(KVPOSE_MODEL, "guard")), loaded), 0);
    // A new Model starts with an all-zero currentPose, so this value can only have been set by the
    // load.
    EXPECT_EQ(static_cast<KvPose_Model&>(*loaded).currentPose, test::samplePlacement());
}

TEST(KvPoseRecord, NegativeSizesReadAsTheirAbsoluteValues)
{
    for (const KvPoseKind kind : {KVPOSE_TRIGGER, KVPOSE_MODEL, KVPOSE_PARTICLE, KVPOSE_LIGHT}) {
        const std::unique_ptr<KvPose> pose = test::samplePose(kind, "door");
        // Mixed signs show that each component is handled by itself. The values are exact in
        // binary floating point, so comparing with == is sound.
        ASSERT_TRUE(pose->setSize({-1.5f, 2.0f, -0.25f}));
        std::unique_ptr<KvPose> loaded;
        ASSERT_GT(loadPoseRecord(test::poseRecordOf(*pose), loaded), 0) << poseKindName(kind);
        Vector3 size;
        ASSERT_TRUE(loaded->getSize(size));
        EXPECT_EQ(size, (Vector3{1.5f, 2.0f, 0.25f})) << poseKindName(kind);
        Vector3 rewritten;
        std::unique_ptr<KvPose> again;
        // A second trip through the record must change nothing more: once loaded, the size is
        // positive and stays the same.
        ASSERT_GT(loadPoseRecord(test::poseRecordOf(*loaded), again), 0);
        ASSERT_TRUE(again->getSize(rewritten));
        EXPECT_EQ(rewritten, size) << "the positive values are stored";
    }
}

TEST(KvPoseRecord, WrongMagicIsRefusedWithoutReport)
{
    // The magic is the first four bytes, hence offset 0; the rest of the record stays valid, so
    // nothing else can cause the refusal.
    const std::string bytes = patchedRecord(test::poseRecordOf(*test::samplePose(KVPOSE_POINT, "door")), 0,
                                            test::int32Bytes(0x3261AEFF));
    ScopedLogger log;
    std::unique_ptr<KvPose> loaded;
    EXPECT_EQ(loadPoseRecord(bytes, loaded), -1);
    EXPECT_EQ(loaded, nullptr);
    // Silence sets this case apart from the refusals below, which return the same -1 but log a
    // message.
    EXPECT_EQ(log->recordCount(), 0);
}

// Each case alters a writer-made record at a named offset; each is refused
// with -1 and the reader's message before it reads past the record.
TEST(KvPoseRecord, RefusesHostileLengthsAndCounts)
{
    const std::string model = test::poseRecordOf(*test::samplePose(KVPOSE_MODEL, "door"));
    const std::string particle = test::poseRecordOf(*test::samplePose(KVPOSE_PARTICLE, "door"));
    const std::string volume = test::poseRecordOf(*test::samplePose(KVPOSE_VOLUME, "door"));
    const std::string point = test::poseRecordOf(*test::samplePose(KVPOSE_POINT, "door"));
    // The Model's strings follow its link, size and texture set; its
    // trajectory count follows the three strings.
    const size_t modelName = RECORD_BODY + 4 + 12 + 4;
    // With the name length at 61 + 20 = 81, the count lies at 81 + 11 + 6 + 2 = 100, followed by
    // two points of 12 bytes.
    const size_t modelTrajectory = modelName + (2 + 9) + (2 + 4) + 2;
    // Offset 4 is the kind and offset 8 the name length. 128 is the first length over the limit,
    // and 0x80 and 0xFF would turn negative if the byte were read as signed. A trajectory count of
    // 3 needs 36 bytes where 24 are left. The huge volume count times 12 does not fit 32 bits, so
    // a check that multiplies in that width could be passed by wraparound.
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"pose name of 128", patchedRecord(point, 8, std::string(1, '\x80')),
         "Can't read waypoint pose: name of 128 characters is longer than 127"},
        {"pose name of 255", patchedRecord(point, 8, std::string(1, '\xFF')),
         "Can't read waypoint pose: name of 255 characters is longer than 127"},
        {"model name of 128", patchedRecord(model, modelName, uint16RecordBytes(128)),
         "Can't read model pose: name of 128 characters is longer than 127"},
        {"model name of 65535", patchedRecord(model, modelName, uint16RecordBytes(65535)),
         "Can't read model pose: name of 65535 characters is longer than 127"},
        {"trajectory count 3 with two points", patchedRecord(model, modelTrajectory, test::int32Bytes(3)),
         "Can't read pose point list: invalid element count 3"},
        {"trajectory count -1", patchedRecord(model, modelTrajectory, test::int32Bytes(-1)),
         "Can't read pose point list: invalid element count -1"},
        {"particle name of 128", patchedRecord(particle, RECORD_BODY + 16, std::string(1, '\x80')),
         "Can't read particle pose: name of 128 characters is longer than 127"},
        {"volume count huge", patchedRecord(volume, RECORD_BODY, test::int32Bytes(0x7FFFFFFF)),
         "Can't read pose point list: invalid element count 2147483647"},
        {"unknown kind 7", patchedRecord(point, 4, test::int32Bytes(7)),
         "Can't create KvPose: invalid type requested: 0x00000007"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        std::unique_ptr<KvPose> loaded;
        EXPECT_EQ(loadPoseRecord(c.bytes, loaded), -1) << c.what;
        EXPECT_EQ(log->lastText(), c.message) << c.what;
    }
}

TEST(KvPoseRecord, EveryCutRecordIsRefused)
{
    for (int32_t kind = 0; kind < KVPOSE_KIND_COUNT; ++kind) {
        const std::string bytes = test::poseRecordOf(*test::samplePose(static_cast<KvPoseKind>(kind), "door"));
        // Tries each shorter length from the empty record to one byte missing; the full length is
        // left out because it loads. For the Model that makes 128 cuts, through the head, the
        // strings and the points.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            ScopedLogger log;
            std::unique_ptr<KvPose> loaded;
            // Any negative result will do, as the cut may fall in any field; the message is not
            // compared either.
            EXPECT_LT(loadPoseRecord(bytes.substr(0, cut), loaded), 0) << poseKindName(kind) << " cut at " << cut;
        }
    }
}

} // namespace
} // namespace kv
