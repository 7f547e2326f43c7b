// The scene's saved record: every field comes back as written, the flag
// word tells the reader whether blend sets follow, reading marks the scene
// as restored, the light sets are linked again, and a record altered at any
// of its counts or names is refused before anything is read past it.
#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/stream/MemoryStream.h"
#include "core/timer/TimerCore.h"
#include "scene/SceneRecord.h"
#include "scene/SceneRecordHost.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kv {
namespace {

// The scene's side: a one-word shadows record, the real timers, the rain
// and the light-set library's answer.
struct RecordHost final : SceneRecordHost {
    // Writes one 32-bit word, so the shadows take exactly four bytes of a record; RecordLayout
    // counts on that size when it steps over them.
    int32_t writeShadows(DataStream& stream) const override
    {
        FieldWriter out(stream);
        out(shadowWord);
        return out.result();
    }
    int32_t readShadows(DataStream& stream) override
    {
        FieldReader in(stream, "shadows");
        in(shadowWord);
        return in.result();
    }
    // The timers are written by a real TimerCore. No test here adds a timer, so the block stays at
    // the four bytes RecordLayout allows for it.
    int32_t writeTimers(DataStream& stream) const override { return timers.write(stream); }
    int32_t readTimers(DataStream& stream) override { return timers.read(stream); }
    bool rainShown() const override { return rain; }
    // Only counts the call and leaves rain as it is, so a host that is read into and then written
    // from needs its rain set by the test.
    void showRain() override { ++rainShows; }
    // Notes what the record holds at the moment of the call: the second default slot's name, then
    // each area's name. A call made before the areas were read would leave those names out. The
    // result is linkable, which lets a test make the read fail at this point.
    bool relinkLightSets(const SceneRecord& record) override
    {
        relinked.push_back(record.lightSets[1]);
        for (const SceneLightAreaRecord& area : record.lightAreas)
            relinked.push_back(area.name);
        return linkable;
    }

