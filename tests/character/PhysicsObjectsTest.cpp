// Physics models and physics triggers as saved games give them: without a
// physics engine they hold empty engine handles, so they are named, pushed,
// shown, hidden, saved and restored, and every move of an engine body does
// nothing or says why not.
#include "PhysicsObjectFakes.h"

#include "character/PhysicsTrigger.h"
#include "core/log/Logger.h"
#include "support/LoggedTexts.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace kv::test {
namespace {

// Links as the object repository gives them.
class LinkTable final : public ObjectTable {
public:
    // Registration pairs with the call in the destructor: links can be resolved through this table
    // only between the two.
    LinkTable() { registerObjectTable(*this); }
    ~LinkTable()
    {
        // Detaches the objects still listed, undoing what add gave them, so none is left tied to a
        // table that is gone. Slots emptied by releaseSlot are null and skipped.
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i])
                assignSlot(*slots[i], nullptr, 0);
        unregisterObjectTable(*this);
    }
    LinkTable(const LinkTable&) = delete;
    LinkTable& operator=(const LinkTable&) = delete;

    int32_t slotCount() const override { return static_cast<int32_t>(slots.size()); }
    // Indexes without a range check, so position must lie from 0 up to slotCount() - 1. A released
    // slot gives null, and dead is always false here.
    GameObject* slotObject(int32_t position, bool& dead) const override
    {
        dead = false;
        return slots[static_cast<size_t>(position)];
    }
    // Empties the slot but keeps its place, so links handed out for later objects stay valid and a
    // number is not used twice.
    void releaseSlot(int32_t position) override { slots[static_cast<size_t>(position)] = nullptr; }
    // Returns the link to store in a record. The object is appended first and the count taken
    // afterwards, so links start at 1 (first object 1, second 2) and 0 stays free to mean no link.
    // The table keeps a bare pointer and owns nothing.
    uint32_t add(GameObject& object)
    {
        slots.push_back(&object);
        assignSlot(object, this, slotCount());
        return static_cast<uint32_t>(slotCount());
    }

    std::vector<GameObject*> slots;
};

// A link target with a name and a type chosen by the test; its scene index is fixed at 0.
class NamedObject final : public GameObject {
public:
    NamedObject(std::string name, int32_t kind) : GameObject(std::move(name)), kind_(kind) {}
    int32_t type() const override { return kind_; }
    int32_t sceneIndex() const override { return 0; }

private:
    int32_t kind_;
};

