// A scene's triggers: what adding, enabling and deleting them reports, the
// order of the list, their saved body and the list's record, and their going
// with the scene.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/KvPoseTrigger.h"
#include "scene/trigger/TriggerStatic.h"
#include "scene/trigger/TriggersCore.h"
#include "support/SceneResources.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Triggers are added to one initialised scene that has no physics scene, and the tests compare the
// answers, the exact log texts and the order of the list. A plain trigger keeps its pose's name,
// while a model trigger gets a '^' in front. Adding works without physics and only logs that no
// physics object was made; switching on fails. The record tests write a trigger's body or the
// list's links to bytes and read them back, whole or damaged.
class Triggers : public testing::Test {
protected:
    void SetUp() override
    {
        objects.setHost(&host);
        objects.setLightSets(lights.get());
        // createScene gives a link, which the repository turns into the pointer used here; the
        // scene stays the repository's.
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
        // Drops what setting up logged, so a test sees only its own messages.
        log->clear();
    }
    // The answer is ignored because one test has already released the scene itself by this point.
    void TearDown() override { (void)scene->release(); }

    // Gives null when the scene refuses the name. The three different sizes let the body test
    // notice swapped components.
    TriggerStatic* add(const std::string& name, const Vector3& at = {})
    {
        KvPose_Trigger pose;
        pose.setName(name);
        pose.pose = PoseMatrix::translation(at);
        pose.size = {1.0f, 2.0f, 3.0f};
        return scene->triggers().addTrigger(pose);
    }
    // The scene accepts the pose only if its model name marks an action, as "^" and "^x" do and
    // "bucket" does not.
    TriggerStatic* addModel(const std::string& name, const std::string& model)
    {
        KvPose_Model pose;
        pose.setName(name);
        pose.modelName = model;
        return scene->triggers().addModelTrigger(pose);
    }
    // Returns all texts in order, so comparing with it also catches a message too many.
    std::vector<std::string> logTexts()
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            texts.push_back(log->record(i).text);
        return texts;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < scene->triggers().count(); ++i)
            out.push_back(scene->triggers().at(i)->triggerName());
        return out;
    }

    ScopedLogger log;
    test::FakeSceneHost host;
    test::SceneResources lights{{"harbour"}};
    // Declared after the host and the lights it is given, so it is destroyed before them.
    ObjectRepository objects;
    Scene* scene = nullptr;
};

