// Models of a scene linked to one another by name: the bone they hang from,
// failures that keep the previous link, and the rules key their controller
// is told.
#include "core/log/Logger.h"
#include "core/script/LuaTestState.h"
#include "core/script/bind/Module.h"
#include "model/Model.h"
#include "model/ModelScript.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Sets up two models of one scene: the lantern, which has no bones and is the one being linked,
// and the keeper, which has a single hand bone to hang it from. The tests read the result from the
// lantern's parent link, the log and its controller.
class SceneModelLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        lantern = scene->createModel("lantern", "lantern", PoseMatrix::identity());
        keeper = scene->createModel("keeper", "keeper", PoseMatrix::translation({2.0f, 0.0f, 0.0f}));
        ASSERT_NE(lantern, nullptr);
        ASSERT_NE(keeper, nullptr);
        keeper->addBone("bip01 r hand", PoseMatrix::translation({0.5f, 1.0f, 0.0f}));
        // Drops what the setup logged, so that the tests see only their own records.
        log->clear();
    }
    void TearDown() override { (void)scene->release(); }
    // Looks for a record whose whole text is equal; a message that merely contains the text does
    // not count.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }
    // Both halves of the link must agree, the parent's index and the bone name, so a link to the
    // right model by the wrong bone fails.
    bool linkedTo(const Model& parent, const std::string& bone) const
    {
        return lantern->parentLink.parent.index() == parent.selfLink() && lantern->parentLink.boneName == bone;
    }

    ScopedLogger log;
    // Declared before the repository, which is given pointers to its scenes and skies, and so
    // destroyed after it.
    test::SceneResources resources{{}, {}, {{"harbour", "scene harbour\n"}}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    Model* lantern = nullptr;
    Model* keeper = nullptr;
};

// Unlinking has to reset both halves of the link: the parent becomes 0 and the bone name empty.
TEST_F(SceneModelLinkTest, AModelIsLinkedToTheHandOfTheModelOfThatNameAndUnlinked)
{
    ASSERT_TRUE(lantern->link_object("keeper", "bip01 r hand"));
    EXPECT_TRUE(linkedTo(*keeper, "bip01 r hand"));
    EXPECT_TRUE(lantern->unlink());
    EXPECT_EQ(lantern->parentLink.parent, 0u);
    EXPECT_TRUE(lantern->parentLink.boneName.empty());
}

// The keeper does have a bone, but an empty name is stored as given and is not replaced by that
// bone's name.
TEST_F(SceneModelLinkTest, WithoutABoneAModelWithoutBonesLinksByTheEmptyName)
{
    ASSERT_EQ(lantern->boneCount(), 0);
    ASSERT_TRUE(lantern->link_object("keeper", ""));
    EXPECT_TRUE(linkedTo(*keeper, ""));
}

// The good link is made once, before the loop, so it has to survive all three failures in a row.
// An unknown target logs two messages, one from the lookup and one from the link; a missing bone
// or linking to itself logs one.
TEST_F(SceneModelLinkTest, AFailedLinkKeepsThePreviousOne)
{
    ASSERT_TRUE(lantern->link_object("keeper", "bip01 r hand"));
    const struct {
        const char* target;
        const char* bone;
        std::vector<const char*> messages;
        const char* what;
    } cases[] = {
        {"ghost", "", {"Can't find game object with name [ghost]",
                          "Object  [lantern] link: Can't find parent object [ghost] to link"},
            "no such model"},
        {"keeper", "bip01 l hand", {"Object [lantern] link: Fail link to [keeper] bone [bip01 l hand]"},
            "no such bone"},
        {"lantern", "", {"Object [lantern] link: Fail link to [lantern] bone []"}, "itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a message found below was logged by this attempt.
        log->clear();
        EXPECT_FALSE(lantern->link_object(c.target, c.bone));
        for (const char* message : c.messages)
            EXPECT_TRUE(logged(message)) << message;
        EXPECT_TRUE(linkedTo(*keeper, "bip01 r hand"));
    }
}

// The key is the model's own name, joined by & to its parent's name while it is linked. The
// controller is set before the link is made, so both linking and unlinking must update a
// controller that already exists.
TEST_F(SceneModelLinkTest, TheControllerIsToldWhomItsModelFollows)
{
    lantern->setController(ModelControllerType::Position);
    ASSERT_NE(lantern->controllerSlot(), nullptr);
    ASSERT_TRUE(lantern->link_object("keeper", ""));
    EXPECT_EQ(lantern->controllerSlot()->rulesKey(), "lantern&keeper");
    ASSERT_TRUE(lantern->unlink());
    EXPECT_EQ(lantern->controllerSlot()->rulesKey(), "lantern");
}

// Runs the same linking through Lua, where a failed link comes back as false and not as a script
// error, then adds and removes a controller by name.
TEST_F(SceneModelLinkTest, ScriptsLinkUnlinkAndNameControllers)
{
    test::LuaTestState lua;
    registerModelScript(lua.L());
    // The function captures the fixture, which outlives the Lua state local to this test.
    bind::Module(lua.L()).function("model", [this](const char* name) { return scene->findModel(name); },
        "The scene's model of that name.");
    // An empty string from run means that the script raised no error. The variable is a Lua
    // global, so the later calls can use it.
    ASSERT_EQ(lua.run("lantern = model('lantern')"), "");
    EXPECT_EQ(lua.eval("return lantern:link_object('keeper', 'bip01 r hand')"), "true");
    EXPECT_TRUE(linkedTo(*keeper, "bip01 r hand"));
    EXPECT_EQ(lua.eval("return lantern:link_object('ghost', '')"), "false");
    EXPECT_TRUE(linkedTo(*keeper, "bip01 r hand"));
    EXPECT_EQ(lua.eval("return lantern:unlink()"), "true");
    EXPECT_EQ(lantern->parentLink.parent, 0u);

    // Without a controller the script gets nil. An unknown controller name is answered with false,
    // while 'none' is a valid name that removes the controller and leaves the slot null.
    EXPECT_EQ(lua.eval("return tostring(lantern:control())"), "nil");
    EXPECT_EQ(lua.eval("return lantern:add_control('Boat')"), "true");
    ASSERT_NE(lantern->controllerSlot(), nullptr);
    EXPECT_EQ(lantern->controllerSlot()->type(), ModelControllerType::Boat);
    EXPECT_EQ(lua.eval("return lantern:add_control('sled')"), "false");
    EXPECT_EQ(lua.eval("return lantern:add_control('none')"), "true");
    EXPECT_EQ(lantern->controllerSlot(), nullptr);
}

} // namespace
} // namespace kv
