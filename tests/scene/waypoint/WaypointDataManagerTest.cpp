// The waypoint manager and a scene's reference to its set: the set read on
// first use from the packages, the live-object passes walking every pose,
// the reports of a set that cannot be had, the text export, and the import
// that refuses to write before it touches the destination.
#include "WaypointSets.h"

#include "core/resource/ResourceGame.h"
#include "scene/waypoint/WaypointDataManager.h"

#include <filesystem>

namespace kv {
namespace {

// What the passes did to a pose's live object.
struct LiveCalls {
    int32_t created = 0;
    int32_t released = 0;
    int32_t pushed = 0;
    int32_t popped = 0;
};

// A pose that counts the calls made for its live object.
class ProbePose final : public KvPose {
public:
    // The counters are held by reference and must outlive every pass over the pose. With creates
    // false, createInstance is still counted but answers that it failed.
    ProbePose(const char* text, LiveCalls& calls, bool creates = true) : calls_(calls), creates_(creates)
    {
        setName(text);
    }

    KvPoseKind kind() const override { return KVPOSE_MODEL; }
    // The comma expression counts the call first and then returns its second operand; push and pop
    // do the same.
    bool createInstance(int32_t) override { return ++calls_.created, creates_; }
    void releaseInstance() override { ++calls_.released; }
    bool push() override { return ++calls_.pushed, true; }
    bool pop() override { return ++calls_.popped, true; }
    // These tests put the probes in with insert() and never write, read or print them, so the body
    // methods do nothing and return 0.
    [[nodiscard]] int32_t writeKindBody(DataStream&) const override { return 0; }
    [[nodiscard]] int32_t readKindBody(DataStream&) override { return 0; }
    [[nodiscard]] int32_t printKindBody(DataStream&) const override { return 0; }
    [[nodiscard]] int32_t parseKindBody(PoseTextInput&) override { return 0; }
    void exportXml(XmlTag&, int32_t) const override {}
    void copyBodyTo(KvPose&) const override {}

private:
    LiveCalls& calls_;
    bool creates_;
};

const std::vector<test::PlacedPose> HARBOUR = {
    {KVPOSE_TRIGGER, "door", {}},
    {KVPOSE_POINT, "pier", {0.0f, 0.0f, 8.0f}},
    {KVPOSE_MODEL, "guard", {2.0f, 0.0f, 0.0f}},
};

class WaypointDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.file("harbour.wp", test::waypointFileOf(HARBOUR));
        // The passes' probes go into a set of their own: the harbour's
        // trigger and model would need a scene to make their objects in.
        game.file("quay.wp", test::waypointFileOf({}));
        std::string broken = test::waypointFileOf(HARBOUR);
        // The low byte of the little-endian count goes from 3 to 100 while the three records stay,
        // so the reader meets a count that the bytes cannot hold.
        broken[0] = 100;
        game.file("broken.wp", broken);
        ASSERT_TRUE(game.start()) << game.log->lastText();
        waypoints = std::make_unique<WaypointDataManager>(*game.context);
    }
    void TearDown() override
    {
        // An ASSERT that fails in SetUp ends it before the manager is made, yet TearDown still
        // runs, hence the test for null.
        if (waypoints)
            waypoints->releaseAll();
    }

    ResourceEntry& entry(const char* name) { return *waypoints->findOrCreate(name, false); }

    test::ResourceGame game;
    // Declared after game, so it is destroyed first and does not outlive the context it was made
    // from.
    std::unique_ptr<WaypointDataManager> waypoints;
};

TEST_F(WaypointDataManagerTest, TheManagerIsTheWaypointKind)
{
    EXPECT_EQ(&waypoints->type(), &resourceType(RESOURCE_WAYPOINTS));
    EXPECT_EQ(waypoints->typeId(), 44);
    EXPECT_STREQ(waypoints->title(), "Game waypoints data");
    EXPECT_STREQ(waypoints->compiledExtension(), ".wp");
    EXPECT_STREQ(waypoints->sourceExtension(), ".txt");
}

TEST_F(WaypointDataManagerTest, AReferenceReadsItsSetOnFirstUse)
{
    const std::unique_ptr<WaypointDataRef> harbour = waypoints->createReference(entry("harbour"), 7);
    EXPECT_EQ(harbour->owner(), 7);
    EXPECT_EQ(harbour->flags(), 0);
    // Making the reference loads nothing; the header is read by the first find() below.
    EXPECT_FALSE(entry("harbour").slot().has(SLOT_HEADER));
    const KvPose* const door = harbour->find(KVPOSE_CAMERA, "door", true);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->kind(), KVPOSE_TRIGGER);
    // From z = 6 pier is 2 away and guard about 6.3. The door at the origin, 6 away, is a Trigger
    // and so is left out of the search.
    const KvPose* const nearest = harbour->findNearest(nullptr, {0.0f, 0.0f, 6.0f});
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->name(), "pier");
    EXPECT_EQ(game.messages(), std::vector<std::string>{});
}

