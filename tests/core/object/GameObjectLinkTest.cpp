// Links resolved through a small table of our own: what each kind of link
// gives and what it logs, how an object gives its slot back (Obj_FREE), and
// how a parent link places its owner, also when the parent is gone or
// refuses its pose.
#include "core/log/Logger.h"
#include "core/object/GameObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kv {
namespace {

// An object that gives a fixed placement (or refuses it) and one bone.
class PlacedObject final : public GameObject {
public:
    explicit PlacedObject(std::string name, const PoseMatrix& pose = PoseMatrix::identity())
        : GameObject(std::move(name)), pose_(pose)
    {
    }
    int32_t type() const override { return OBJECT_MODEL; }
    int32_t sceneIndex() const override { return 0; }
    bool isActive() const override { return active; }
    // A refusal leaves out untouched, so a caller must go by the result and not by what out holds.
    bool getWorldPose(PoseMatrix& out) const override
    {
        if (refusesPose)
            return false;
        out = pose_;
        return true;
    }
    // Only bone 0 exists, one unit up in y from the object's own pose: for an object at {10, 0, 0}
    // the bone lies at {10, 1, 0}. refusesPose switches off this pose too, while findBone goes on
    // finding "head".
    bool getBoneWorldPose(PoseMatrix& out, int32_t bone) const override
    {
        if (refusesPose || bone != 0)
            return false;
        out = PoseMatrix::translation({0.0f, 1.0f, 0.0f});
        out.multiply(pose_);
        return true;
    }
    int32_t findBone(const std::string& bone) const override { return bone == "head" ? 0 : -1; }

    bool active = true;
    bool refusesPose = false;

private:
    PoseMatrix pose_;
};

// An object with the base's answers: no placement, no bones.
class PlainObject final : public GameObject {
public:
    explicit PlainObject(std::string name) : GameObject(std::move(name)) {}
    int32_t type() const override { return OBJECT_SOUND; }
    int32_t sceneIndex() const override { return 0; }
    bool isActive() const override { return true; }
};

// Slots as the repository keeps them, set up freely by the tests.
class FakeTable final : public ObjectTable {
public:
    // Registering here makes links resolve through this table for as long as it lives. Copying is
    // deleted below because the registration belongs to this one object.
    FakeTable() { registerObjectTable(*this); }
    ~FakeTable() { unregisterObjectTable(*this); }
    FakeTable(const FakeTable&) = delete;
    FakeTable& operator=(const FakeTable&) = delete;

    int32_t slotCount() const override { return static_cast<int32_t>(slots.size()); }
    GameObject* slotObject(int32_t position, bool& dead) const override
    {
        dead = slots[static_cast<size_t>(position)].dead;
        return slots[static_cast<size_t>(position)].object;
    }
    // Positions count from 0 while links count from 1, so freeing link 1 records position 0. The
    // slot stays in the vector, marked dead, and the links after it keep their meaning.
    void releaseSlot(int32_t position) override
    {
        slots[static_cast<size_t>(position)] = Slot{nullptr, true};
        freed.push_back(position);
    }
    // Puts the object in a new slot; its link.
    int32_t add(GameObject& object)
    {
        // The slot goes in first, so that slotCount() is already the new object's link: the first
        // object gets link 1 at position 0. The table keeps only the pointer, so the object must
        // give its slot back before it goes.
        slots.push_back(Slot{&object, false});
        assignSlot(object, this, slotCount());
        return slotCount();
    }
    void addEmpty() { slots.push_back(Slot{}); }
    // The link must name an existing slot, from 1 to slotCount(), since it is turned into a
    // position by taking one off.
    void markDead(int32_t link) { slots[static_cast<size_t>(link) - 1] = Slot{nullptr, true}; }
    void put(int32_t link, GameObject* object) { slots[static_cast<size_t>(link) - 1] = Slot{object, false}; }
    // Gives the object a link without a slot of its own.
    void pretend(GameObject& object, int32_t link) { assignSlot(object, this, link); }

