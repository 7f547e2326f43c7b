// The pose text record: the exact lines each kind prints, round trips of
// every kind through the text, the record boundaries (empty lines), the
// wildcard kind refused, and point lists too long for one text line.
#include "core/log/Logger.h"
#include "scene/pose/SamplePoses.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Floats as their little-endian bytes in hex.
constexpr const char* HEX_0 = "00000000";
// 1.0f is 0x3F800000; written from the lowest byte up, that reads 00 00 80 3F.
constexpr const char* HEX_1 = "0000803F";
constexpr const char* HEX_2 = "00000040";
// 4.0f is 0x40800000 and 2.0f is 0x40000000, so the two differ only in the third byte.
constexpr const char* HEX_4 = "00008040";

// Joins without separators, as the text record does: 8 digits a float, so a Vector3 takes 24
// digits and a placement 96.
std::string hexFloats(std::initializer_list<const char*> floats)
{
    std::string text;
    for (const char* f : floats)
        text += f;
    return text;
}

// samplePlacement(): identity axes, origin (1, 2, 4).
const std::string PLACEMENT_HEX =
    hexFloats({HEX_1, HEX_0, HEX_0, HEX_0, HEX_1, HEX_0, HEX_0, HEX_0, HEX_1, HEX_1, HEX_2, HEX_4});

// The sample camera's limit record of one side: its first float, 31 zero
// bytes and the side's number.
std::string limitHex(const char* first, const char* side)
{
    // 31 zero bytes are 62 digits. With the float and the side's byte that makes 36 bytes a side,
    // and four sides fill the 144 bytes of a camera's limits.
    return std::string(first) + std::string(62, '0') + side;
}

// The caller keeps the stream, so repeated calls read one record after another. The name passed
// here is the one shown in brackets in the messages about a bad field.
int32_t parsePoseText(MemoryStream& stream, std::unique_ptr<KvPose>& out)
{
    return KvPose::parse(stream, out, "poses.txt");
}

TEST(KvPoseText, EachKindPrintsItsLines)
{
    // Only the lines after the placement differ by kind, so the table holds just those. Counts are
    // hex of little-endian 32-bit integers, 02000000 being 2. An empty face animation still prints
    // its key and the space after it. The four camera limits begin with 0.25, 0.5, 0.75 and 1, so
    // swapped sides would show.
    const struct {
        KvPoseKind kind;
        std::string body;
    } cases[] = {
        {KVPOSE_POINT, ""},
        {KVPOSE_TRIGGER, "size " + hexFloats({HEX_1, HEX_2, HEX_4}) + "\r\n"},
        {KVPOSE_MODEL, "size " + hexFloats({HEX_2, HEX_2, HEX_2}) +
                           "\r\nmodel chr_guard\r\nanimation stay\r\nface-animation \r\ntexture 03000000\r\n"
                           "count 02000000\r\ntrajectory " +
                           hexFloats({HEX_1, HEX_0, HEX_0, HEX_2, HEX_0, HEX_1}) + "\r\n"},
        {KVPOSE_CAMERA, "limit " + limitHex("0000803E", "01") + limitHex("0000003F", "02") +
                            limitHex("0000403F", "03") + limitHex(HEX_1, "04") + "\r\nmin_range " + HEX_2 +
                            "\r\nmax_range 00004842\r\npose2 " +
                            hexFloats({HEX_1, HEX_0, HEX_0, HEX_0, HEX_1, HEX_0, HEX_0, HEX_0, HEX_1, HEX_0, HEX_1,
                                       HEX_0}) +
                            "\r\n"},
        {KVPOSE_PARTICLE, "size 0000003F0000003F0000003F\r\nparticle -smoke\r\n"},
        {KVPOSE_LIGHT, "size " + hexFloats({HEX_4, HEX_4, HEX_4}) + "\r\nlight lamp\r\n"},
        {KVPOSE_VOLUME, "count 03000000\r\nitems " +
                            hexFloats({HEX_2, HEX_0, HEX_0, HEX_0, HEX_0, HEX_2, "000000C0", HEX_0, HEX_0}) +
                            "\r\n"},
    };
    for (const auto& c : cases) {
        // Two empty lines lead each record and separate it from the one before; the type, id and
        // pose lines follow in that order for every kind.
        const std::string expected = "\r\n\r\ntype " + std::string(poseKindName(c.kind)) + "\r\nid door\r\npose " +
                                     PLACEMENT_HEX + "\r\n" + c.body;
        EXPECT_EQ(test::poseTextOf(*test::samplePose(c.kind, "door")), expected) << poseKindName(c.kind);
    }
}