TEST_F(WaypointDataManagerTest, ASetThatCannotBeHadIsReportedByEveryPass)
{
    // No file stands behind cellar. That is reported as soon as the reference is made, but the
    // reference is still returned and answers lookups with null.
    const std::unique_ptr<WaypointDataRef> cellar = waypoints->createReference(entry("cellar"), 1);
    EXPECT_EQ(game.log->lastText(), "Can't crate waypoint resources [cellar]");
    EXPECT_EQ(cellar->find(KVPOSE_POINT, "door", false), nullptr);
    EXPECT_EQ(cellar->findNearest(nullptr, {}), nullptr);
    game.log->clear();
    EXPECT_FALSE(cellar->allocate());
    EXPECT_FALSE(cellar->deallocate());
    EXPECT_FALSE(cellar->push());
    EXPECT_FALSE(cellar->pop());
    // The messages come in call order: one each from allocate() and deallocate(), then two from
    // push() and two from pop(). The pop pair shows that a pop without a push is reported and the
    // pass still goes on to look for the set. The texts are compared letter by letter, odd
    // spellings included.
    EXPECT_EQ(game.messages(), (std::vector<std::string>{
                                   "Waypoints initialize: Can't load WP [cellar] data",
                                   "Can't deallocate waypoints data: Allocate first",
                                   "Can't push waypoints data: resourse [cellar] is invalid",
                                   "Can't push waypoints data instance to waypoints resource repository",
                                   "Can't pop waypoints data [cellar]: push first",
                                   "Waypoints POP: Can't load WP [cellar] data",
                               }));

    // A broken file is reported once, when it is first read.
    const std::unique_ptr<WaypointDataRef> broken = waypoints->createReference(entry("broken"), 1);
    game.log->clear();
    // This lookup makes the first read and logs the first two messages. allocate() then adds only
    // its own line, since the failed read is not tried again.
    EXPECT_EQ(broken->find(KVPOSE_POINT, "door", false), nullptr);
    EXPECT_FALSE(broken->allocate());
    EXPECT_EQ(game.messages(), (std::vector<std::string>{
                                   "Can't read waypoints data: invalid element count 100",
                                   "Fail read waypoints data [broken] header",
                                   "Waypoints initialize: Can't load WP [broken] data",
                               }));
}

TEST_F(WaypointDataManagerTest, ThePassesWalkEveryPoseAndASecondPushRelinksNothing)
{
    const std::unique_ptr<WaypointDataRef> harbour = waypoints->createReference(entry("quay"), 1);
    // The probes have to go into the set before allocate(), because that pass walks the poses
    // present at the time and asks each for its object.
    WaypointDataInstance* const set = harbour->data();
    ASSERT_NE(set, nullptr);
    LiveCalls first;
    LiveCalls second;
    ASSERT_TRUE(set->insert(std::make_unique<ProbePose>("fire", first)));
    ASSERT_TRUE(set->insert(std::make_unique<ProbePose>("lamp", second)));

    EXPECT_TRUE(harbour->allocate());
    EXPECT_FALSE(harbour->allocate());
    EXPECT_EQ(game.log->lastText(), "Can't allocate waypoints data: Already allocated");
    EXPECT_TRUE(harbour->push());
    // Only the push shows in the flags. After pop() they are 0 again although the set is still
    // allocated, as the successful deallocate() that follows proves.
    EXPECT_EQ(harbour->flags(), WaypointDataRef::FLAG_PUSHED);
    EXPECT_FALSE(harbour->push());
    EXPECT_EQ(game.log->lastText(), "Can't push waypoints data [quay] twice");
    EXPECT_TRUE(harbour->pop());
    EXPECT_EQ(harbour->flags(), 0);
    EXPECT_TRUE(harbour->deallocate());
    // Counts of exactly 1 show that the refused second allocate() and push() stopped before they
    // reached a pose.
    for (const LiveCalls* calls : {&first, &second}) {
        EXPECT_EQ(calls->created, 1);
        EXPECT_EQ(calls->pushed, 1) << "the refused push relinks nothing";
        EXPECT_EQ(calls->popped, 1);
        EXPECT_EQ(calls->released, 1);
    }
    game.log->clear();
    EXPECT_FALSE(harbour->deallocate());
    EXPECT_EQ(game.log->lastText(), "Can't deallocate waypoints data: Allocate first");
}