    // Two fields tell three states apart: an object and not dead is live, null and not dead is
    // empty, null and dead is freed. Resolving an empty slot is silent, resolving a freed one is
    // logged.
    struct Slot {
        GameObject* object = nullptr;
        bool dead = false;
    };
    std::vector<Slot> slots;
    std::vector<int32_t> freed;
};

// Gives each test a captured log and a registered table. Objects local to a test body are
// destroyed before these members, so their destructors still find the table when they give their
// slots back.
class GameObjectLinkTest : public testing::Test {
protected:
    std::vector<std::string> texts()
    {
        std::vector<std::string> all;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            all.push_back(log->record(i).text);
        return all;
    }
    // Counts records equal to the whole text, for tests where other messages may be logged beside
    // the one they look for.
    int32_t count(const std::string& text)
    {
        int32_t n = 0;
        for (const std::string& line : texts())
            n += line == text ? 1 : 0;
        return n;
    }

    // The log is declared before the table, so it is made first and outlives it.
    ScopedLogger log;
    FakeTable table;
};

// Sets up one slot of each state, live at 1, empty at 2 and freed at 3, then resolves words inside
// and outside that range. In 0x7F000001 the low 24 bits are 1, so it names the same slot as plain
// 1.
TEST_F(GameObjectLinkTest, ResolvingGivesTheSlotOrLogsWhyNot)
{
    PlacedObject boat("boat");
    ASSERT_EQ(table.add(boat), 1);
    table.addEmpty();
    table.addEmpty();
    table.markDead(3);
    struct Case {
        uint32_t word;
        GameObject* resolved;
        const char* logged;
        const char* what;
    };
    const Case cases[] = {
        {1, &boat, nullptr, "a live slot"},
        {0x7F000001u, &boat, nullptr, "the top eight bits are the caller's"},
        {2, nullptr, nullptr, "an empty slot holds null"},
        {3, nullptr, "Try to access to dead object pointer [3]. Redirect to null ptr", "a freed slot"},
        {4, nullptr, "OUT OF OBJECT ACCESS index [4]", "beyond the slots"},
        {0, nullptr, "OUT OF OBJECT ACCESS index [0]", "resolving 0 is out of range too"},
    };
    for (const Case& c : cases) {
        // Clearing before each case lets texts() be compared whole, so an extra message fails the
        // case as surely as a missing one.
        log->clear();
        EXPECT_EQ(GameObjectLink(c.word).resolve(), c.resolved) << c.what;
        if (c.logged)
            EXPECT_EQ(texts(), std::vector<std::string>{c.logged}) << c.what;
        else
            EXPECT_TRUE(texts().empty()) << c.what;
    }
    // object() takes 0 as "none" without a word.
    log->clear();
    EXPECT_EQ(GameObjectLink(0).object(), nullptr);
    EXPECT_EQ(GameObjectLink(1).object(), &boat);
    EXPECT_TRUE(texts().empty());
}

// With no slots at all even 0 and 0xFFFFFFFF give null without a message, unlike in a table that
// has slots, where an index out of range is logged. The fixture's table is empty here as well, so
// both registered tables would answer alike.
TEST_F(GameObjectLinkTest, AnEmptyTableAnswersEveryLinkSilently)
{
    FakeTable empty;
    for (const uint32_t word : {0u, 1u, 5u, 0xFFFFFFFFu}) {
        EXPECT_EQ(GameObjectLink(word).resolve(), nullptr) << word;
        EXPECT_EQ(GameObjectLink(word).object(), nullptr) << word;
    }
    EXPECT_TRUE(texts().empty());
}

TEST_F(GameObjectLinkTest, LinksOfObjectsNameTheirSlots)
{
    PlacedObject boat("boat");
    PlacedObject oar("oar");
    table.add(boat);
    table.add(oar);
    // The oar was added second, so its link is 2, whichever way the link is made from the object.
    EXPECT_EQ(GameObjectLink(&oar), 2u);
    EXPECT_EQ(GameObject::link(&boat), 1);
    EXPECT_TRUE(GameObjectLink(1) != &oar);
    EXPECT_FALSE(GameObjectLink(0x01000002u) != &oar) << "only the index is compared";
    GameObjectLink link;
    link = &oar;
    EXPECT_EQ(link.word(), 2u);
    EXPECT_TRUE(texts().empty());
    // A null object counts as 0: reported, except through fromObject.
    const PlacedObject* none = nullptr;
    EXPECT_EQ(GameObjectLink::fromObject(none), 0u);
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(GameObjectLink(none), 0u);
    link = none;
    EXPECT_EQ(link.word(), 0u);
    EXPECT_EQ(GameObject::link(none), 0);
    // The three reports come from the constructor, the assignment and GameObject::link, one each.
    // fromObject adds none.
    EXPECT_EQ(count("Game object error [NULL]: Memory broken in GameObject index access"), 3);
}

TEST_F(GameObjectLinkTest, FreeingGivesTheSlotBackOnce)
{
    // The object is held by pointer so that the test can run its destructor midway and look at the
    // table and the log afterwards.
    auto boat = std::make_unique<PlacedObject>("boat");
    table.add(*boat);
    Obj_FREE(boat.get());
    // Obj_FREE gives back the slot but does not destroy the object, which can still be read. Its
    // link drops to 0, and that is what keeps the destructor from freeing the slot a second time.
    EXPECT_EQ(boat->selfLink(), 0);
    EXPECT_EQ(table.freed, std::vector<int32_t>{0});
    // A second free (here the destructor's) changes nothing and says nothing.
    boat.reset();
    EXPECT_EQ(table.freed, std::vector<int32_t>{0});
    EXPECT_TRUE(texts().empty());
    Obj_FREE(nullptr);
    EXPECT_EQ(texts(), std::vector<std::string>{"Obj_FREE(): Try release NULL object"});
}

// The object to be freed never has a slot of its own: pretend() gives it links whose slots are
// dead, taken or absent. Each free must be refused with the table, the list of freed slots and the
// object's link as they were.
TEST_F(GameObjectLinkTest, ABadFreeChangesNothingAndNamesBothAddresses)
{
    PlacedObject boat("boat");
    PlacedObject other("other");
    table.add(boat);
    table.addEmpty();
    table.markDead(2);
    char dead[160];
    // The addresses differ from run to run, so the expected text is built here. The table's record
    // comes first, 0 for a dead slot, then the object being freed, each cut to its low 32 bits to
    // fit eight hex digits.
    std::snprintf(dead, sizeof(dead),
        "Obj_FREE(): Object repository corrupted: deleted object NOT equal to repository record: (%08X!=%08X). "
        "Deleted [other]",
        0u, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&other)));
    char taken[160];
    std::snprintf(taken, sizeof(taken),
        "Obj_FREE(): Object repository corrupted: deleted object NOT equal to repository record: (%08X!=%08X). "
        "Deleted [other]",
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&boat)),
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&other)));
    struct Case {
        int32_t link;
        std::vector<std::string> logged;
        const char* what;
    };
    const Case cases[] = {
        {2, {"Try to access to dead object pointer [2]. Redirect to null ptr", dead}, "its slot is dead"},
        {1, {taken}, "its slot holds another object"},
        {3, {"Obj_FREE(): Invalid object index: out of repository"}, "its link is beyond the slots"},
    };
    for (const Case& c : cases) {
        log->clear();
        table.pretend(other, c.link);
        Obj_FREE(&other);
        EXPECT_EQ(texts(), c.logged) << c.what;
        // A refused free keeps the link, whereas a successful one sets it to 0.
        EXPECT_EQ(other.selfLink(), c.link) << c.what;
        EXPECT_TRUE(table.freed.empty()) << c.what;
        EXPECT_EQ(table.slots[0].object, &boat) << c.what;
    }
    // The last case leaves link 3 on the object. Setting it to 0 keeps its destructor from trying
    // that slot and reporting it again.
    table.pretend(other, 0);
}