TEST(KvPoseText, EveryKindRoundTripsThroughTheText)
{
    for (int32_t kind = 0; kind < KVPOSE_KIND_COUNT; ++kind) {
        const std::unique_ptr<KvPose> pose = test::samplePose(static_cast<KvPoseKind>(kind), "door");
        // The stream outlives the first parse on purpose: the second call below goes on where the
        // first one stopped.
        MemoryStream stream = test::memoryStreamOf(test::poseTextOf(*pose));
        ScopedLogger log;
        std::unique_ptr<KvPose> parsed;
        EXPECT_GT(parsePoseText(stream, parsed), 0) << poseKindName(kind);
        ASSERT_NE(parsed, nullptr) << poseKindName(kind);
        EXPECT_EQ(parsed->kind(), kind);
        // The binary records are compared because they hold the fields of each kind in one string.
        // This has to come before the next parse, which reuses the same pointer.
        EXPECT_EQ(test::poseRecordOf(*parsed), test::poseRecordOf(*pose)) << poseKindName(kind) << ": every field";
        // The end of the text has its own result, -2, so a caller reading in a loop can tell it
        // from a refused record, which gives -1.
        EXPECT_EQ(parsePoseText(stream, parsed), -2) << "the end of the text";
        EXPECT_EQ(log->errorCount(), 0) << poseKindName(kind) << ": " << log->lastText();
    }
}

TEST(KvPoseText, EmptyLinesSeparateRecordsAndOneInsideARecordEndsIt)
{
    // The two printed records are joined as they are; the empty lines that lead the second one
    // also end the first.
    std::string text;
    for (const char* name : {"a", "b"})
        text += test::poseTextOf(*test::samplePose(KVPOSE_TRIGGER, name));
    // The matrix line of a third record comes after an empty line.
    text += "\r\n\r\ntype Point\r\nid c\r\n\r\npose " + PLACEMENT_HEX + "\r\n";
    MemoryStream stream = test::memoryStreamOf(text);
    ScopedLogger log;
    std::unique_ptr<KvPose> parsed;
    for (const char* name : {"a", "b"}) {
        ASSERT_GT(parsePoseText(stream, parsed), 0) << name;
        EXPECT_EQ(parsed->name(), name);
    }
    // The empty line after the id closes record "c". A Point can do without its matrix and keeps
    // the identity, while a Volume that ends before its count is refused.
    ASSERT_GT(parsePoseText(stream, parsed), 0) << "a record ended early is no error";
    EXPECT_EQ(parsed->name(), "c");
    EXPECT_EQ(parsed->pose, PoseMatrix::identity()) << "the matrix was not read";
    // The pose line left over from "c" is now the first line of the next record. It is refused
    // because a type line has to come first, and the pointer is cleared instead of still holding
    // "c".
    EXPECT_LT(parsePoseText(stream, parsed), 0) << "no record begins with the pose line";
    EXPECT_EQ(parsed, nullptr);
}

