// Physics model descriptions: the header file's actors and joints, the data
// file's geometry in actor order, the refusals of damaged files (each made by
// the writer with one field wrong), the XML export, and the manager's load of
// both files from the packages.
#include "character/PhysicsModelData.h"
#include "character/PhysicsModelDataManager.h"
#include "core/stream/MemoryStream.h"
#include "core/xml/XmlTag.h"
#include "character/PhysicsGame.h"
#include "support/LoggedTexts.h"

#include <gtest/gtest.h>

#include <functional>

namespace kv::test {
namespace {

using tools::PhysActorFields;
using tools::PhysJointFields;
using tools::PhysModelFields;

// Checks how physics model descriptions are read, refused, exported and managed. Each test starts
// from plain field structs, changes what it needs, lets the writer turn them into header and data
// streams, and reads those back into a KvPhysicsModelData. The header has to be read first,
// because it creates the actors and their flags, which the data file then fills in the same order.
// The last test takes the same descriptions through packed files and the resource manager.
MemoryStream headerOf(const PhysModelFields& model) { return physHeaderOf(model); }
MemoryStream dataOf(const PhysModelFields& model) { return physDataOf(model); }

// The count and order of kindData depend on the kind: height and radius for a capsule, one radius
// for a sphere, three sizes for a box.
PhysActorFields actor(const char* name, int32_t kind, std::vector<float> kindData = {})
{
    PhysActorFields a;
    a.name = name;
    a.kind = kind;
    a.kindData = std::move(kindData);
    return a;
}

PhysJointFields joint(const char* name, int32_t kind)
{
    PhysJointFields j;
    j.name = name;
    j.kind = kind;
    // Joints name their actors by index, so the second end refers to the second actor and a model
    // using this joint needs at least two.
    j.actors[1].actor = 1;
    return j;
}

// A body of two actors joined by a fixed joint: the sound description that
// every damaged case changes in one place.
PhysModelFields body()
{
    PhysModelFields model;
    // The order is relied on throughout: pelvis is actor 0 and head is actor 1, in the joint
    // above, in the damaged cases and in the data file.
    model.actors.push_back(actor("pelvis", KvPhysicsRigit::RIGIT_CAPSULE, {0.6f, 0.2f}));
    model.actors.push_back(actor("head", KvPhysicsRigit::RIGIT_SPHERE, {0.12f}));
    model.actors[0].bone = "bip01";
    // Two materials, so that a case can damage the second one and the export has more than one to
    // list.
    model.actors[0].materials = {"flesh", "cloth"};
    model.joints.push_back(joint("neck", KvPhysicsDataJoint::JOINT_FIXED));
    return model;
}

// Holds a log that is new for each test, since gtest builds a new fixture object every time.
class PhysicsModelDataTest : public ::testing::Test {
protected:
    bool read(const PhysModelFields& fields, KvPhysicsModelData& model)
    {
        MemoryStream stream = headerOf(fields);
        // The name is not part of the stream; it is passed in so that messages can quote it as
        // [keeper].
        return model.readHeader(stream, "keeper");
    }