// The bell is never added to the table: the messages take the object's name, not its link.
// gameObjectError gives false in both calls, and the base's pose methods fail with it.
TEST_F(GameObjectLinkTest, ErrorsNameTheirObject)
{
    PlainObject bell("bell");
    EXPECT_FALSE(gameObjectError(&bell, "rings %d times", 3));
    EXPECT_FALSE(gameObjectError(nullptr, "%s", "nothing"));
    // A pose other than identity shows that the base's getWorldPose does not write to out, not
    // even to reset it.
    PoseMatrix out = PoseMatrix::translation({1.0f, 2.0f, 3.0f});
    EXPECT_FALSE(bell.getWorldPose(out));
    EXPECT_EQ(out, PoseMatrix::translation({1.0f, 2.0f, 3.0f})) << "left as it was";
    EXPECT_FALSE(bell.getBoneWorldPose(out, 0));
    EXPECT_EQ(bell.findBone("clapper"), -1);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Game object error [bell]: rings 3 times",
                           "Game object error [NULL]: nothing",
                           "Game object error [bell]: object [bell] not support world position property",
                           "Game object error [bell]: object [bell] not support world BONE position property",
                           "Game object error [bell]: object [bell] not support BONE link property. Can't link to "
                           "bone [clapper]",
                       }));
}