    // Written and read as the whole shadows record.
    int32_t shadowWord = 0x5AD0;
    TimerCore timers;
    bool rain = false;
    int32_t rainShows = 0;
    bool linkable = true;
    std::vector<std::string> relinked;
};

// Builds a record whose parts mostly differ in size, so that a wrong offset or a skipped field
// shows up. Only the cameras and blend sets vary by argument; RecordLayout must be given a record
// built with the same two arguments as the bytes it describes.
SceneRecord fullRecord(int32_t cameras, int32_t blendSets)
{
    SceneRecord record;
    record.flags = 0x11;
    // The third slot is empty on purpose: an empty name still takes its two count bytes, and the
    // names after it must not shift.
    record.lightSets = {"lighthouse_morning", "lighthouse_default", "", "lighthouse_night"};
    SceneLightAreaRecord area;
    area.lightSets = {"cellar", "cellar", "cellar_evening", ""};
    area.name = "cellar";
    area.box.setPoseScaled(PoseMatrix::translation({1.0f, 0.0f, 2.0f}), {2.0f, 1.0f, 3.0f});
    // The second area is left at its defaults, so its name is empty; it is the last, empty entry
    // in the list of relinked names.
    record.lightAreas = {area, SceneLightAreaRecord{}};
    record.physicsScene = GameObjectLink(0);
    record.pose = PoseMatrix::translation({0.0f, 5.0f, 0.0f});
    record.mainCharacter = GameObjectLink(7);
    for (int32_t i = 0; i < cameras; ++i) {
        CameraCoreRecord camera;
        camera.name = i == 0 ? "default" : "tower";
        camera.mode = CK_AUTO;
        // Camera 0 gets no blend items and camera 1 gets one, so two cameras have records of
        // different content.
        camera.blender.items.resize(static_cast<size_t>(i));
        record.cameras.push_back(camera);
    }
    // The last camera is current: index 1 of two cameras, 0 of one, and -1 when there is none.
    record.currentCamera = cameras > 0 ? cameras - 1 : -1;
    record.triggers.triggers = {GameObjectLink(12)};
    record.teleportPoints.points.resize(1);
    record.teleportPoints.points[0].usable = 1;
    record.sky.weather = 2;
    record.dynamicWaypoints = 3;
    record.actions.screen = "map";
    record.ambientAreaName = "";
    record.grids = {GameObjectLink(20)};
    record.models = {GameObjectLink(7), GameObjectLink(8), GameObjectLink(9)};
    record.lights = {GameObjectLink(10)};
    // Channels 2 and 4 hold one and two links and the other three none, so their lists take 8, 12
    // and 4 bytes.
    record.sounds[2] = {GameObjectLink(11)};
    record.sounds[4] = {GameObjectLink(13), GameObjectLink(14)};
    record.mainDialog = GameObjectLink(15);
    record.dialogs = {GameObjectLink(15)};
    for (int32_t i = 0; i < blendSets; ++i) {
        SceneBlendSet set;
        set.first = i;
        set.items.resize(1);
        set.items[0].name = "fade";
        record.blendSets.push_back(set);
    }
    return record;
}

// Takes the record by value, so the caller's own copy stays as it was built, whatever write does
// to the one it is called on.
std::string recordBytes(SceneRecord record, RecordHost& host)
{
    MemoryStream out;
    EXPECT_GT(record.write(out, host), 0);
    return test::contentsOf(out);
}

// Gets a part's size by writing it to a scratch stream and taking write's result as the byte
// count. A failed write would give a wrong offset here, not a test failure of its own.
template <typename T>
int32_t sizeOfPart(const T& part)
{
    MemoryStream out;
    return part.write(out);
}

// A name is a two-byte character count followed by its characters, with no terminator: "cellar"
// takes 8 bytes, an empty name 2.
int32_t string16Size(const std::string& text)
{
    return 2 + static_cast<int32_t>(text.size());
}

// A list is a four-byte count and four bytes for each link, so the three models take 16 bytes.
int32_t listSize(const LinkList& links)
{
    return 4 + 4 * static_cast<int32_t>(links.size());
}

// Where the fields of a written record lie, from the sizes of its parts.
struct RecordLayout {
    // Walks the record in the order it is written, with at as the running offset. Any change to
    // the order or size of a saved field has to be followed here, or every later offset points
    // into the wrong field.
    explicit RecordLayout(const SceneRecord& record)
    {
        // Skips the flag word. For fullRecord the four slot names then take 20, 20, 2 and 18
        // bytes, which puts areaCount at 64 and firstAreaName at 68.
        int32_t at = 4;
        for (const std::string& name : record.lightSets)
            at += string16Size(name);
        areaCount = at;
        at += 4;
        firstAreaName = at;
        for (const SceneLightAreaRecord& area : record.lightAreas) {
            for (const std::string& name : area.lightSets)
                at += string16Size(name);
            at += string16Size(area.name) + IntersectionOBBox::RECORD_SIZE;
        }
        // Between the areas and the camera index lie two four-byte words and the 48-byte pose. The
        // camera index and the main character's link then fill the 8 bytes before the camera
        // count.
        cameraIndex = at + 4 + 4 + 48;
        cameraCount = cameraIndex + 8;
        at = cameraCount + 4;
        for (const CameraCoreRecord& camera : record.cameras)
            at += sizeOfPart(camera);
        // The four bytes after the cameras are RecordHost's shadow word, and the next four are its
        // empty timers. With another host, or with timers added, all offsets from here on would be
        // wrong.
        const int32_t timers = at + 4;
        triggers = timers + 4;
        at = triggers + sizeOfPart(record.triggers);
        visibility = at;
        teleportPoints = visibility + sizeOfPart(record.visibility);
        at = teleportPoints + sizeOfPart(record.teleportPoints) + sizeOfPart(record.sky);
        dynamicWaypoints = at;
        actions = at + 4;
        ambientAreaName = actions + sizeOfPart(record.actions);
        at = ambientAreaName + string16Size(record.ambientAreaName);
        // The lists follow each other without gaps. Each offset is stored before its size is
        // added, so it points at the list's count and not at its links.
        for (const LinkList* list : {&record.grids, &record.models, &record.sprites, &record.lights,
                                     &record.particles, &record.sounds[0], &record.sounds[1], &record.sounds[2],
                                     &record.sounds[3], &record.sounds[4]}) {
            lists.push_back(at);
            at += listSize(*list);
        }
        // The main dialog's link takes four bytes ahead of the dialogs, so the count of the
        // dialogs, the eleventh entry, starts four bytes later.
        lists.push_back(at + 4);
        at += 4 + listSize(record.dialogs);
        // Without blend sets nothing follows the dialogs, and this offset is also the size of the
        // whole record.
        blendSetCount = at;
    }