// The cases share one scene and run in order: the second needs the "door" of the first, and the
// final list is the sum of the additions that succeeded. A model trigger is also switched on when
// added, hence its second message. The pose name "door" is refused for a model trigger even though
// the result would be called "^door". With 127 letters there is no room for the '^', so the
// trigger is made without it.
TEST_F(Triggers, EachOperationReportsWhatTheMissingPhysicsSceneAndTheNamesLeave)
{
    struct Case {
        const char* what;
        std::function<bool()> run;
        bool result;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"a new trigger", [&] { return add("door") != nullptr; }, true,
            {" Cannot create static trigger [door]: physics scene not found"}},
        {"the name again", [&] { return add("door") != nullptr; }, false,
            {"Can't add new trigger with name [door]: this name already used"}},
        {"switched on", [&] { return scene->triggers().at(0)->enable(true); }, false,
            {" Can't find assigned physics trigger object for trigger [door]"}},
        {"switched off while off", [&] { return scene->triggers().at(0)->enable(false); }, false, {}},
        {"a model trigger", [&] { return addModel("gate", "^") != nullptr; }, true,
            {" Cannot create static trigger [^gate]: physics scene not found",
                " Can't find assigned physics trigger object for trigger [^gate]"}},
        {"a model trigger of a pose name taken", [&] { return addModel("door", "^") != nullptr; }, false,
            {"Can't add new model trigger with name [door]: this name already used"}},
        {"a model pose of a plain model", [&] { return addModel("well", "bucket") != nullptr; }, false,
            {"Can't create model trigger: Expected action mode"}},
        {"a model trigger name too long for the '^'", [&] { return addModel(std::string(127, 'w'), "^x") != nullptr; },
            true,
            {"Can't add string to start : Out of pre-allocated buffer size",
                " Cannot create static trigger [" + std::string(127, 'w') + "]: physics scene not found",
                " Can't find assigned physics trigger object for trigger [" + std::string(127, 'w') + "]"}},
        {"deleting a trigger of no list", [&] {
             // Belongs to no list and lives on the stack, so deleteTrigger has to refuse it
             // without destroying it.
             TriggerStatic loose(scene, {}, PoseMatrix::identity(), "loose");
             // Leaves only the messages of the delete call for the comparison.
             log->clear();
             return scene->triggers().deleteTrigger(&loose);
         }, false, {"Can't find trigger to delete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        EXPECT_EQ(c.run(), c.result);
        EXPECT_EQ(logTexts(), c.messages);
    }
    // The refused cases left nothing behind in the list.
    EXPECT_EQ(names(), (std::vector<std::string>{"door", "^gate", std::string(127, 'w')}));
}

TEST_F(Triggers, AModelTriggerIsNamedAfterItsPoseInItsScene)
{
    TriggerStatic* gate = addModel("door", "^");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->triggerName(), "^door");
    EXPECT_EQ(gate->name(), "^door");
    // The base class's name carries the scene in front and is hidden by the trigger's own name, so
    // it has to be called with its class.
    EXPECT_EQ(gate->GameObject::name(), "harbour.^door");
    EXPECT_EQ(gate->size(), (Vector3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(gate->sceneIndex(), scene->selfLink());
    EXPECT_EQ(scene->triggers().find("^door"), 0);
    // Lookup in the list takes the full trigger name; the pose's name alone does not find it.
    EXPECT_EQ(scene->triggers().find("door"), -1);
    EXPECT_EQ(modelTriggerName("door"), "^door");
    // The '^' and 600 letters would make 601 characters; the result is cut to 511.
    EXPECT_EQ(modelTriggerName(std::string(600, 'a').c_str()).size(), 511u);
}

// The list closes up without a gap: c was at position 2 and is at position 1 afterwards, so
// positions taken before a delete are no longer valid.
TEST_F(Triggers, DeletingFromTheMiddleMovesTheLastIntoItsPlace)
{
    ASSERT_NE(add("a"), nullptr);
    TriggerStatic* b = add("b");
    ASSERT_NE(add("c"), nullptr);
    const int32_t liveBefore = objects.liveCount();
    EXPECT_TRUE(scene->triggers().deleteTrigger(b));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
    // The trigger leaves the repository as well as the list, and b must not be used after the
    // delete.
    EXPECT_EQ(objects.liveCount(), liveBefore - 1);
    EXPECT_TRUE(scene->triggers().push());
    EXPECT_TRUE(scene->triggers().pop());
}

TEST_F(Triggers, ReleasingTheSceneDeletesItsTriggers)
{
    ASSERT_NE(add("a"), nullptr);
    ASSERT_NE(add("b"), nullptr);
    const int32_t liveBefore = objects.liveCount();
    // Releasing empties the list and destroys both triggers; the scene object itself can still be
    // asked for its count.
    EXPECT_TRUE(scene->release());
    EXPECT_EQ(scene->triggers().count(), 0);
    EXPECT_EQ(objects.liveCount(), liveBefore - 2);
}

TEST_F(Triggers, ThreeTriggersWriteTheirCountAndLinks)
{
    for (const char* name : {"a", "b", "c"})
        ASSERT_NE(add(name), nullptr);
    MemoryStream out;
    // A 4-byte count and three 4-byte links: 4 + 3 * 4 = 16. The triggers' bodies are not part of
    // this record.
    EXPECT_EQ(scene->triggers().write(out), 16);
    const std::string bytes = test::contentsOf(out);
    EXPECT_EQ(bytes.substr(0, 4), test::int32Bytes(3));
    EXPECT_EQ(bytes.substr(4, 4), test::int32Bytes(scene->triggers().at(0)->selfLink()));
}

TEST_F(Triggers, TheBodyComesBackIntoTheLoadersTrigger)
{
    TriggerStatic* door = add("door", {4.0f, 5.0f, 6.0f});
    ASSERT_NE(door, nullptr);
    MemoryStream out;
    const int32_t written = door->write(out);
    // The fixed part already includes the byte for the name's length, so only the four letters of
    // "door" are added.
    EXPECT_EQ(written, TriggerStatic::FIXED_RECORD_SIZE + 4);

    // Made outside the scene's list, so it can take the name "door" while the first trigger still
    // has it. Until its body is read the trigger name is "load".
    std::unique_ptr<TriggerStatic> loaded = TriggerStatic::create(scene, "harbour.door");
    EXPECT_EQ(loaded->triggerName(), "load");
    EXPECT_EQ(loaded->GameObject::name(), "harbour.door");
    EXPECT_EQ(loaded->count(), 0) << "a trigger never saved counts 0";
    MemoryStream in = test::memoryStreamOf(test::contentsOf(out));
    EXPECT_EQ(loaded->read(in), written);
    EXPECT_EQ(loaded->triggerName(), "door");
    EXPECT_EQ(loaded->pose().origin, (Vector3{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(loaded->size(), (Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_FALSE(loaded->enabled());
    EXPECT_EQ(loaded->count(), 0);
    // No physics object was ever made, and the loaded trigger holds none either.
    EXPECT_EQ(loaded->physicsTrigger().word(), 0u);
    EXPECT_EQ(loaded->subtype(), TriggerStatic::KIND);
}

// Pose and name are checked before any field is set. In the first two cases the pose is complete
// and only the name is bad, yet the origin stays at zero.
TEST_F(Triggers, ABrokenBodyIsRefusedAndChangesNothing)
{
    TriggerStatic* door = add("door", {4.0f, 5.0f, 6.0f});
    ASSERT_NE(door, nullptr);
    MemoryStream out;
    ASSERT_GT(door->write(out), 0);
    const std::string good = test::contentsOf(out);
    // The length is the last byte of the fixed part, directly before the letters.
    constexpr size_t LENGTH_AT = TriggerStatic::FIXED_RECORD_SIZE - 1;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first case has length 128 and really supplies 128 letters, so the limit of 127 is what
    // refuses it. In the second the length says 4 and three letters remain.
    const Case cases[] = {
        {"a name longer than 127", good.substr(0, LENGTH_AT) + std::string(1, '\x80') + std::string(128, 'x')},
        {"a name longer than the bytes left", good.substr(0, good.size() - 1)},
        {"a body cut in its pose", good.substr(0, 20)},
        {"nothing", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TriggerStatic> loaded = TriggerStatic::create(scene);
        log->clear();
        MemoryStream in = test::memoryStreamOf(c.bytes);
        EXPECT_EQ(loaded->read(in), -1);
        EXPECT_FALSE(logTexts().empty()) << "the refusal is logged";
        EXPECT_EQ(loaded->triggerName(), "load");
        EXPECT_EQ(loaded->pose().origin, (Vector3{}));
    }
}

// One link is 4 bytes, so the record holds 8. Count 2 would need 8 bytes after the count where
// only 4 remain, and 0x7fffffff times 4 becomes -4 in 32-bit arithmetic, which a careless
// comparison would accept.
TEST_F(Triggers, AListCountBeyondTheBytesIsRefusedBeforeAnythingIsMade)
{
    ASSERT_NE(add("a"), nullptr);
    MemoryStream out;
    ASSERT_EQ(scene->triggers().write(out), 8);
    std::string bytes = test::contentsOf(out);
    for (const int32_t count : {-1, 2, 0x7fffffff}) {
        SCOPED_TRACE(count);
        // Replaces the same four bytes each time, so the record stays 8 bytes long and only the
        // count differs.
        bytes.replace(0, 4, test::int32Bytes(count));
        TriggerLinks links;
        MemoryStream in = test::memoryStreamOf(bytes);
        EXPECT_EQ(links.read(in), -1);
        EXPECT_TRUE(links.triggers.empty());
    }
}

} // namespace
} // namespace kv