    ScopedLogger log;
};

TEST_F(PhysicsModelDataTest, HeadersLoadOrFailWithTheirMessages)
{
    // One hundred and twenty-eight bytes is a length that is already refused, for actors, joints
    // and materials alike. The lambdas capture the string by value.
    const std::string longName(128, 'n');
    // Each row makes one change to the sound body. An empty message list means silence for a row
    // that loads, but for a row that fails it means that the log is not compared.
    const struct {
        const char* what;
        std::function<void(PhysModelFields&)> change;
        bool loads;
        std::vector<std::string> messages;
    } cases[] = {
        {"the sound body", [](PhysModelFields&) {}, true, {}},
        {"an empty header", [](PhysModelFields& m) { m = {}; }, true, {}},
        {"only prismatic, cylindrical and point joints",
         [](PhysModelFields& m) {
             // Replaces the fixed joint, so these kinds must load by themselves. The rows after
             // this one show which named kinds are refused, and 9 shows a number that is no kind.
             m.joints = {joint("a", 2), joint("b", 3), joint("c", 6), joint("d", 7)};
         },
         true, {}},
        {"a revolute joint", [](PhysModelFields& m) { m.joints[0].kind = KvPhysicsDataJoint::JOINT_REVOLUTE; },
         false, {}},
        {"a spherical joint", [](PhysModelFields& m) { m.joints[0].kind = KvPhysicsDataJoint::JOINT_SPHERICAL; },
         false, {}},
        {"a distance joint", [](PhysModelFields& m) { m.joints[0].kind = KvPhysicsDataJoint::JOINT_DISTANCE; },
         false, {}},
        {"a pulley joint", [](PhysModelFields& m) { m.joints[0].kind = KvPhysicsDataJoint::JOINT_PULLEY; }, false, {}},
        {"actor kind 6", [](PhysModelFields& m) { m.actors[1].kind = 6; }, false, {" Invalid physics rigit type 6."}},
        {"actor kind -1", [](PhysModelFields& m) { m.actors[0].kind = -1; }, false,
         {" Invalid physics rigit type -1."}},
        {"joint kind 9", [](PhysModelFields& m) { m.joints[0].kind = 9; }, false, {" Invalid physics joint type 9."}},
        {"an actor magic that differs", [](PhysModelFields& m) { m.actors[1].magic ^= 1u; }, false, {}},
        {"a joint magic that differs", [](PhysModelFields& m) { m.joints[0].magic = 0; }, false, {}},
        {"a negative actor count", [](PhysModelFields& m) { m.actorCount = -1; }, false,
         {" Invalid physics model header [keeper]: negative actor count -1"}},
        {"a negative joint count", [](PhysModelFields& m) { m.jointCount = -2; }, false,
         {" Invalid physics model header [keeper]: negative joint count -2"}},
        {"an actor count beyond the file", [](PhysModelFields& m) { m.actorCount = 1 << 30; }, false,
         {" Invalid physics model header [keeper]: actor count 1073741824 beyond the file"}},
        {"a joint count beyond the file", [](PhysModelFields& m) { m.jointCount = 2; }, false,
         {" Invalid physics model header [keeper]: joint count 2 beyond the file"}},
        {"an actor name of 128 bytes", [longName](PhysModelFields& m) { m.actors[0].name = longName; }, false,
         {" Invalid physics model header [keeper]: actor name of 128 bytes"}},
        {"a joint name of 128 bytes", [longName](PhysModelFields& m) { m.joints[0].name = longName; }, false,
         {" Invalid physics model header [keeper]: joint name of 128 bytes"}},
        {"a material name of 128 bytes", [longName](PhysModelFields& m) { m.actors[0].materials[1] = longName; },
         false, {" Invalid physics model header [keeper]: material name of 128 bytes"}},
        {"a negative material count", [](PhysModelFields& m) { m.actors[0].materialCount = -1; }, false,
         {" Invalid physics model header [keeper]: material count -1 of actor [pelvis]"}},
        {"collision group 7", [](PhysModelFields& m) { m.actors[1].collisionGroup = 7; }, false,
         {" Invalid physics model header [keeper]: collision group 7 of actor [head]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        // A new body for each row keeps one row's damage out of the next.
        PhysModelFields fields = body();
        c.change(fields);
        KvPhysicsModelData model;
        EXPECT_EQ(read(fields, model), c.loads);
        if (!c.messages.empty()) {
            // Messages are compared as a whole list, so an extra line fails as much as a missing
            // one.
            EXPECT_EQ(loggedTexts(log.get()), c.messages);
        } else if (c.loads) {
            EXPECT_EQ(loggedTexts(log.get()), std::vector<std::string> {});
        }
    }
}

TEST_F(PhysicsModelDataTest, AMagicThatDiffersFailsWithoutAMessage)
{
    PhysModelFields fields = body();
    // Just the first actor is damaged, so nothing that comes before it could have logged.
    fields.actors[0].magic = 0x12345678u;
    KvPhysicsModelData model;
    EXPECT_FALSE(read(fields, model));
    // The log is untouched since the fixture was built; a count of 0 therefore covers the whole
    // read.
    EXPECT_EQ(log->recordCount(), 0);
}

TEST_F(PhysicsModelDataTest, TruncatedHeadersFailAtEveryLength)
{
    MemoryStream whole = headerOf(body());
    // Stops one byte short of the whole, so each strict prefix is tried. That even the longest
    // fails shows that the header's last byte belongs to a field that is read.
    for (int32_t length = 0; length < whole.size(); ++length) {
        MemoryStream cut;
        ASSERT_EQ(cut.write(whole.data(), length), length);
        (void)cut.setPosition(0);
        KvPhysicsModelData model;
        EXPECT_FALSE(model.readHeader(cut, "keeper")) << length;
    }
    KvPhysicsModelData none;
    // Nothing at all to read: the failure is at the first field, the actor count, and the message
    // names that field.
    MemoryStream empty;
    log->clear();
    EXPECT_FALSE(none.readHeader(empty, "keeper"));
    EXPECT_EQ(loggedTexts(log.get()), std::vector<std::string> {" Cant read actor count for physic model"});
    PhysModelFields noJoints = body();
    // Without joints the header ends with the joint count itself, which makes it easy to cut off.
    noJoints.joints.clear();
    MemoryStream withoutCount = headerOf(noJoints);
    MemoryStream cut;
    // Dropping the last four bytes removes just that count. The actors are complete, so the
    // message must be about the joints.
    ASSERT_EQ(cut.write(withoutCount.data(), withoutCount.size() - 4), withoutCount.size() - 4);
    (void)cut.setPosition(0);
    log->clear();
    KvPhysicsModelData model;
    EXPECT_FALSE(model.readHeader(cut, "keeper"));
    EXPECT_EQ(loggedTexts(log.get()), std::vector<std::string> {" Cant read joints count for physic model"});
}

TEST_F(PhysicsModelDataTest, FieldsReadAsStoredAndACapsuleHoldsHeightThenRadius)
{
    PhysModelFields fields = body();
    // Appended as actor 2, which leaves the index used by the joint unchanged.
    fields.actors.push_back(actor("chest", KvPhysicsRigit::RIGIT_BOX, {0.4f, 0.5f, 0.3f}));
    fields.actors[0].rigit2parent.origin = {0.0f, 1.1f, 0.0f};
    fields.actors[0].flags = KvPhysicsRigit::RIGIT_FLAG_CONTROLLER | KvPhysicsRigit::RIGIT_FLAG_STATIC;
    fields.actors[0].collisionGroup = 2;
    fields.actors[0].mass = 12.5f;
    // Three different values, so a change in their order would show.
    fields.actors[0].engineValues = {1, 2, 3};
    fields.joints[0].actors[1].anchor = {0.0f, 1.6f, 0.0f};
    fields.joints[0].maxForce = 100.0f;
    KvPhysicsModelData model;
    ASSERT_TRUE(read(fields, model));
    ASSERT_EQ(model.rigits.size(), 3u);
    ASSERT_EQ(model.joints.size(), 1u);

    // The cast is unchecked and holds because rigits keep the order of the file and actor 0 was
    // written as a capsule. Reordering the actors in body() would make it undefined behaviour.
    const auto& capsule = static_cast<const KvPhysicsRigit_CAPSULE&>(*model.rigits[0]);
    EXPECT_EQ(capsule.type(), KvPhysicsRigit::RIGIT_CAPSULE);
    EXPECT_FLOAT_EQ(capsule.height, 0.6f);
    EXPECT_FLOAT_EQ(capsule.radius, 0.2f);
    EXPECT_FLOAT_EQ(capsule.dimension0(), 0.6f);
    EXPECT_FLOAT_EQ(capsule.dimension1(), 0.2f);
    // The third dimension of a capsule is not a stored shape value: it gives 1.1, the y of the
    // origin set in rigit2parent above.
    EXPECT_FLOAT_EQ(capsule.dimension2(), 1.1f);
    EXPECT_EQ(capsule.bone, "bip01");
    EXPECT_EQ(capsule.materials, (std::vector<std::string> {"flesh", "cloth"}));
    EXPECT_EQ(capsule.collisionGroup, 2);
    EXPECT_FLOAT_EQ(capsule.mass, 12.5f);
    EXPECT_EQ(capsule.engineValues, (std::array<uint32_t, 3> {1, 2, 3}));
    // The controller and static flags together make 5, so the bits are kept as they were written.
    EXPECT_EQ(capsule.flags, 0x5u);
    const auto& box = static_cast<const KvPhysicsRigit_BOX&>(*model.rigits[2]);
    // For a box the first dimension is the y size: 0.5 out of 0.4, 0.5, 0.3, and not the 0.4 that
    // is stored first.
    EXPECT_FLOAT_EQ(box.dimension0(), 0.5f);
    EXPECT_FLOAT_EQ(box.size.z, 0.3f);
    // The head's group was not set, so this compares the writer's default with the reader's
    // constant.
    EXPECT_EQ(model.rigits[1]->collisionGroup, KvPhysicsRigit::DEFAULT_COLLISION_GROUP);

    const KvPhysicsDataJoint& neck = *model.joints[0];
    EXPECT_EQ(neck.type(), KvPhysicsDataJoint::JOINT_FIXED);
    EXPECT_EQ(neck.name, "neck");
    EXPECT_EQ(neck.actors[1].actor, 1);
    EXPECT_FLOAT_EQ(neck.actors[1].anchor.y, 1.6f);
    EXPECT_FLOAT_EQ(neck.maxForce, 100.0f);

    EXPECT_EQ(model.findActor("head"), 1);
    // Names are compared with their case, and a name that is not found gives -1, as does an empty
    // one.
    EXPECT_EQ(model.findActor("Head"), -1);
    EXPECT_EQ(model.findActor(""), -1);
}

TEST_F(PhysicsModelDataTest, TheExportNamesTheCapsulesRadiusBeforeItsHeight)
{
    PhysModelFields fields = body();
    fields.actors[0].flags = KvPhysicsRigit::RIGIT_FLAG_CONTROLLER | KvPhysicsRigit::RIGIT_FLAG_CLOTH;
    fields.joints[0].flags = KvPhysicsDataJoint::JOINT_FLAG_BREAKABLE | KvPhysicsDataJoint::JOINT_FLAG_LIMIT;
    fields.joints[0].maxForce = 100.0f;
    KvPhysicsModelData model;
    ASSERT_TRUE(read(fields, model));
    XmlTag root("physics-model");
    model.exportXml(root);
    // Two actors and one joint. The actors come first, so the joint is child 2.
    ASSERT_EQ(root.childCount(), 3);

    const XmlTag& capsule = root.childAt(0);
    EXPECT_EQ(capsule.name(), "rigit");
    const std::vector<std::pair<std::string, std::string>> attributes = {
        {"id", "pelvis"}, {"type", "capsule"}, {"mass", "1.0000"}, {"bone", "bip01"}, {"collision group", "Dynamic"}};
    ASSERT_EQ(capsule.attributes().size(), attributes.size());
    // Compared by position, so the order of the attributes is fixed along with their text. The
    // mass is written with four decimals, and the group appears by name instead of number.
    for (size_t i = 0; i < attributes.size(); ++i) {
        EXPECT_EQ(capsule.attributes()[i].name, attributes[i].first);
        EXPECT_EQ(capsule.attributes()[i].value, attributes[i].second);
    }
    std::vector<std::string> children;
    for (int32_t i = 0; i < capsule.childCount(); ++i)
        children.push_back(capsule.childAt(i).name() + "=" + capsule.childAt(i).value());
    // The file stores height before radius, while the export writes radius first. Each material
    // gets a tag of its own, and the numbers have two decimals after a leading space.
    EXPECT_EQ(children, (std::vector<std::string> {"material=", "material=", "rigit2parent=", "flags=", "radius= 0.20",
                                                   "height= 0.60"}));
    // The flags tag is child 3 because two material tags and rigit2parent precede it; another
    // number of materials would move it.
    const XmlTag& flags = capsule.childAt(3);
    ASSERT_EQ(flags.childCount(), 2);
    EXPECT_EQ(flags.childAt(0).value(), "controller");
    EXPECT_EQ(flags.childAt(1).value(), "cloth");

    const XmlTag& neck = root.childAt(2);
    EXPECT_EQ(neck.name(), "joint");
    EXPECT_EQ(neck.attributes()[1].value, "Fixed");
    ASSERT_EQ(neck.childCount(), 3);
    // The limit comes first although the flags were combined the other way round: the order is the
    // exporter's own.
    EXPECT_EQ(neck.childAt(0).childAt(0).value(), "limit enabled");
    EXPECT_EQ(neck.childAt(0).childAt(1).value(), "breakable");
    // The second end of the joint, whose first attribute is the actor index 1 set by joint().
    EXPECT_EQ(neck.childAt(1).childAt(1).attributes()[0].value, "1");
    EXPECT_EQ(neck.childAt(2).childAt(0).value(), "100.00");
}

TEST_F(PhysicsModelDataTest, TheDataFileFillsTheActorsInOrderWithClothArraysOnlyForCloth)
{
    PhysModelFields fields = body();
    // The flag goes into the header and decides whether cloth arrays are expected in the data, so
    // it has to be set before either stream is made.
    fields.actors[0].flags = KvPhysicsRigit::RIGIT_FLAG_CLOTH;
    fields.actors[0].vertices = {{0, 0, 0}, {1, 0, 0}};
    fields.actors[0].faces.resize(1);
    fields.actors[0].clothPoses.resize(2);
    fields.actors[0].clothPoints = {{0, 2, 0}};
    fields.actors[1].vertices = {{0, 0, 1}, {0, 1, 0}, {1, 1, 1}};
    fields.actors[1].clothPoints = {{9, 9, 9}};    // no cloth flag: not written
    KvPhysicsModelData model;
    ASSERT_TRUE(read(fields, model));
    MemoryStream data = dataOf(fields);
    // The result equals the size of the stream, so the whole file was used. Reading cloth arrays
    // for the head, or leaving out those of the pelvis, would give another number.
    EXPECT_EQ(model.readData(data, 0), data.size());
    EXPECT_EQ(model.rigits[0]->vertices.size(), 2u);
    EXPECT_EQ(model.rigits[0]->faces.size(), 1u);
    EXPECT_EQ(model.rigits[0]->clothPoses.size(), 2u);
    EXPECT_FLOAT_EQ(model.rigits[0]->clothPoints.at(0).y, 2.0f);
    EXPECT_EQ(model.rigits[1]->vertices.size(), 3u);
    // The last value of the last vertex; it would be wrong if the first actor's arrays had been
    // read short or long.
    EXPECT_FLOAT_EQ(model.rigits[1]->vertices[2].z, 1.0f);
    EXPECT_TRUE(model.rigits[1]->clothPoints.empty());

    // A second read replaces what the arrays held.
    fields.actors[1].vertices.resize(1);
    MemoryStream again = dataOf(fields);
    EXPECT_GE(model.readData(again, 0), 0);
    // One vertex and not four, since the three from the first read are gone.
    EXPECT_EQ(model.rigits[1]->vertices.size(), 1u);
}

TEST_F(PhysicsModelDataTest, AnEmptyActorSlotIsReportedAndSkipped)
{
    PhysModelFields fields = body();
    fields.actors[1].vertices = {{1, 2, 3}};
    KvPhysicsModelData model;
    ASSERT_TRUE(read(fields, model));
    // The model becomes pelvis, empty, head, while the data file still holds just two records.
    model.rigits.insert(model.rigits.begin() + 1, nullptr);
    MemoryStream data = dataOf(fields);
    log->clear();
    // The empty slot takes no bytes from the file. If it did, the head's record would be used up
    // by it and the single vertex below would be missing.
    EXPECT_EQ(model.readData(data, 0), data.size());
    EXPECT_EQ(model.rigits[2]->vertices.size(), 1u);
    model.releaseData();
    // The log was not cleared between the two calls, so the list shows one complaint from loading
    // and one from releasing.
    EXPECT_EQ(loggedTexts(log.get()), (std::vector<std::string> {" Cannot load physic actor data: Initialization expected",
                                                                 " Cannot unload physic actor data: Initialization expected"}));
    // An empty slot answers to the name "invalid", so the search returns its index 1 instead of
    // stopping at the null pointer.
    EXPECT_EQ(model.findActor("invalid"), 1);
    log->clear();
    // Releasing while the model is marked as allocated is reported but not refused: the actors and
    // joints are gone all the same.
    model.allocated = true;
    model.releaseHeader("keeper");
    EXPECT_TRUE(model.rigits.empty());
    EXPECT_TRUE(model.joints.empty());
    model.allocated = false;
    EXPECT_EQ(loggedTexts(log.get()), std::vector<std::string> {"Deallocate physics model [keeper] before releasing"});
}

TEST_F(PhysicsModelDataTest, DamagedDataFilesFailWithoutReadingPastThem)
{
    // The changes must leave the header readable, since the damage has to be met by readData().
    const struct {
        const char* what;
        std::function<void(PhysModelFields&)> change;
    } cases[] = {
        {"a negative vertex count", [](PhysModelFields& m) { m.actors[1].vertexCount = -1; }},
        {"a vertex count beyond the file", [](PhysModelFields& m) { m.actors[0].vertexCount = 1 << 28; }},
        {"a face count beyond the file", [](PhysModelFields& m) { m.actors[1].faceCount = 3; }},
        {"cloth without its arrays", [](PhysModelFields& m) {
             // The header announces cloth while the writer leaves out the arrays. The head is the
             // last actor, so reading them would run off the end of the file.
             m.actors[1].flags = KvPhysicsRigit::RIGIT_FLAG_CLOTH;
             m.actors[1].clothArrays = 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhysModelFields fields = body();
        KvPhysicsModelData model;
        // Applied before both streams are made, because the cloth row needs its flag in the header
        // as well.
        c.change(fields);
        // Fatal on purpose: without the actors from the header the data result would say nothing
        // about the damage.
        ASSERT_TRUE(read(fields, model));
        MemoryStream data = dataOf(fields);
        // A negative result marks the failure; a successful read returns the number of bytes used,
        // which can be compared with the size.
        EXPECT_LT(model.readData(data, 0), 0);
    }
}

// The manager over packed files: the header and data loads, a damaged
// header discarded with the loader's message, a missing file.
TEST(PhysicsModelDataManagerTest, LoadsDescriptionsFromThePackagesAndDiscardsDamagedOnes)
{
    PhysicsGame game;
    PhysModelFields keeper = body();
    // Gives the data file something to deliver, so that the vertex count below tells a loaded data
    // file from a header alone.
    keeper.actors[1].vertices = {{1, 2, 3}};
    game.description("keeper", keeper);
    PhysModelFields broken = body();
    // Refused when the header is read. The refusal adds no message of its own, so the manager's
    // line is the whole log below.
    broken.joints[0].kind = KvPhysicsDataJoint::JOINT_REVOLUTE;
    game.description("broken", broken);
    // Packs what was described so far and then clears the log, so both descriptions have to be
    // added before this call.
    ASSERT_TRUE(game.start());
    PhysicsModelDataManager manager(*game.context);
    EXPECT_STREQ(manager.type().title, "physic model");

    ResourceEntry* entry = manager.findOrCreate("keeper", true);
    ASSERT_NE(entry, nullptr);
    // Header before data: the data has no actors to fill until the header has made them.
    ASSERT_TRUE(entry->slot().loadHeader(nullptr));
    ASSERT_TRUE(entry->slot().loadData());
    const KvPhysicsModelData* model = PhysicsModelDataManager::dataOf(*entry);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->rigits.size(), 2u);
    EXPECT_EQ(model->rigits[1]->vertices.size(), 1u);
    EXPECT_EQ(loggedTexts(game.log.get()), std::vector<std::string> {});

    ResourceEntry* damaged = manager.findOrCreate("broken", true);
    ASSERT_NE(damaged, nullptr);
    EXPECT_FALSE(damaged->slot().loadHeader(nullptr));
    // A failed header leaves no half-read model behind: the entry still exists but holds nothing,
    // so callers have to test this pointer.
    EXPECT_EQ(PhysicsModelDataManager::dataOf(*damaged), nullptr);
    EXPECT_EQ(loggedTexts(game.log.get()),
              std::vector<std::string> {"Fail while load physic model [broken] header"});

    game.log->clear();
    // Asking for an unknown name still gives an entry. That the file is absent comes out when the
    // header is loaded.
    ResourceEntry* missing = manager.findOrCreate("nobody", true);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->slot().loadHeader(nullptr));
    EXPECT_EQ(PhysicsModelDataManager::dataOf(*missing), nullptr);
    // A lower bound, because the number and wording of the errors for an absent file are not fixed
    // here.
    EXPECT_GE(game.log->errorCount(), 1);
}

} // namespace
} // namespace kv::test