TEST(KvPoseText, RefusedRecords)
{
    const struct {
        const char* what;
        std::string text;
        const char* message; // the newest log line, or null for none
    } cases[] = {
        {"the wildcard kind", "type ((ANY))\r\nid x\r\npose " + PLACEMENT_HEX + "\r\n",
         "Can't create KvPose: invalid type requested: 0x00000007"},
        {"a kind outside the table", "type Door\r\nid x\r\n", nullptr},
        {"kind names compare byte for byte", "type point\r\nid x\r\n", nullptr},
        {"a matrix of 47 bytes", "type Point\r\nid x\r\npose " + PLACEMENT_HEX.substr(2) + "\r\n",
         "[poses.txt] line 3: Field [pose] must hold 48 bytes in hex (96 digits)"},
        {"a size that is not hex", "type Trigger\r\nid x\r\npose " + PLACEMENT_HEX + "\r\nsize 0000803G" +
                                       std::string(16, '0') + "\r\n",
         "[poses.txt] line 4: Field [size] must hold 12 bytes in hex (24 digits)"},
        {"a volume without its count", "type Volume\r\nid x\r\npose " + PLACEMENT_HEX + "\r\n", nullptr},
        {"a volume of 85 points", "type Volume\r\nid x\r\npose " + PLACEMENT_HEX + "\r\ncount 55000000\r\n",
         "Can't read volume waypoint [x]: 85 points (at most 84)"},
        {"a volume of 2147483647 points",
         "type Volume\r\nid x\r\npose " + PLACEMENT_HEX + "\r\ncount FFFFFF7F\r\nitems \r\n",
         "Can't read volume waypoint [x]: 2147483647 points (at most 84)"},
        {"a trajectory of -1 points",
         "type Model\r\nid x\r\npose " + PLACEMENT_HEX + "\r\nsize " + hexFloats({HEX_1, HEX_1, HEX_1}) +
             "\r\nmodel m\r\nanimation \r\nface-animation \r\ntexture 00000000\r\ncount FFFFFFFF\r\n",
         "Can't read model waypoint [x]: trajectory of -1 points (at most 84)"},
        {"a trajectory of 2 points with one", "type Model\r\nid x\r\npose " + PLACEMENT_HEX + "\r\nsize " +
                                                  hexFloats({HEX_1, HEX_1, HEX_1}) +
                                                  "\r\nmodel m\r\nanimation \r\nface-animation \r\ntexture 00000000"
                                                  "\r\ncount 02000000\r\ntrajectory " +
                                                  hexFloats({HEX_1, HEX_1, HEX_1}) + "\r\n",
         nullptr},
    };
    for (const auto& c : cases) {
        MemoryStream stream = test::memoryStreamOf(c.text);
        ScopedLogger log;
        std::unique_ptr<KvPose> parsed;
        EXPECT_EQ(parsePoseText(stream, parsed), -1) << c.what;
        EXPECT_EQ(parsed, nullptr) << c.what;
        // A row with a null message checks only the result and the cleared pointer; the log is not
        // compared for it.
        if (c.message) {
            EXPECT_EQ(log->lastText(), c.message) << c.what;
        }
    }
}

TEST(KvPoseText, PointListsLongerThanOneTextLineAreNotPrinted)
{
    for (const KvPoseKind kind : {KVPOSE_MODEL, KVPOSE_VOLUME}) {
        // The last count that fits and the first that does not. At 24 digits a point, 84 points
        // take 2016 digits and 85 take 2040. The parser has the same limit of 84, so a list that
        // prints can also be read back.
        for (const int32_t count : {84, 85}) {
            std::unique_ptr<KvPose> pose = test::samplePose(kind, "long");
            // A reference into the pose, so the assignment below replaces the pose's own list and
            // not a copy.
            std::vector<Vector3>& points = kind == KVPOSE_MODEL ? static_cast<KvPose_Model&>(*pose).trajectory.points
                                                                : static_cast<KvPose_Volume&>(*pose).points.points;
            points.assign(static_cast<size_t>(count), Vector3{-1.0f, 2.0f, 3.0f});
            ScopedLogger log;
            MemoryStream stream;
            const int32_t printed = KvPose::print(*pose, stream);
            if (count == 85) {
                EXPECT_EQ(printed, -1) << poseKindName(kind);
                // The count has to be checked before the first line is written; otherwise a
                // refused pose would leave half a record in the stream.
                EXPECT_EQ(stream.size(), 0) << "nothing of the record is written";
                EXPECT_EQ(log->lastText(), "Can't print waypoint [long]: 85 points do not fit one text line (at most 84)");
                continue;
            }
            // Printing leaves the stream positioned after the record, so it is set back to 0
            // before the text is parsed.
            ASSERT_GT(printed, 0) << poseKindName(kind);
            (void)stream.setPosition(0);
            std::unique_ptr<KvPose> parsed;
            ASSERT_GT(parsePoseText(stream, parsed), 0) << poseKindName(kind) << ": 84 points fit";
            // Equal records mean that all 84 points came back with the same bits, along with the
            // other stored fields.
            EXPECT_EQ(test::poseRecordOf(*parsed), test::poseRecordOf(*pose));
        }
    }
}

} // namespace
} // namespace kv