// Matches a whole logged line, so prefixes and leading spaces count. It searches everything logged
// so far, which means a line from an earlier step of the same test matches too.
bool hasLine(ScopedLogger& log, const std::string& text)
{
    const std::vector<std::string> lines = loggedTexts(log.get());
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

std::string bytesOf(const GameObject& object)
{
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value; after
    // a failed write the bytes written so far are still returned.
    MemoryStream out;
    EXPECT_GE(object.write(out), 0);
    return contentsOf(out);
}

class PhysicsObjects : public ::testing::Test {
protected:
    // Releases what the test kept so that no unreleased report is left.
    std::unique_ptr<PhysicsModel> loaded(const PhysicsModelRecord& record)
    {
        // Null comes back when the read does not consume exactly the record's bytes. The failure
        // noted here does not stop the test, so a caller that must not go on checks the pointer
        // itself.
        auto model = loadedPhysicsModel(entry, record);
        EXPECT_NE(model, nullptr);
        return model;
    }

    // Members are destroyed in reverse order, so the order here matters: the named objects go
    // before the table that lists them, and the logger goes last. Models made inside a test hold a
    // reference to entry and end before it, being locals.
    ScopedLogger log;
    LinkTable table;
    NamedObject keeper{"keeper_instance", OBJECT_MODEL};
    NamedObject harbour{"harbour", OBJECT_SCENE};
    FakePhysicsEntryState entry;
};

TEST_F(PhysicsObjects, ALoadedTwoActorModelIsAnInactiveBodyOfItsModel)
{
    entry.actors = {"torso", "head"};
    PhysicsModelRecord record;
    record.model = table.add(keeper);
    record.actorFlags = {PhysicsActor::FLAG_ENABLED | 0x10, PhysicsActor::FLAG_ENABLED};
    // The record is stored as pushed and without the initialized bit, so the flags expected after
    // reading show both that bit being added and the pushed bit being dropped.
    record.flags = PhysicsModel::FLAG_PUSHED | 0x4000;
    auto body = loaded(record);
    ASSERT_NE(body, nullptr);
    (void)table.add(*body);

    EXPECT_EQ(body->type(), OBJECT_PHYSICS_MODEL);
    EXPECT_FALSE(body->isActive());
    EXPECT_EQ(body->name(), "keeper_instance");
    EXPECT_EQ(body->GameObject::name(), "keeper") << "the object itself is named after its description";
    EXPECT_EQ(body->flags(), PhysicsModel::FLAG_INITIALIZED | 0x4000u) << "restored unpushed, other bits kept";
    EXPECT_EQ(body->jointCount(), 0u);

    ASSERT_TRUE(body->setVisible(false));
    for (const PhysicsActor& actor : body->actors())
        EXPECT_EQ(actor.flags & PhysicsActor::FLAG_ENABLED, 0u);
    // This actor was stored with the enabled bit and 0x10; hiding without a name reaches every
    // actor but clears just the one bit, leaving 0x10.
    EXPECT_EQ(body->actors()[0].flags, 0x10u) << "only the enabled bit goes";

    // Read again, pushed in between: still initialized, no longer pushed.
    ASSERT_TRUE(body->push());
    MemoryStream again = memoryStreamOf(record.bytes());
    ASSERT_GT(body->read(again), 0);
    EXPECT_EQ(body->flags() & (PhysicsModel::FLAG_INITIALIZED | PhysicsModel::FLAG_PUSHED),
        PhysicsModel::FLAG_INITIALIZED);
    EXPECT_EQ(body->actors()[0].flags & PhysicsActor::FLAG_ENABLED, PhysicsActor::FLAG_ENABLED);
    (void)body->release();
}

TEST_F(PhysicsObjects, NamesFollowTheirLinks)
{
    const uint32_t keeperLink = table.add(keeper);
    const uint32_t harbourLink = table.add(harbour);
    // A model without a description entry can still be read and named; names here come from the
    // links alone.
    PhysicsModel probe(entry.name, nullptr);
    const uint32_t self = table.add(probe);
    struct Case {
        uint32_t scene;
        uint32_t model;
        const char* name;
    };
    // The links are 1 for keeper, 2 for harbour and 3 for the probe itself. A model link wins over
    // a scene link, a link back to the probe gives a loop text instead of recursing, and 40 lies
    // beyond the three slots, so it counts as unlinked.
    const Case cases[] = {
        {0, 0, "Unlinked physics model"},
        {harbourLink, keeperLink, "keeper_instance"},
        {harbourLink, 0, "harbour"},
        {harbourLink, self, "LOOP OBJ LINK"},
        {self, 0, "LOOP SCENE LINK"},
        {0, 40, "Unlinked physics model"},
        {40, 0, "Unlinked physics model"},
    };
    for (const Case& c : cases) {
        PhysicsModelRecord record;
        record.scene = c.scene;
        record.model = c.model;
        MemoryStream in = memoryStreamOf(record.bytes());
        ASSERT_GT(probe.read(in), 0);
        EXPECT_EQ(probe.name(), c.name) << c.scene << " " << c.model;
        // The scene index is the stored link as it stands, even when it resolves to nothing: 40
        // stays 40.
        EXPECT_EQ(probe.sceneIndex(), static_cast<int32_t>(c.scene));
    }
}

TEST_F(PhysicsObjects, PushAndPopReportWhatIsAlreadySo)
{
    auto body = loaded(PhysicsModelRecord{});
    EXPECT_FALSE(body->pop());
    EXPECT_TRUE(hasLine(log, "Can't pop physics model [Unlinked physics model]: push first"));
    ASSERT_TRUE(body->push());
    EXPECT_EQ(entry.owners, 1) << "a pushed model owns its description";
    EXPECT_FALSE(body->push());
    EXPECT_TRUE(hasLine(log, "Can't push physics model [Unlinked physics model] twice"));
    // The refused second push must not add an owner, or the single pop in release would leave the
    // description owned.
    EXPECT_EQ(entry.owners, 1);

    // Release pops first, then lets an unowned description go.
    EXPECT_TRUE(body->release());
    EXPECT_EQ(entry.owners, 0);
    EXPECT_EQ(body->flags() & PhysicsModel::FLAG_PUSHED, 0u);
    // The fake counts an unload only while it has no owners, so a count of 1 also proves that the
    // pop came before the unload.
    EXPECT_EQ(entry.unloads, 1);
}

TEST_F(PhysicsObjects, OnlyAControllerModelMovesAndNoPoseIsPlaced)
{
    entry.actors = {"root"};
    struct Case {
        uint32_t flags;
        int32_t root;
        std::vector<uint32_t> actors;
        bool moves;
        bool placed;
        Vector3 rootDisplacement;
        const char* what;
    };
    const Vector3 step{1.0f, 0.0f, 2.0f};
    // The rows separate three conditions: the controller flag decides whether a move is accepted,
    // a root index decides whether an actor gathers it, and the presence of actors decides whether
    // a pose can be placed. In the fourth row the root gathers {1, 0, 2} although its flags are 0.
    const Case cases[] = {
        {0, -1, {}, false, true, {}, "not a controller; no actors to place"},
        {PhysicsModel::FLAG_CONTROLLER, -1, {}, true, true, {}, "a controller without a root actor"},
        {PhysicsModel::FLAG_CONTROLLER, -1, {PhysicsActor::FLAG_ENABLED}, true, false, {},
            "an enabled actor is visited, with nothing to place"},
        {PhysicsModel::FLAG_CONTROLLER, 0, {0}, true, false, step, "the root actor gathers the move"},
        {PhysicsModel::FLAG_CONTROLLER, 0, {PhysicsActor::FLAG_ENABLED}, true, false, step,
            "an enabled root actor gathers it too"},
    };
    for (const Case& c : cases) {
        // A fresh logger for each case keeps the refusal logged by the first row from matching in
        // later rows.
        ScopedLogger caseLog;
        PhysicsModelRecord record;
        record.flags = c.flags;
        record.root = c.root;
        record.actorFlags = c.actors;
        auto body = loaded(record);
        EXPECT_EQ(body->move(step), c.moves) << c.what;
        EXPECT_EQ(hasLine(caseLog,
                      "Fail to move physics model [Unlinked physics model]: Model must be CONTROLLER"),
            !c.moves)
            << c.what;
        if (!body->actors().empty()) {
            EXPECT_EQ(body->actors()[0].displacement, c.rootDisplacement) << c.what;
        }
        // With no actors there is nothing to fail, so placing succeeds; one actor without an
        // engine body is enough to make it fail, even a disabled one.
        EXPECT_EQ(body->setPose(PoseMatrix::translation({3.0f, 0.0f, 0.0f})), c.placed) << c.what;
        EXPECT_EQ(body->setScale({2.0f, 2.0f, 2.0f}), c.actors.empty()) << "no engine actor takes a scale: " << c.what;
        EXPECT_FALSE(body->beginUpdate()) << c.what;
        // The actor list is indexed only when root is not negative, which guards the rows whose
        // list is empty. Only the last row, with root 0 and an enabled actor, expects the bit.
        EXPECT_EQ((body->flags() & PhysicsModel::FLAG_INITIALIZING) != 0, c.root >= 0 && c.actors[0] != 0)
            << "only an enabled root actor marks the update: " << c.what;
        (void)body->release();
    }
}

TEST_F(PhysicsObjects, ShowingNeedsTheDescriptionAndNamesAnActor)
{
    entry.actors = {"hull", "mast"};
    PhysicsModelRecord record;
    record.actorFlags = {0, 0};
    auto body = loaded(record);

    // The failing case has to come first: once the fake has allocated, it stays allocated whatever
    // this switch says later.
    entry.allocates = false;
    EXPECT_FALSE(body->setVisible(true, "mast"));
    EXPECT_TRUE(hasLine(log, "Visible: Cannot allocate physics model [keeper] data"));
    EXPECT_TRUE(body->setVisible(false, "mast")) << "hiding needs no data";

    entry.allocates = true;
    EXPECT_TRUE(body->setVisible(true, "mast"));
    EXPECT_EQ(body->actors()[0].flags, 0u);
    // The name is turned into an index by the description: "mast" is the second entry, so actor 1
    // is enabled and actor 0 keeps its flags of 0.
    EXPECT_EQ(body->actors()[1].flags, PhysicsActor::FLAG_ENABLED);
    EXPECT_FALSE(body->setVisible(true, "sail"));
    // An unknown name is reported under the model's linked name, whereas the allocation failure
    // above names the description, "keeper".
    EXPECT_TRUE(hasLine(log, "Can't find physics element [sail] in model [Unlinked physics model]"));
    (void)body->release();
}

TEST_F(PhysicsObjects, InitializationCannotMeetActorsWithoutAnEngine)
{
    {
        entry.joints = 2;
        PhysicsModel body(entry.name, std::make_unique<FakePhysicsEntry>(entry));
        // Sets all eight low bits so that the check after initialize shows which of them it clears
        // and which it keeps.
        body.setFlags(0xFF);
        ASSERT_TRUE(body.initialize({1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(body.flags(), (0xFFu & ~(PhysicsModel::INITIALIZE_CLEARS | PhysicsModel::FLAG_INITIALIZING)) |
                PhysicsModel::FLAG_INITIALIZED);
        EXPECT_EQ(body.jointCount(), 2u) << "each joint keeps an empty handle";
        // 36 bytes are the fixed part: 12 for scale, 16 for scene, model, flags and root, and 4
        // for each of the two counts. Two joints add 8, giving 44.
        EXPECT_EQ(bytesOf(body).size(), 36u + 8u) << "joints are saved as 4 zero bytes each";
        EXPECT_FALSE(body.initialize({1.0f, 1.0f, 1.0f}));
        EXPECT_TRUE(hasLine(log, "Can't initialize physics model [Unlinked physics model] twice: Release first"));
        EXPECT_TRUE(body.release());
    }
    // The entry state is shared by reference, so the model made next sees one actor. It has no
    // engine body to bind to, so initialize fails and leaves the actor list empty.
    entry.actors = {"torso"};
    PhysicsModel withActors(entry.name, std::make_unique<FakePhysicsEntry>(entry));
    EXPECT_FALSE(withActors.initialize({1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(withActors.actors().empty());
    PhysicsModel missing(entry.name, nullptr);
    EXPECT_FALSE(missing.initialize({1.0f, 1.0f, 1.0f}));
}

TEST_F(PhysicsObjects, DestroyingAnUnreleasedModelReportsWhatItHeld)
{
    PhysicsModelRecord record;
    record.actorFlags = {0};
    record.joints = 1;
    {
        // The scope ends without a release, so the destructor has to report the leftovers. The
        // actor and the joint come from the record; the description lists neither.
        auto body = loaded(record);
    }
    EXPECT_TRUE(hasLine(log, " Unreleased physics model [Unlinked physics model]: Not all actors released"));
    EXPECT_TRUE(hasLine(log, " Unreleased physics model [Unlinked physics model]: Not all joints released"));
}

TEST_F(PhysicsObjects, RecordsRoundTripAndRefuseWhatTheyCannotHold)
{
    auto empty = loaded(PhysicsModelRecord{});
    EXPECT_EQ(bytesOf(*empty).size(), 36u);
    PhysicsTrigger trigger("gate");
    EXPECT_EQ(bytesOf(trigger).size(), 8u);

    PhysicsModelRecord full;
    full.scale = {2.0f, 3.0f, 4.0f};
    full.scene = 7;
    full.model = 9;
    full.flags = PhysicsModel::FLAG_INITIALIZED | PhysicsModel::FLAG_CONTROLLER;
    full.root = 1;
    full.actorFlags = {0x100, 0x110};
    full.joints = 3;
    auto body = loaded(full);
    // Reading and writing must agree byte for byte, so each field has a value different from its
    // default and a lost or swapped field shows up.
    EXPECT_EQ(bytesOf(*body), full.bytes());

    struct Case {
        std::function<void(PhysicsModelRecord&)> damage;
        const char* line;
        const char* what;
    };
    // Each damage changes a count without the data behind it. In the first row the bytes of two
    // actors and 16 more (the joint count and three joints) remain, too few for a third actor.
    const Case cases[] = {
        {[](PhysicsModelRecord& r) { r.storedActors = 3; }, "Can't read physics model: invalid element count 3",
            "more actors than the bytes left"},
        {[](PhysicsModelRecord& r) { r.actorFlags.clear(); r.storedActors = 0x7FFFFFFF; },
            "Can't read physics model: invalid element count 2147483647", "an actor count no memory holds"},
        {[](PhysicsModelRecord& r) { r.joints = 0; r.storedJoints = 4; }, "Can't read physics model: invalid element count 4",
            "more joints than the bytes left"},
    };
    for (const Case& c : cases) {
        ScopedLogger caseLog;
        // Each case starts from a new copy of the good record, so damages do not add up.
        PhysicsModelRecord damaged = full;
        c.damage(damaged);
        MemoryStream in = memoryStreamOf(damaged.bytes());
        EXPECT_EQ(body->read(in), -1) << c.what;
        EXPECT_TRUE(hasLine(caseLog, c.line)) << c.what;
        // Body still holds the good record from before the loop, so a read that stored fields
        // before checking the counts would show here.
        EXPECT_EQ(bytesOf(*body), full.bytes()) << "a refused record changes nothing: " << c.what;
    }
    // A negative count stored as such.
    std::string negative = full.bytes();
    // The actor count lies at byte 28, after scale (12) and four 4-byte fields. It is patched in
    // the finished bytes because the record treats a negative storedActors as unset and writes the
    // list's size instead.
    negative.replace(28, 4, int32Bytes(-1));
    MemoryStream in = memoryStreamOf(negative);
    EXPECT_EQ(body->read(in), -1);
    const std::string bytes = full.bytes();
    // Steps of 7 cut both inside and between the 4-byte fields, starting from an empty stream. The
    // full length is never reached, so every read has to fail.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        MemoryStream part = memoryStreamOf(bytes.substr(0, cut));
        EXPECT_LT(body->read(part), 0) << "cut at " << cut;
    }
    (void)body->release();
    (void)empty->release();
}

TEST_F(PhysicsObjects, TriggersAreNamedByTheirOwnerAndHoldNothing)
{
    // Held by pointer so that the owner can be destroyed in the middle of the test.
    auto gate = std::make_unique<NamedObject>("gate", OBJECT_TRIGGER);
    const uint32_t gateLink = table.add(*gate);
    const uint32_t harbourLink = table.add(harbour);
    PhysicsTrigger saved("gate");
    {
        MemoryStream links;
        FieldWriter fields(links);
        fields(gateLink)(harbourLink);
        links.setPosition(0);
        ASSERT_EQ(saved.read(links), 8);
    }
    ASSERT_TRUE(saved.push());
    EXPECT_EQ(saved.name(), "gate");
    // The scene index is the owner's link, 1 here; the physics scene link, 2, is read through
    // physicsScene().
    EXPECT_EQ(saved.sceneIndex(), static_cast<int32_t>(gateLink));
    EXPECT_FALSE(saved.push());
    EXPECT_TRUE(hasLine(log, "Can't push physics trigger [gate]: Already registered"));
    EXPECT_FALSE(saved.release());

    PhysicsTrigger restored("gate");
    MemoryStream in = memoryStreamOf(bytesOf(saved));
    ASSERT_EQ(restored.read(in), 8);
    EXPECT_EQ(restored.owner(), GameObjectLink(gateLink));
    EXPECT_EQ(restored.physicsScene(), GameObjectLink(harbourLink));
    // The 8 saved bytes are taken up by the two links, so the pushed state of the saved trigger
    // does not travel with them.
    EXPECT_FALSE(restored.pushed());
    EXPECT_FALSE(restored.pop());
    EXPECT_TRUE(hasLine(log, "Can't pop physics trigger [gate]: Push first"));

    gate.reset();
    // The trigger's own name is still "gate", but the name shown comes through the owner link,
    // which no longer leads to an object.
    EXPECT_EQ(restored.name(), "Broken physic trigger");
    EXPECT_EQ(PhysicsTrigger("x").name(), "Broken physic trigger");
}

} // namespace
} // namespace kv::test