TEST_F(WaypointDataManagerTest, APoseWithoutItsObjectFailsTheAllocationButNotTheOthers)
{
    const std::unique_ptr<WaypointDataRef> harbour = waypoints->createReference(entry("quay"), 1);
    WaypointDataInstance* const set = harbour->data();
    ASSERT_NE(set, nullptr);
    LiveCalls failing;
    LiveCalls after;
    // fire sorts ahead of lamp, so the failing pose is met first, and lamp's count of 1 proves
    // that the walk went on past it.
    ASSERT_TRUE(set->insert(std::make_unique<ProbePose>("fire", failing, false)));
    ASSERT_TRUE(set->insert(std::make_unique<ProbePose>("lamp", after)));
    game.log->clear();
    EXPECT_FALSE(harbour->allocate());
    EXPECT_EQ(after.created, 1);
    // A failed allocation does not leave the set marked as allocated, so deallocate() is refused.
    EXPECT_FALSE(harbour->deallocate());
    EXPECT_EQ(game.messages(), (std::vector<std::string>{
                                   "Can't initialize waypoint fire",
                                   "Waypoints initialize: Can't load WP [quay] data",
                                   "Can't deallocate waypoints data: Allocate first",
                               }));
}

TEST_F(WaypointDataManagerTest, ASetExportsAsItsTextSource)
{
    // One stream is written and then read, so it is set back to the start in between; the parser
    // begins at the current position.
    MemoryStream out;
    EXPECT_GT(waypoints->exportResource(out, "harbour"), 0);
    (void)out.setPosition(0);
    WaypointDataInstance again;
    (void)again.parse(out);
    EXPECT_EQ(test::poseNamesOf(again), (std::vector<std::string>{"door", "guard", "pier"}));
    EXPECT_EQ(waypoints->exportResource(out, "cellar"), -1);
    EXPECT_EQ(game.log->lastText(), "Can't export to file waypoint resource [cellar]");
}

TEST_F(WaypointDataManagerTest, TheImportRefusesBeforeItTouchesTheDestination)
{
    game.dir.write("wp/harbour.txt", test::waypointSourceOf(HARBOUR));
    game.dir.write("wp/twice.txt", test::waypointSourceOf({{KVPOSE_POINT, "door", {}}, {KVPOSE_MODEL, "door", {}}}));
    // A valid file with another name in it, so that any overwriting of the destination shows in
    // the byte comparison.
    const std::string shipped = test::waypointFileOf({{KVPOSE_POINT, "shipped", {}}});
    const std::string target = game.dir.file("out/harbour.wp");
    const std::string refused = "Failed while write waypoints to file [" + target + "]";
    // The order of messages shows the order of work: the source is parsed first, so the duplicate
    // is reported ahead of the refused save, and a source that cannot be opened ends the import
    // before any save is tried. The name with #01 returns true before its source is even looked
    // for.
    const struct {
        const char* source;
        bool result;
        std::vector<std::string> messages;
        const char* what;
    } cases[] = {
        {"wp/scene#01.txt", true, {}, "a numbered part imports nothing (it need not even exist)"},
        {"wp/harbour.txt", false, {"Stream save not possible in release exe", refused}, "the release engine writes none"},
        {"wp/twice.txt", false,
         {"Ignore waypoint name duplicate [door]", "Stream save not possible in release exe", refused},
         "a repeated name is dropped with a report"},
        {"wp/absent.txt", false, {"Can't open waypoint source file [" + game.dir.file("wp/absent.txt") + "]"},
         "a missing source"},
    };
    for (const auto& c : cases) {
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (existing ? ", over a compiled file" : ", where none is"));
            // Clears what the run before left behind, such as the shipped file written when
            // existing was true. remove() does not fail when there is nothing to remove.
            std::filesystem::remove(target);
            if (existing)
                game.dir.write("out/harbour.wp", shipped);
            game.log->clear();
            EXPECT_EQ(waypoints->importSource(game.dir.file(c.source).c_str(), target.c_str()), c.result);
            EXPECT_EQ(game.messages(), c.messages);
            if (existing)
                EXPECT_EQ(game.dir.read("out/harbour.wp"), shipped);
            else
                EXPECT_FALSE(std::filesystem::exists(target));
        }
    }
    game.log->clear();
    // compile() called directly ends in the same refusal as importSource().
    EXPECT_FALSE(waypoints->compile(game.dir.file("wp/harbour.txt"), target, "harbour"));
    EXPECT_EQ(game.log->lastText(), refused);
}

} // namespace
} // namespace kv