// Adds a boat as link 1 and a lantern as link 2, the parent and the follower. As members of the
// derived fixture they are destroyed before the table, which they need for giving their slots
// back.
class ParentLinkTest : public GameObjectLinkTest {
protected:
    // Members are constructed before this body runs, so both objects are complete when they are
    // added, although they are declared further down.
    ParentLinkTest()
    {
        table.add(boat);
        table.add(lantern);
    }
    // The boat's pose, its bone and the offset each move along a different axis, x, y and z, so a
    // wrong origin shows which part was left out.
    PlacedObject boat{"boat", PoseMatrix::translation({10.0f, 0.0f, 0.0f})};
    PlacedObject lantern{"lantern"};
    const PoseMatrix offset = PoseMatrix::translation({0.0f, 0.0f, 2.0f});
};

TEST_F(ParentLinkTest, AFollowerIsPlacedAtItsOffsetFromTheParentOrItsBone)
{
    struct Case {
        const char* bone;
        Vector3 origin;
        const char* what;
    };
    // With the bone the parts add up as {10, 0, 0} + {0, 1, 0} + {0, 0, 2} = {10, 1, 2}. Without
    // it, or when findBone gives -1, y stays 0.
    const Case cases[] = {
        {nullptr, {10.0f, 0.0f, 2.0f}, "the parent itself"},
        {"head", {10.0f, 1.0f, 2.0f}, "the parent's bone"},
        {"tail", {10.0f, 0.0f, 2.0f}, "a bone the parent lacks: the parent"},
    };
    for (const Case& c : cases) {
        // Setting a link again replaces the parent, bone and offset of the case before, so no
        // release is needed between cases.
        ASSERT_TRUE(lantern.parentLink.set(c.bone, &boat, offset));
        PoseMatrix out;
        EXPECT_TRUE(lantern.parentLink.evaluate(out)) << c.what;
        EXPECT_EQ(out.origin, c.origin) << c.what;
    }
    EXPECT_TRUE(texts().empty());
    // Bone names keep at most 127 characters.
    const std::string longBone(200, 'b');
    ASSERT_TRUE(lantern.parentLink.set(longBone.c_str(), &boat, offset));
    EXPECT_EQ(lantern.parentLink.boneName, longBone.substr(0, 127));
}

TEST_F(ParentLinkTest, WithoutAParentOrWhileItRestsThereIsNoPlacement)
{
    // out starts as something other than identity, so the check below proves that evaluate()
    // resets it even when it fails.
    PoseMatrix out = offset;
    EXPECT_FALSE(lantern.parentLink.evaluate(out));
    EXPECT_EQ(out, PoseMatrix::identity());
    ASSERT_TRUE(lantern.parentLink.set("head", &boat, offset));
    boat.active = false;
    out = offset;
    EXPECT_FALSE(lantern.parentLink.evaluate(out));
    EXPECT_EQ(out, PoseMatrix::identity());
    // Rest is told apart from deletion: the parent and bone name stay, so the same link can place
    // the lantern once the boat is active again.
    EXPECT_EQ(lantern.parentLink.parent, 1u) << "an inactive parent keeps the link";
    EXPECT_EQ(lantern.parentLink.boneName, "head");
    EXPECT_TRUE(texts().empty());
    // A null parent is reported and leaves no link.
    EXPECT_TRUE(lantern.parentLink.set("head", nullptr, offset));
    // set() gives true even for a null parent, so its result does not tell whether there is a
    // link. The parent field does.
    EXPECT_EQ(lantern.parentLink.parent, 0u);
    EXPECT_EQ(texts(), std::vector<std::string>{"Game object error [NULL]: Memory broken in GameObject index access"});
}

