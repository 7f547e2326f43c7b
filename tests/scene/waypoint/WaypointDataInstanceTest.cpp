// The waypoint set: its compiled file read as outside input, its lookups
// (by name whatever the kind, by nearness under a name prefix) and the text
// import that sorts, drops repeated names and steps over what it cannot read.
#include "WaypointSets.h"

#include "core/stream/FieldWriter.h"

#include <cstring>

namespace kv {
namespace {

using test::PlacedPose;

// The list is not in name order, and the reader would refuse such a file, so the compile step has
// to sort it. In byte order the set is backdoor, door, door.cam, door2, doorbell, doorway, and a
// tie in nearness is settled by that order, not by this one.
const std::vector<PlacedPose> DOORS = {
    {KVPOSE_POINT, "door", {10.0f, 0.0f, 0.0f}},   {KVPOSE_POINT, "door2", {4.0f, 0.0f, 0.0f}},
    {KVPOSE_MODEL, "doorway", {0.0f, 0.0f, 4.0f}}, {KVPOSE_POINT, "backdoor", {0.0f, 0.0f, 0.0f}},
    {KVPOSE_TRIGGER, "doorbell", {0.0f, 0.0f, 0.0f}}, {KVPOSE_CAMERA, "door.cam", {0.0f, 0.0f, 0.0f}},
};

TEST(WaypointDataInstance, AFileOfNoPosesLoadsEmptyAndFindsNothing)
{
    ScopedLogger log;
    const std::string bytes = test::waypointFileOf({});
    // An empty set still has its four-byte count, here zero, and nothing after it. The reader
    // returns the number of bytes it took, hence the 4 below.
    EXPECT_EQ(bytes, std::string(4, '\0'));
    int32_t result = -1;
    const std::unique_ptr<WaypointDataInstance> set = test::readWaypoints(bytes, &result);
    ASSERT_TRUE(set);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(set->count(), 0);
    for (const char* name : {"door", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(set->find(KVPOSE_ANY, name, false), nullptr);
    EXPECT_EQ(set->findNearest("door", {}), nullptr);
    EXPECT_EQ(set->findNearest(nullptr, {}), nullptr);
    EXPECT_EQ(log->recordCount(), 0);
}

TEST(WaypointDataInstance, FindIgnoresTheKindAndNamesItOnlyInTheReport)
{
    ScopedLogger log;
    const std::unique_ptr<WaypointDataInstance> set = test::readWaypoints(test::waypointFileOf(DOORS));
    ASSERT_TRUE(set);
    // Each kind in the table is asked for and the Model pose comes back every time. The report
    // flag is on, so the empty log shows that a hit reports nothing, even under another kind.
    for (const KvPoseKindInfo& info : KVPOSE_KINDS) {
        const KvPose* const found = set->find(info.kind, "doorway", true);
        ASSERT_NE(found, nullptr) << info.name;
        EXPECT_EQ(found->kind(), KVPOSE_MODEL) << info.name;
        EXPECT_EQ(found->name(), "doorway");
    }
    EXPECT_EQ(log->recordCount(), 0);

    // On a miss the kind passed in does matter: its title, Camera, fills the first bracket of the
    // report and the name looked for fills the second.
    EXPECT_EQ(set->find(KVPOSE_CAMERA, "gate", true), nullptr);
    EXPECT_EQ(log->lastText(), "Can't find [Camera] with name [gate]");
    const struct {
        const char* name;
        const char* what;
    } missing[] = {
        {"Door", "names compare byte for byte"},
        {"doo", "a prefix is not a name"},
        {"", "an empty name is never found"},
        {nullptr, "nor a null one"},
    };
    log->clear();
    for (const auto& m : missing)
        EXPECT_EQ(set->find(KVPOSE_POINT, m.name, false), nullptr) << m.what;
    EXPECT_EQ(log->recordCount(), 0) << "no report unless asked";
}

TEST(WaypointDataInstance, FindNearestTakesPointsAndModelsUnderThePrefix)
{
    ScopedLogger log;
    const std::unique_ptr<WaypointDataInstance> set = test::readWaypoints(test::waypointFileOf(DOORS));
    ASSERT_TRUE(set);
    // Distances behind the less plain cases: from the origin door2 and doorway are both 4 away and
    // door is 10, and '2' sorts before 'w'. From (10, 0, 1) door is 1 away and door2 about 6.1.
    // From (1, 0, 0) backdoor is 1 away, door2 is 3 and door is 9, so only the prefix keeps
    // backdoor out.
    const struct {
        const char* prefix;
        Vector3 from;
        const char* expected; // null: none
        const char* what;
    } cases[] = {
        {"door", {0.0f, 0.0f, 0.0f}, "door2", "door2 and doorway are equally near: the first in name order"},
        {"door", {10.0f, 0.0f, 1.0f}, "door", "door itself is admitted"},
        {"door", {0.0f, 0.0f, 5.0f}, "doorway", "a Model pose counts"},
        {"door", {1.0f, 0.0f, 0.0f}, "door2", "backdoor, nearer, does not begin with door"},
        {"back", {10.0f, 0.0f, 0.0f}, "backdoor", "the only one under its prefix"},
        {nullptr, {0.0f, 0.0f, 0.0f}, "backdoor", "a null prefix admits every point and model"},
        {"", {0.0f, 0.0f, 0.0f}, "backdoor", "and so does an empty one"},
        {"doorbell", {0.0f, 0.0f, 0.0f}, nullptr, "a Trigger pose never counts"},
        {"door.", {0.0f, 0.0f, 0.0f}, nullptr, "nor a Camera pose"},
        {"Door", {0.0f, 0.0f, 0.0f}, nullptr, "prefixes compare byte for byte"},
        {"doorways", {0.0f, 0.0f, 0.0f}, nullptr, "a prefix longer than every name"},
    };
    for (const auto& c : cases) {
        const KvPose* const found = set->findNearest(c.prefix, c.from);
        EXPECT_EQ(found ? found->name() : std::string("(none)"), c.expected ? c.expected : "(none)") << c.what;
    }
}

TEST(WaypointDataInstance, TheImportSortsByBytesAndKeepsTheFirstOfARepeatedName)
{
    ScopedLogger log;
    // The two records named door differ in kind and in x, which lets the checks below tell which
    // one was kept. Upper case sorts ahead of lower case by bytes ('B' is 0x42, 'a' is 0x61), so B
    // comes before a and b.
    const std::string source = test::waypointSourceOf({
        {KVPOSE_POINT, "door", {1.0f, 0.0f, 0.0f}},
        {KVPOSE_MODEL, "b", {}},
        {KVPOSE_POINT, "B", {}},
        {KVPOSE_TRIGGER, "door", {2.0f, 0.0f, 0.0f}},
        {KVPOSE_VOLUME, "a", {}},
        {KVPOSE_POINT, "door2", {}},
    });
    MemoryStream stream = test::memoryStreamOf(source);
    WaypointDataInstance set;
    // A dropped duplicate is not a failure: the result stays positive and the only trace is the
    // single report checked below.
    EXPECT_GT(set.parse(stream, "harbour.txt"), 0);
    EXPECT_EQ(test::poseNamesOf(set), (std::vector<std::string>{"B", "a", "b", "door", "door2"}));
    const KvPose* const door = set.find(KVPOSE_ANY, "door", false);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->kind(), KVPOSE_POINT);
    EXPECT_EQ(door->pose.origin, (Vector3{1.0f, 0.0f, 0.0f}));
    ASSERT_EQ(log->recordCount(), 1);
    EXPECT_EQ(log->lastText(), "Ignore waypoint name duplicate [door]");

    // What the set writes it reads back record for record, and prints again
    // as the same text.
    MemoryStream file;
    const int32_t written = set.write(file);
    ASSERT_GT(written, 0);
    int32_t read = 0;
    const std::unique_ptr<WaypointDataInstance> again = test::readWaypoints(test::contentsOf(file), &read);
    ASSERT_TRUE(again);
    EXPECT_EQ(read, written);
    EXPECT_EQ(test::poseNamesOf(*again), test::poseNamesOf(set));
    // Equal names would not show a lost position or kind. Printing both sets and comparing the
    // text covers the other fields that the text source carries.
    MemoryStream printed;
    MemoryStream printedAgain;
    EXPECT_GT(set.print(printed), 0);
    EXPECT_GT(again->print(printedAgain), 0);
    EXPECT_EQ(test::contentsOf(printedAgain), test::contentsOf(printed));
}

TEST(WaypointDataInstance, TheImportStepsOverWhatItCannotReadAndGoesOn)
{
    ScopedLogger log;
    // The unreadable lines below stand before door, between the two records, or after aim as well.
    // Finding both names therefore means that the parser picked up again at the next record.
    const std::string door = test::waypointSourceOf({{KVPOSE_TRIGGER, "door", {}}});
    const std::string aim = test::waypointSourceOf({{KVPOSE_POINT, "aim", {}}});
    const struct {
        std::string text;
        const char* what;
    } cases[] = {
        {"stray line\r\n" + door + aim, "a line where no record can begin"},
        {door + "\r\n\r\ntype Door\r\nid x\r\n" + aim, "a record of an unknown kind"},
        {door + "\r\n\r\ntype ((ANY))\r\nid x\r\n" + aim, "a record of the wildcard kind"},
        {door + "one\r\ntwo\r\n" + aim + "three", "lines between and after records"},
    };
    for (const auto& c : cases) {
        MemoryStream stream = test::memoryStreamOf(c.text);
        WaypointDataInstance set;
        (void)set.parse(stream, "harbour.txt");
        EXPECT_EQ(test::poseNamesOf(set), (std::vector<std::string>{"aim", "door"})) << c.what;
    }
}

// The bytes of a file of these records behind a count of their number, as
// the engine's record writer makes them.
std::string recordsBehindCount(const std::vector<PlacedPose>& poses)
{
    // Built record by record because waypointFileOf gives a file in name order, and the reader's
    // order check needs one that is not. Only kind and name are used; the positions in the list
    // are ignored.
    MemoryStream stream;
    FieldWriter out(stream);
    out(static_cast<int32_t>(poses.size()));
    for (const PlacedPose& p : poses)
        out.part([&p](DataStream& s) { return KvPose::save(*test::samplePose(p.kind, p.name), s); });
    // A failed write would leave too few bytes, and the reader would then refuse the file for
    // another reason than its order.
    EXPECT_GT(out.result(), 0);
    return test::contentsOf(stream);
}

// Overwrites the leading four-byte count and leaves the records alone, so that count and content
// can disagree. The string must already hold those four bytes; it is taken by value, so the
// caller's copy stays whole.
std::string withCount(std::string bytes, int32_t count)
{
    std::memcpy(bytes.data(), &count, sizeof count);
    return bytes;
}

TEST(WaypointDataInstance, TheReaderRefusesBrokenFiles)
{
    const std::string one = test::waypointFileOf({{KVPOSE_POINT, "door", {}}});
    const std::string two = test::waypointFileOf({{KVPOSE_POINT, "door", {}}, {KVPOSE_MODEL, "gate", {}}});
    // Two checks follow each other. The count is first held against the bytes left, so two records
    // claimed over one are refused before any is read; three claimed over two still pass that
    // bound and fail only at record 3. The 0x5A case keeps the count and length of a good file and
    // replaces the rest, so it passes the first check and stops at record 1.
    const struct {
        std::string bytes;
        const char* report; // null: the record reader's own
        const char* what;
    } cases[] = {
        {withCount(one, 2), "Can't read waypoints data: invalid element count 2", "a count the bytes left cannot hold"},
        {withCount(one, 0x7FFFFFFF), "Can't read waypoints data: invalid element count 2147483647",
         "a huge count, refused before anything is made"},
        {withCount(two, 3), "Can't read waypoints data: waypoint record 3 of 3 is broken", "one record short"},
        {withCount(one, -1), "Can't read waypoints data: invalid element count -1", "a negative count"},
        {one.substr(0, one.size() - 1), "Can't read waypoints data: waypoint record 1 of 1 is broken", "a record cut short"},
        {"", nullptr, "no count"},
        {withCount(two, 2).substr(0, 4) + std::string(two.size() - 4, '\x5A'),
         "Can't read waypoints data: waypoint record 1 of 2 is broken", "no record magic"},
        {recordsBehindCount({{KVPOSE_POINT, "gate", {}}, {KVPOSE_POINT, "door", {}}}),
         "Can't read waypoints data: waypoint [door] is out of name order after [gate]", "records out of order"},
        {recordsBehindCount({{KVPOSE_POINT, "door", {}}, {KVPOSE_MODEL, "door", {}}}),
         "Can't read waypoints data: waypoint [door] is out of name order after [door]", "a name twice"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        int32_t result = 0;
        EXPECT_EQ(test::readWaypoints(c.bytes, &result), nullptr) << c.what;
        EXPECT_LT(result, 0) << c.what;
        if (c.report) {
            EXPECT_EQ(log->lastText(), c.report) << c.what;
        }
    }

    // A set read again over a broken file is left empty, not half read.
    ScopedLogger log;
    std::unique_ptr<WaypointDataInstance> set = test::readWaypoints(two);
    ASSERT_TRUE(set);
    // One byte is missing at the end, which breaks the second record while the first is whole. A
    // count of 0 therefore means that the poses held before and the one just read are both gone.
    MemoryStream broken = test::memoryStreamOf(two.substr(0, two.size() - 1));
    EXPECT_LT(set->read(broken), 0);
    EXPECT_EQ(set->count(), 0);
}

} // namespace
} // namespace kv
