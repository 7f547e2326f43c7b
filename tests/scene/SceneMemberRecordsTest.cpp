// The records the scene's members add to its saved record while the members
// are stand-ins: each writes the layout saved games hold, reads back what it
// wrote, and refuses a stored count or name it could not hold.
#include "character/SceneBlendSet.h"
#include "character/TeleportPoints.h"
#include "core/log/Logger.h"
#include "core/stream/FieldWriter.h"
#include "core/stream/MemoryStream.h"
#include "render/pass/RenderCameraMatrices.h"
#include "scene/CameraCoreRecord.h"
#include "ui/SceneActionInstance.h"
#include "scene/SceneSky.h"
#include "scene/pvs/ScenePVS.h"
#include "scene/trigger/TriggerLinks.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace kv {
namespace {

// Checks the binary records of the scene's members by round trips in memory. memberBytesOf turns a
// record into the bytes its write produces; the tests then compare their length, decode fields at
// fixed offsets, or hand them to a fresh object's read. For bad input, readMemberPatched
// overwrites a few bytes of a good record, and the last test cuts good records short. Offsets are
// sums of stored field sizes, so a change to a layout means changing those sums as well as the
// expected sizes.
template <typename T>
std::string memberBytesOf(const T& record)
{
    MemoryStream out;
    EXPECT_GE(record.write(out), 0);
    return test::contentsOf(out);
}

// Writes `record`, overwrites `patch` at `offset` and reads the result into
// a fresh T; the read's result.
template <typename T>
int32_t readMemberPatched(const T& record, int32_t offset, const std::string& patch, T& into)
{
    std::string bytes = memberBytesOf(record);
    // The patch must lie inside the record: otherwise replace would lengthen it, or throw when the
    // offset is past the end.
    EXPECT_LE(static_cast<size_t>(offset) + patch.size(), bytes.size());
    bytes.replace(static_cast<size_t>(offset), patch.size(), patch);
    MemoryStream in = test::memoryStreamOf(bytes);
    return into.read(in);
}

// Gives a name's two-byte stored length in the machine's own byte order, to be laid over a real
// length; 200 becomes C8 00 on a little-endian machine.
std::string memberUint16Bytes(uint16_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// One item is named and one is not, so a name's length is met both with text after it and as zero.
// The set takes 190 bytes: 12 for first, second and the item count, 87 for each item, and 4 for
// the letters of "door".
SceneBlendSet sampleMemberBlendSet()
{
    SceneBlendSet set;
    set.first = 3;
    set.second = 4;
    set.items.resize(2);
    set.items[0].value = 7;
    set.items[0].name = "door";
    set.items[1].value = 8;
    return set;
}

// Each row pairs written bytes with a size worked out by hand. Default-made records show the fixed
// part alone; the filled ones add the cost of their contents: two links give 4 + 2 * 4 = 12 bytes,
// and "map" raises 18 to 21.
TEST(SceneMemberRecords, SizesOfTheStoredForms)
{
    TriggerLinks triggers;
    triggers.triggers = {GameObjectLink(3), GameObjectLink(9)};
    TeleportPoints teleport;
    teleport.points.resize(2);
    SceneActionInstanceRecord actions;
    actions.screen = "map";
    const struct {
        std::string bytes;
        size_t size;
        const char* what;
    } cases[] = {
        {memberBytesOf(SceneSky{}), 20, "the sky: two drift floats, flags, weather, time of day"},
        {memberBytesOf(ScenePVS{}), 12, "an empty visibility registry: areas, portals, slots"},
        {memberBytesOf(TriggerLinks{}), 4, "no trigger"},
        {memberBytesOf(triggers), 12, "two trigger links"},
        {memberBytesOf(TeleportPoints{}), 12, "no point, then the two ranges"},
        {memberBytesOf(teleport), 4 + 2 * 64 + 8, "64 bytes a point"},
        {memberBytesOf(SceneActionInstanceRecord{}), 18, "no screen: an empty name and four values"},
        {memberBytesOf(actions), 21, "a screen name without terminator"},
        {memberBytesOf(SceneBlendSet{}), 12, "an empty blend set"},
        {memberBytesOf(sampleMemberBlendSet()), 12 + 2 * (4 + 81 + 2) + 4, "items: value, envelope, counted name"},
        // The fixed fields, an empty blender, an automatic camera with three
        // smoothers of three stages, empty visibility data, mode and kind.
        {memberBytesOf(CameraCoreRecord{}), 1982 + 3 * 3 * 24, "a new camera"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes.size(), c.size) << c.what;
}

// Takes the fields straight out of the bytes without going through read, so a matching mistake in
// write and read could not hide.
TEST(SceneMemberRecords, NewCameraSavesTheDefaults)
{
    const std::string bytes = memberBytesOf(CameraCoreRecord{});
    // Mode and last kind are the final two int32 values, so they are found from the end: in a
    // record of 2198 bytes they start at 2190 and 2194.
    const size_t tail = bytes.size();
    int32_t mode = 0;
    int32_t lastKind = 0;
    // Copied with memcpy because the character data need not be aligned for an int32_t and may not
    // be read through a pointer to one.
    std::memcpy(&mode, bytes.data() + tail - 8, 4);
    std::memcpy(&lastKind, bytes.data() + tail - 4, 4);
    EXPECT_EQ(mode, CK_FOLLOW_MODE);
    EXPECT_EQ(lastKind, CK_FOLLOW_MODE);
    // After the three volumes: spot, shown spot, sphere radius, box length
    // and width.
    const size_t sizesAt = 128 + 2 * 48 + 4 * 64 + 4 + 112 + 52 + 284 + 8;
    // sizesAt comes to 940: the volumes end at 932, and the two spot values take 8 bytes before
    // the radius.
    float sizes[3] = {};
    std::memcpy(sizes, bytes.data() + sizesAt, sizeof sizes);
    EXPECT_FLOAT_EQ(sizes[0], 0.2f);
    EXPECT_FLOAT_EQ(sizes[1], 1.8f);
    EXPECT_FLOAT_EQ(sizes[2], 0.6f);
}

TEST(SceneMemberRecords, CameraNameFillingItsBufferIsCut)
{
    CameraCoreRecord record;
    std::string bytes = memberBytesOf(record);
    // Fills the whole 128-byte field, leaving no terminator in it; the reader must keep 127
    // characters and not run on into the bytes that follow.
    std::memset(bytes.data(), 'n', 128);
    MemoryStream in = test::memoryStreamOf(bytes);
    CameraCoreRecord loaded;
    ASSERT_GT(loaded.read(in), 0);
    EXPECT_EQ(loaded.name, std::string(127, 'n'));
}

// Saves objects with changed state and loads them into fresh ones. Flags that tell of a
// registration or a push are dropped on read, since the loaded object has been through neither,
// while the hidden and shown flags stay.
TEST(SceneMemberRecords, ReadsRestoreTheirMembersState)
{
    SceneSky sky;
    sky.flags = SceneSky::FLAG_REGISTERED | SceneSky::FLAG_PUSHED | SceneSky::FLAG_HIDDEN;
    sky.weather = 2;
    sky.timeOfDay = 3;
    sky.cloudOffset[1] = 0.25f;
    SceneSky loadedSky;
    MemoryStream skyStream = test::memoryStreamOf(memberBytesOf(sky));
    ASSERT_EQ(loadedSky.read(skyStream), 20);
    EXPECT_EQ(loadedSky.flags, SceneSky::FLAG_HIDDEN) << "neither registered nor pushed; hidden kept";
    EXPECT_EQ(loadedSky.weather, 2);
    EXPECT_EQ(loadedSky.timeOfDay, 3);
    EXPECT_EQ(loadedSky.cloudOffset[1], 0.25f);

    SceneActionInstance actions(nullptr, "scene");
    actions.setSelectedName("desk");
    actions.flags = SceneActionInstance::FLAG_PUSHED | SceneActionInstance::FLAG_SHOWN;
    actions.cursor = 4;
    SceneActionInstance loadedActions(nullptr, "scene");
    MemoryStream actionStream = test::memoryStreamOf(memberBytesOf(actions));
    ASSERT_GT(loadedActions.read(actionStream), 0);
    EXPECT_STREQ(loadedActions.selectedScreen(), "desk");
    EXPECT_EQ(loadedActions.flags, SceneActionInstance::FLAG_SHOWN) << "a restored instance is not pushed";
    EXPECT_EQ(loadedActions.cursor, 4);
    EXPECT_EQ(loadedActions.first, -1);
    EXPECT_EQ(loadedActions.second, -1);

    const SceneBlendSet set = sampleMemberBlendSet();
    SceneBlendSet loadedSet;
    MemoryStream setStream = test::memoryStreamOf(memberBytesOf(set));
    ASSERT_GT(loadedSet.read(setStream), 0);
    // Comparing the rewritten bytes covers the whole stored form at once, including the 81
    // envelope bytes of each item, which no other check here looks at.
    EXPECT_EQ(memberBytesOf(loadedSet), memberBytesOf(set));
    // Clearing must reset the plain fields as well as empty the items: second was loaded as 4 and
    // has to be 0 again.
    loadedSet.clear();
    EXPECT_TRUE(loadedSet.items.empty());
    EXPECT_EQ(loadedSet.second, 0);
}

// Each case alters a writer-made record at a named offset; every one is
// refused with -1 before anything is allocated or read past the record.
TEST(SceneMemberRecords, RefusesHostileCountsAndNames)
{
    // With one link the trigger record is 8 bytes long, so a patched count of 2 asks for 8 bytes
    // of links when only 4 are left.
    TriggerLinks triggers;
    triggers.triggers = {GameObjectLink(3)};
    TeleportPoints teleport;
    teleport.points.resize(1);
    SceneActionInstanceRecord actions;
    actions.screen = "map";
    CameraCoreRecord camera;
    // The blender's item count follows the fixed camera fields and its two
    // poses; the automatic camera's mask follows its flags and two bodies.
    const int32_t blenderCount = 128 + 2 * 48 + 4 * 64 + 4 + 112 + 52 + 284 + 20 + 96;
    // Comes to 1456: the item count sits at 1048, followed by 4 bytes of flags and 400 for the two
    // bodies. The patch there replaces the two-byte length of the mask name.
    const int32_t autoMask = blenderCount + 4 + 4 + 400;
    // Counted from the end: the empty visibility data takes 12 bytes and the mode and kind 8, so
    // its area count is at 2198 - 20 = 2178.
    const int32_t pvsAreas = static_cast<int32_t>(memberBytesOf(camera).size()) - 8 - 12;

    const struct {
        const char* what;
        // Held as a callable so that the patched read runs inside the loop, once that row's logger
        // exists. The lambdas capture the records and offsets by reference and must be called
        // before this scope ends.
        std::function<int32_t()> read;
        // The full text is compared, so a row also shows which check refused the record. In the
        // sky rows the value left unpatched appears with its default: weather 0, time of day 1.
        const char* message;
    } cases[] = {
        {"trigger count -1", [&] { TriggerLinks t; return readMemberPatched(triggers, 0, test::int32Bytes(-1), t); },
         "Can't read scene triggers: invalid element count -1"},
        {"trigger count 2 with one link",
         [&] { TriggerLinks t; return readMemberPatched(triggers, 0, test::int32Bytes(2), t); },
         "Can't read scene triggers: invalid element count 2"},
        {"teleport count huge",
         [&] { TeleportPoints t; return readMemberPatched(teleport, 0, test::int32Bytes(0x7FFFFFFF), t); },
         "Can't read teleport points: invalid element count 2147483647"},
        {"teleport count -5", [&] { TeleportPoints t; return readMemberPatched(teleport, 0, test::int32Bytes(-5), t); },
         "Can't read teleport points: invalid element count -5"},
        {"screen name of 200",
         [&] { SceneActionInstanceRecord a; return readMemberPatched(actions, 0, memberUint16Bytes(200), a); },
         "Can't read screen actions: name of 200 characters is longer than 127"},
        {"blend item count huge",
         [&] { SceneBlendSet s; return readMemberPatched(sampleMemberBlendSet(), 8, test::int32Bytes(1000000), s); },
         "Can't read scene blend set: invalid element count 1000000"},
        {"blend item name of 200",
         [&] { SceneBlendSet s; return readMemberPatched(sampleMemberBlendSet(), 12 + 4 + 81, memberUint16Bytes(200), s); },
         "Can't read scene blend set: name of 200 characters is longer than 127"},
        {"sky weather 4", [&] { SceneSky k; return readMemberPatched(SceneSky{}, 12, test::int32Bytes(4), k); },
         "Can't read scene sky: weather 4 and time of day 1 must lie in 0..3"},
        {"sky time of day -1", [&] { SceneSky k; return readMemberPatched(SceneSky{}, 16, test::int32Bytes(-1), k); },
         "Can't read scene sky: weather 0 and time of day -1 must lie in 0..3"},
        {"registry with an area it cannot hold",
         [&] { ScenePVS r; return readMemberPatched(r, 0, test::int32Bytes(1), r); },
         "Can't read visibility areas: invalid element count 1"},
        {"registry with slots it cannot hold",
         [&] { ScenePVS r; return readMemberPatched(r, 8, test::int32Bytes(3), r); },
         "Can't read visibility registry: invalid element count 3"},
        {"blender item count -1",
         [&] { CameraCoreRecord c; return readMemberPatched(camera, blenderCount, test::int32Bytes(-1), c); },
         "Can't read camera blender: invalid element count -1"},
        {"blender item count huge",
         [&] { CameraCoreRecord c; return readMemberPatched(camera, blenderCount, test::int32Bytes(5000), c); },
         "Can't read camera blender: invalid element count 5000"},
        {"automatic camera mask of 200",
         [&] { CameraCoreRecord c; return readMemberPatched(camera, autoMask, memberUint16Bytes(200), c); },
         "Can't read automatic camera: name of 200 characters is longer than 127"},
        {"camera seeing -2 areas",
         [&] { CameraCoreRecord c; return readMemberPatched(camera, pvsAreas, test::int32Bytes(-2), c); },
         "Can't read camera visibility data: invalid element count -2"},
    };
    for (const auto& c : cases) {
        // A new logger for each row keeps lastText from matching a line left by the row before.
        ScopedLogger log;
        EXPECT_EQ(c.read(), -1) << c.what;
        EXPECT_EQ(log->lastText(), c.message) << c.what;
    }
}

TEST(SceneMemberRecords, TruncatedRecordsAreRefused)
{
    CameraCoreRecord camera;
    TeleportPoints teleport;
    teleport.points.resize(1);
    const std::string cameraBytes = memberBytesOf(camera);
    const std::string teleportBytes = memberBytesOf(teleport);
    const std::string blendBytes = memberBytesOf(sampleMemberBlendSet());
    // Steps of 7 keep this to 314 reads, and the cuts still fall at varying places within the
    // four-byte fields; the last one, at 2191, is inside the mode.
    for (size_t cut = 0; cut < cameraBytes.size(); cut += 7) {
        ScopedLogger log;
        MemoryStream in = test::memoryStreamOf(cameraBytes.substr(0, cut));
        CameraCoreRecord loaded;
        // The name is the first field stored, so a reader that filled the target as it went would
        // lose this marker on the longer cuts.
        loaded.name = "kept";
        EXPECT_LT(loaded.read(in), 0) << cut;
        EXPECT_EQ(loaded.name, "kept") << "a camera cut short changes nothing: " << cut;
    }
    // One point makes a record of 4 + 64 + 8 = 76 bytes, short enough to try each length. Cuts
    // from 68 on leave the point whole and break only the two ranges.
    for (size_t cut = 0; cut < teleportBytes.size(); ++cut) {
        ScopedLogger log;
        MemoryStream in = test::memoryStreamOf(teleportBytes.substr(0, cut));
        TeleportPoints loaded;
        EXPECT_LT(loaded.read(in), 0) << cut;
    }
    // A cut at 100 leaves the first name's length, 4, with a single letter behind it, so the
    // length alone must not be believed.
    for (size_t cut = 0; cut < blendBytes.size(); ++cut) {
        ScopedLogger log;
        MemoryStream in = test::memoryStreamOf(blendBytes.substr(0, cut));
        SceneBlendSet loaded;
        EXPECT_LT(loaded.read(in), 0) << cut;
    }
}

} // namespace
} // namespace kv