// Obj_FREE empties the boat's slot while the boat itself still exists, so the link must notice
// through the table. The first evaluation reports this and clears parent and bone name. The second
// finds no parent and adds no further report.
TEST_F(ParentLinkTest, AGoneParentIsReportedOnceAndTheLinkReleased)
{
    ASSERT_TRUE(lantern.parentLink.set("head", &boat, offset));
    Obj_FREE(&boat);
    PoseMatrix out = offset;
    EXPECT_FALSE(lantern.parentLink.evaluate(out));
    EXPECT_EQ(out, PoseMatrix::identity());
    EXPECT_EQ(lantern.parentLink.parent, 0u);
    EXPECT_EQ(lantern.parentLink.boneName, "");
    out = offset;
    EXPECT_FALSE(lantern.parentLink.evaluate(out));
    EXPECT_EQ(out, PoseMatrix::identity());
    EXPECT_EQ(count("Can't evaluate linked object [lantern] position: Parent object deleted. Release link"), 1);
}

// Here the parent is alive and active but gives no pose. That also ends the link, with a message
// that names the bone when one was set.
TEST_F(ParentLinkTest, AParentThatRefusesItsPoseGivesNoPlacement)
{
    PlainObject buoy("buoy");
    table.add(buoy);
    struct Case {
        GameObject* parent;
        const char* bone;
        const char* logged;
        const char* boneKept;
        const char* what;
    };
    const Case cases[] = {
        {&boat, nullptr, "Can't link [lantern] to [boat] bone. Remove this link", "", "the parent's pose"},
        {&boat, "head", "Can't link [lantern] to <head>->[boat]. Remove this link", "head", "its bone's pose"},
        {&buoy, nullptr, "Can't link [lantern] to [buoy] bone. Remove this link", "", "a kind without a pose"},
    };
    // findBone still answers 0 for "head", so the second case does reach the bone's pose and is
    // refused there, instead of falling back to the parent.
    boat.refusesPose = true;
    for (const Case& c : cases) {
        log->clear();
        // The link is set anew for each case, because the failed evaluation before it released the
        // parent.
        ASSERT_TRUE(lantern.parentLink.set(c.bone, c.parent, offset));
        PoseMatrix out = offset;
        EXPECT_FALSE(lantern.parentLink.evaluate(out)) << c.what;
        EXPECT_EQ(out, PoseMatrix::identity()) << c.what;
        EXPECT_EQ(lantern.parentLink.parent, 0u) << c.what;
        // Only the parent is dropped here. The bone name stays, unlike after a deleted parent,
        // where both are cleared.
        EXPECT_EQ(lantern.parentLink.boneName, c.boneKept) << c.what;
        // One text is counted instead of comparing the whole log, because the buoy's base class
        // also logs that it has no world position.
        EXPECT_EQ(count(c.logged), 1) << c.what;
    }
}

TEST_F(ParentLinkTest, ObjectsThatFollowEachOtherRoundStillGetAPlacement)
{
    // a's placement asks b's, which asks a's again: the round ends there,
    // with a's own placement, instead of going round for ever.
    class Follower final : public GameObject {
    public:
        explicit Follower(std::string name) : GameObject(std::move(name)) {}
        int32_t type() const override { return OBJECT_MODEL; }
        int32_t sceneIndex() const override { return 0; }
        bool isActive() const override { return true; }
        // Starts from the object's own identity and adds the followed placement only if there is
        // one, so it gives a valid pose even where the round is cut off.
        bool getWorldPose(PoseMatrix& out) const override
        {
            PoseMatrix followed;
            out = PoseMatrix::identity();
            if (parentLink.evaluate(followed))
                out.multiply(followed);
            return true;
        }
    };
    Follower a("a");
    Follower b("b");
    table.add(a);
    table.add(b);
    ASSERT_TRUE(a.parentLink.set(nullptr, &b, offset));
    ASSERT_TRUE(b.parentLink.set(nullptr, &a, offset));
    PoseMatrix out;
    EXPECT_TRUE(a.parentLink.evaluate(out));
    // The inner request to a yields identity, b adds its offset for {0, 0, 2}, and a adds its own
    // for {0, 0, 4}. A further turn of the round would make z larger.
    EXPECT_EQ(out.origin, (Vector3{0.0f, 0.0f, 4.0f})) << "a's offset after b's, after a's own identity";
}

} // namespace
} // namespace kv