    int32_t areaCount = 0;
    // The first area's first light-set name (the area has four).
    int32_t firstAreaName = 0;
    int32_t cameraIndex = 0;
    int32_t cameraCount = 0;
    int32_t triggers = 0;
    int32_t visibility = 0;
    int32_t teleportPoints = 0;
    int32_t dynamicWaypoints = 0;
    int32_t actions = 0;
    int32_t ambientAreaName = 0;
    // grids, models, sprites, lights, particles, five sound channels, dialogs.
    std::vector<int32_t> lists;
    int32_t blendSetCount = 0;
};

// Copies the bytes because a field may start at any offset: names of odd length leave the later
// fields unaligned. The offset is not checked, so four bytes must remain after it.
int32_t int32At(const std::string& bytes, int32_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST(SceneRecord, RoundTripsEveryVariant)
{
    const struct {
        int32_t cameras;
        int32_t blendSets;
        bool rain;
        const char* what;
    } cases[] = {
        {0, 0, false, "no camera: count 0, index -1; no blend sets: no block"},
        {1, 0, true, "one camera, rain shown"},
        {2, 2, false, "a camera with a blend item; two blend sets"},
        {0, 1, true, "one blend set without a camera"},
    };
    for (const auto& c : cases) {
        RecordHost host;
        host.rain = c.rain;
        const SceneRecord record = fullRecord(c.cameras, c.blendSets);
        const std::string bytes = recordBytes(record, host);
        const RecordLayout layout(record);

        // fullRecord gives the same flags in every case, so the differences expected here can only
        // come from the writer, which sets these bits by the blend sets and the host's rain.
        const uint32_t flags = static_cast<uint32_t>(int32At(bytes, 0));
        EXPECT_EQ((flags & SceneRecord::FLAG_HAS_BLEND_SETS) != 0, c.blendSets > 0) << c.what;
        EXPECT_EQ((flags & SceneRecord::FLAG_RAIN_SHOWN) != 0, c.rain) << c.what;
        EXPECT_EQ(int32At(bytes, layout.cameraCount), c.cameras) << c.what;
        EXPECT_EQ(int32At(bytes, layout.cameraIndex), c.cameras - 1) << c.what;
        // The length is passed explicitly, since "\0\0" alone would make an empty string.
        EXPECT_EQ(bytes.substr(static_cast<size_t>(layout.ambientAreaName), 2), std::string("\0\0", 2))
            << "an empty name is its two count bytes: " << c.what;
        if (c.blendSets == 0)
            EXPECT_EQ(bytes.size(), static_cast<size_t>(layout.blendSetCount)) << "the record ends with the dialogs";
        else
            EXPECT_EQ(int32At(bytes, layout.blendSetCount), c.blendSets) << c.what;

        RecordHost readHost;
        // The second write below asks this host whether it rains, and showRain doesn't set it;
        // without this line the rainy cases would come out with different flags.
        readHost.rain = c.rain;
        SceneRecord loaded;
        MemoryStream in = test::memoryStreamOf(bytes);
        // The result is the number of bytes read, so equality means that nothing was left over at
        // the end.
        EXPECT_EQ(loaded.read(in, readHost), static_cast<int32_t>(bytes.size())) << c.what;
        EXPECT_EQ(readHost.shadowWord, 0x5AD0) << c.what;
        EXPECT_EQ(loaded.cameras.size(), static_cast<size_t>(c.cameras)) << c.what;
        EXPECT_EQ(loaded.blendSets.size(), static_cast<size_t>(c.blendSets)) << c.what;
        EXPECT_EQ(loaded.models, record.models) << c.what;
        EXPECT_EQ(loaded.sounds[4], record.sounds[4]) << c.what;
        EXPECT_EQ(loaded.lightAreas.at(0).box.box.pose, record.lightAreas[0].box.box.pose) << c.what;
        EXPECT_EQ(loaded.dynamicWaypoints, 3) << c.what;

        // Written again (with the read's flags put back), the same bytes.
        loaded.flags = flags;
        // Comparing the bytes also covers the fields without a check of their own above, such as
        // the triggers, the sky and the timers held by readHost.
        EXPECT_EQ(recordBytes(loaded, readHost), bytes) << c.what;
    }
}

TEST(SceneRecord, ReadingMarksTheSceneRestored)
{
    const struct {
        uint32_t saved;
        bool rain;
        int32_t rainShows;
    } cases[] = {
        {SceneRecord::FLAG_PUSHED | 0x3, false, 0},
        {SceneRecord::FLAG_PUSHED, true, 1},
        {0, true, 1},
    };
    for (const auto& c : cases) {
        RecordHost host;
        host.rain = c.rain;
        SceneRecord record = fullRecord(1, 0);
        record.flags = c.saved;
        const std::string bytes = recordBytes(record, host);
        SceneRecord loaded;
        // This host's rain stays false, so a call to showRain can only be caused by the flag in
        // the saved record.
        RecordHost readHost;
        MemoryStream in = test::memoryStreamOf(bytes);
        ASSERT_GT(loaded.read(in, readHost), 0);
        EXPECT_EQ(loaded.flags & SceneRecord::FLAG_PUSHED, 0u) << c.saved;
        EXPECT_NE(loaded.flags & SceneRecord::FLAG_RELOAD_PATH_GRID, 0u) << c.saved;
        EXPECT_NE(loaded.flags & SceneRecord::FLAG_FORCE_DUE, 0u) << c.saved;
        // The two low bits pass through the read unchanged: 3 in the first case, 0 in the others.
        EXPECT_EQ(loaded.flags & 0x3, c.saved & 0x3) << c.saved;
        EXPECT_EQ(readHost.rainShows, c.rainShows) << "the rain comes back only when it was shown";
    }
}

TEST(SceneRecord, LightSetsAreLinkedAgainAfterTheAreas)
{
    RecordHost host;
    const std::string bytes = recordBytes(fullRecord(1, 0), host);
    const RecordLayout layout(fullRecord(1, 0));

    RecordHost linked;
    SceneRecord loaded;
    MemoryStream in = test::memoryStreamOf(bytes);
    ASSERT_GT(loaded.read(in, linked), 0);
    EXPECT_EQ(linked.relinked, (std::vector<std::string>{"lighthouse_default", "cellar", ""}));

    ScopedLogger log;
    RecordHost failing;
    failing.linkable = false;
    SceneRecord refused;
    MemoryStream again = test::memoryStreamOf(bytes);
    EXPECT_EQ(refused.read(again, failing), -1);
    EXPECT_EQ(log->lastText(), "Fail to restore lightset links for light areas");
    // Taking the two words and the pose off cameraIndex gives the end of the last area, where the
    // stream must have stopped.
    EXPECT_EQ(again.tell(), layout.cameraIndex - 4 - 4 - 48) << "nothing after the areas is read";
    EXPECT_EQ(failing.shadowWord, 0x5AD0) << "the shadows are not reached";
}

// A writer-made record altered at one named offset.
struct Alteration {
    // The bytes overwrite the same number of bytes at the offset, so the record keeps its length
    // and all other fields stay in place.
    const char* what;
    int32_t offset;
    std::string bytes;
    const char* message;
};

TEST(SceneRecord, RefusesAlteredCountsAndNames)
{
    RecordHost host;
    // One blend set is needed so that the record has a blend set count to alter; without it that
    // offset would be the end of the bytes.
    const SceneRecord record = fullRecord(1, 1);
    const std::string bytes = recordBytes(record, host);
    const RecordLayout layout(record);
    // The count 200 with its low byte first. The length 2 is given because the second byte is zero
    // and would end the string.
    const std::string length200("\xC8\x00", 2);
    const std::string huge = test::int32Bytes(0x10000000);
    const std::string negative = test::int32Bytes(-1);

    std::vector<Alteration> cases = {
        {"slot name of 200", 4, length200, "Can't read scene: name of 200 characters is longer than 127"},
        {"area name of 200", layout.firstAreaName, length200,
         "Can't read scene: name of 200 characters is longer than 127"},
        {"area count -1", layout.areaCount, negative, "Can't read scene: invalid element count -1"},
        {"area count huge", layout.areaCount, huge, "Can't read scene: invalid element count 268435456"},
        {"camera count -1", layout.cameraCount, negative, "Can't read scene: invalid element count -1"},
        {"camera count 2 with one camera", layout.cameraCount, test::int32Bytes(2),
         "Can't read scene: invalid element count 2"},
        {"trigger count -1", layout.triggers, negative, "Can't read scene triggers: invalid element count -1"},
        {"trigger count huge", layout.triggers, huge,
         "Can't read scene triggers: invalid element count 268435456"},
        {"registry with -1 areas", layout.visibility, negative, "Can't read visibility areas: invalid element count -1"},
        {"teleport count -1", layout.teleportPoints, negative,
         "Can't read teleport points: invalid element count -1"},
        {"dynamic waypoint count -1", layout.dynamicWaypoints, negative,
         "Can't read scene: invalid dynamic waypoint count -1"},
        {"dynamic waypoint count huge", layout.dynamicWaypoints, huge,
         "Can't read scene: invalid dynamic waypoint count 268435456"},
        {"screen name of 200", layout.actions, length200,
         "Can't read screen actions: name of 200 characters is longer than 127"},
        {"ambient area name of 200", layout.ambientAreaName, length200,
         "Can't read scene: name of 200 characters is longer than 127"},
        {"blend set count -1", layout.blendSetCount, negative, "Can't read scene: invalid element count -1"},
        {"blend set count huge", layout.blendSetCount, huge, "Can't read scene: invalid element count 268435456"},
    };
    // The names must stand in the order in which RecordLayout fills lists, because the loop below
    // uses one index for both.
    const char* const listNames[] = {"grids", "models", "sprites", "lights", "particles", "sounds 0",
                                     "sounds 1", "sounds 2", "sounds 3", "sounds 4", "dialogs"};
    for (size_t i = 0; i < layout.lists.size(); ++i) {
        cases.push_back({listNames[i], layout.lists[i], negative, "Can't read scene: invalid element count -1"});
        cases.push_back({listNames[i], layout.lists[i], huge, "Can't read scene: invalid element count 268435456"});
    }
    for (const Alteration& c : cases) {
        std::string altered = bytes;
        altered.replace(static_cast<size_t>(c.offset), c.bytes.size(), c.bytes);
        ScopedLogger log;
        RecordHost readHost;
        SceneRecord loaded;
        MemoryStream in = test::memoryStreamOf(altered);
        EXPECT_EQ(loaded.read(in, readHost), -1) << c.what;
        EXPECT_EQ(log->lastText(), c.message) << c.what;
        // Four bytes is the size of a count. For a name's two-byte length the same bound is looser
        // by two bytes.
        EXPECT_LE(in.tell(), c.offset + 4) << "nothing past the altered field is read: " << c.what;
    }
}

TEST(SceneRecord, TruncatedRecordsAreRefused)
{
    RecordHost host;
    // Two cameras and a blend set, so the cuts also fall inside a camera's blend items and the
    // block at the end.
    const std::string bytes = recordBytes(fullRecord(2, 1), host);
    // Starts with an empty stream. Steps of five move the cut through all four positions within a
    // four-byte word: 0, 5, 10 and 15 leave remainders 0, 1, 2 and 3.
    for (size_t cut = 0; cut < bytes.size(); cut += 5) {
        ScopedLogger log;
        RecordHost readHost;
        SceneRecord loaded;
        MemoryStream in = test::memoryStreamOf(bytes.substr(0, cut));
        EXPECT_LT(loaded.read(in, readHost), 0) << cut;
    }
}

} // namespace
} // namespace kv
