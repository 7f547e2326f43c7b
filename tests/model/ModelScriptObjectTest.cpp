// The script class "Object" on models of stand-in data: what its members
// answer for a model with and without loaded data and inside and outside
// its elements and action items, what they change, and the messages of
// their refusals. A fake host stands for the scene's sprites and path grid.
#include "ModelSceneFake.h"
#include "ModelTestSupport.h"
#include "data/ModelFiles.h"

#include "core/object/GameObjectLink.h"
#include "core/script/LuaTestState.h"
#include "core/script/bind/Module.h"
#include "model/ModelCameraHost.h"
#include "model/ModelScript.h"
#include "model/ModelScriptHost.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {
namespace {

// Links for the models the scripts hold, as the repository gives them.
class ModelTable final : public ObjectTable {
public:
    // Registration lasts as long as the object: the constructor enters the table and the
    // destructor takes it out, so links can be resolved through it only in between.
    ModelTable() { registerObjectTable(*this); }
    ~ModelTable() { unregisterObjectTable(*this); }
    // A copy would run the destructor's unregistering without ever having been registered by the
    // constructor above, so copying is ruled out.
    ModelTable(const ModelTable&) = delete;
    ModelTable& operator=(const ModelTable&) = delete;

    // Emptied slots count too: releaseSlot clears an entry but never shortens the vector.
    int32_t slotCount() const override { return static_cast<int32_t>(slots.size()); }
    // Gives null for a slot that was released and never reports an object as dead. The position is
    // not checked, so it must lie in 0 to slotCount() - 1.
    GameObject* slotObject(int32_t position, bool& dead) const override
    {
        dead = false;
        return slots[static_cast<size_t>(position)];
    }
    // The entry is nulled, not erased, because erasing would shift the later objects to positions
    // their links do not name.
    void releaseSlot(int32_t position) override { slots[static_cast<size_t>(position)] = nullptr; }
    // Stores the pointer first and numbers it afterwards, so the slot number passed on is the
    // count including the new object: the first object sits at position 0 and is given 1, the
    // second sits at 1 and is given 2. Swapping the two lines would lower each number by one.
    void add(GameObject& object)
    {
        slots.push_back(&object);
        assignSlot(object, this, slotCount());
    }

    // Plain pointers that own nothing: the models belong to the fixture or to the test that added
    // them.
    std::vector<GameObject*> slots;
};

// Answers the script's questions to the scene from two public fields, sprites and grid, which a
// test fills before it runs a script, and keeps the probed points for the test to check
// afterwards.
class ScriptHostFake final : public ModelScriptHost {
public:
    const PoseMatrix* waypointPose(const std::string&) override { return nullptr; }
    bool autoCameraInArea(const PoseMatrix&) override { return false; }
    // Hands out the stored list itself, so what a script adds or removes shows up in sprites. Null
    // means the sprite is unknown, which differs from a known sprite with an empty list. The
    // lookup uses find because operator[] would create the missing sprite and turn the expected
    // refusal into a success.
    std::vector<int32_t>* spriteHiddenObjects(const Model&, const std::string& name) override
    {
        const auto found = sprites.find(name);
        return found == sprites.end() ? nullptr : &found->second;
    }
    // Gives the same prepared answer for every point. The point is recorded first, which lets a
    // test check where the script class probed.
    GridProbe probePathGrid(const Model&, const Vector3& point) override
    {
        probes.push_back(point);
        return grid;
    }

    std::map<std::string, std::vector<int32_t>> sprites;
    // Until a test assigns it, this is a default-built probe, the state in which the path grid
    // test expects the "Can't find grid" message.
    GridProbe grid;
    std::vector<Vector3> probes;
};

// A camera at the origin looking along minus z that sees everything in front
// of it.
class CameraFake final : public ModelCameraHost {
public:
    bool hasCamera() const override { return true; }
    Vector3 cameraPosition() const override { return {}; }
    // The axis points along plus z, opposite to the direction the camera looks in.
    Vector3 cameraViewAxis() const override { return {0.0f, 0.0f, 1.0f}; }
    // A perspective division onto a screen centred at (512, 384). For the point (1, 1, -10) w is
    // 0.1, which gives x = 512 + 51.2 = 563.2 and y = 384 - 51.2 = 332.8; y is subtracted because
    // it grows downwards on the screen. The depth is passed through unchanged. A point with z = 0
    // has no projection here, as w divides by it.
    Vector3 projectToScreen(const Vector3& p) const override
    {
        const float w = -1.0f / p.z;
        return {512.0f + 512.0f * p.x * w, 384.0f - 512.0f * p.y * w, p.z};
    }
    float cameraActionRange() const override { return 1.8f; }
    bool cursorDriven() const override { return false; }
    // Every spot passes, so this test never decides whether an action is valid.
    bool testModelSpot(int32_t, const Model&, const Vector3&) override { return true; }
    void updateNearBoxSized(float) override {}
    void updateNearBox() override {}
    // Reports the full length of the segment, as a ray that meets nothing on its way.
    float castRay(const Vector3& from, const Vector3& to, uint32_t) const override { return length(to - from); }
    void pointerPosition(float& x, float& y) const override { x = y = 0.0f; }
};

// Puts three models into a link table and a Lua state and gives the scripts a global for each. A
// test then runs script text and compares the answer, the C++ objects and the log. The members'
// order matters, since they are destroyed from last to first.
class ModelScriptObjectTest : public ModelObjectTest {
protected:
    void SetUp() override
    {
        // The action settings are shared by the whole process, so each test starts from fresh
        // defaults whatever ran before it.
        actionSettings() = ModelActionSettings {};
        // Differs from the name "crate" on purpose: model_name() and the missing grid message give
        // the data name, while the other messages give the model's name.
        crate->dataName = "crate_big";
        // The order fixes the indices the tests rely on: close is 0, lift is 1 and open is 2.
        crate->addAction("close");
        crate->addAction("lift");
        crate->addAction("open");
        // All three need their link before the script at the end of SetUp stores them in globals.
        for (Model* model : {crate.get(), ghost.get(), bare.get()}) {
            model->setSceneHost(&scene);
            table.add(*model);
        }
        registerModelScript(lua.L(), &host);
        // Compares names exactly and gives null for an unknown one. The lambda captures the
        // fixture, which outlives the Lua state because that state is its member.
        bind::Module(lua.L()).function("model",
            [this](const char* name) -> Model* {
                for (Model* model : {crate.get(), ghost.get(), bare.get()})
                    if (model->name() == name)
                        return model;
                return nullptr;
            },
            "The test's model of that name.");
        ASSERT_EQ(lua.run("crate = model('crate') ghost = model('ghost') bare = model('bare')"), "");
    }
    // Some tests change the shared ranges, so they are put back for whatever test runs next in the
    // process.
    void TearDown() override { actionSettings() = ModelActionSettings {}; }

    // Declared before the models, so it is destroyed after them and stays registered while they
    // go.
    ModelTable table;
    ModelSceneFake scene;
    ScriptHostFake host;
    // Elements and three action items; a model whose data is not loaded;
    // one with data but no action items.
    std::unique_ptr<Model> crate = modelWith("crate", {"lid", "box"});
    // Built directly and not through modelWith, which would mark its data as present; that is what
    // makes it the unloaded model.
    std::unique_ptr<Model> ghost = std::make_unique<Model>("ghost", PoseMatrix::identity());
    std::unique_ptr<Model> bare = modelWith("bare", {"body"});
    // Declared last and so destroyed first, while the models and the host that its scripts refer
    // to still exist.
    LuaTestState lua;
};

TEST_F(ModelScriptObjectTest, MembersAnswerInsideAndOutsideTheModelsData)
{
    // The crate has two elements and three actions, so 2 and 3 are the first indices past the end,
    // and a negative index is answered in the same way. For the ghost, element_name reports the
    // missing data even for index 0, whereas action_name reports an invalid index and the counts
    // are plain zeros.
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"return crate:classof()", "Object"},
        {"return ghost:classof()", "Object"},
        {"return crate:model_name()", "crate_big"},
        {"return crate:current_lightset()", "_default"},
        {"return crate:element_count()", "2"},
        {"return crate:element_name(1)", "box"},
        {"return crate:element_name(2)", "INVALID INDEX"},
        {"return crate:element_name(-1)", "INVALID INDEX"},
        {"return crate:element_materials(0)", "0"},
        {"return crate:element_materials(7)", "0"},
        {"return crate:element_triangles(-3)", "0"},
        {"return ghost:element_count()", "0"},
        {"return ghost:element_name(0)", "NOT LOADED"},
        {"return ghost:element_materials(0)", "0"},
        {"return ghost:element_triangles(0)", "0"},
        {"return crate:action_count()", "3"},
        {"return crate:action_name(2)", "open"},
        {"return crate:action_name(3)", "INVALID INDEX"},
        {"return crate:action_index('lift')", "1"},
        {"return ghost:action_count()", "0"},
        {"return ghost:action_name(0)", "INVALID INDEX"},
        {"return crate.texture", "0"},
        {"return ghost.texture", "0"},
        {"return crate:anim_period() .. ' ' .. crate:anim_position() .. ' ' .. crate:anim_direction() .. ' ' .. "
         "crate:anim_speed()",
            "0 0 0 0"},
        {"return crate.look_distance", "4"},
        {"return crate.walk_distance", "-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lua.eval(c.script), c.answer) << c.script;
}

TEST_F(ModelScriptObjectTest, AnElementsMaterialsAndTrianglesAreThoseOfItsCurrentLevel)
{
    // Declared before the keeper, which is created from this raw pointer, so the data is destroyed
    // after the model.
    const std::unique_ptr<KvModelDefault> data = modelFromSource(KEEPER_LIKE_SOURCE);
    ASSERT_TRUE(data);
    auto keeper = std::make_unique<Model>("keeper", PoseMatrix::identity());
    ASSERT_TRUE(keeper->create(PoseMatrix::identity(), 0, data.get()));
    table.add(*keeper);
    // The lambda holds a reference to the local keeper, so scripts may call this function only
    // while this test's body runs.
    bind::Module(lua.L()).function("keeper", [&keeper]() { return keeper.get(); }, "The test's keeper.");
    // The head: a box near, a plane far.
    EXPECT_EQ(lua.eval("return keeper():element_name(1)"), "head_hide");
    // A box has six sides of two triangles each, hence 12; the far plane has just 2.
    EXPECT_EQ(lua.eval("return keeper():element_materials(1) .. ' ' .. keeper():element_triangles(1)"), "1 12");
    // The level is set by hand, so the answer changes without any camera or distance taking part.
    keeper->element(1).setCurrentLod(2);
    EXPECT_EQ(lua.eval("return keeper():element_materials(1) .. ' ' .. keeper():element_triangles(1)"), "1 2");
    EXPECT_EQ(lua.eval("return keeper():element_triangles(2) .. ' ' .. keeper():element_materials(2)"), "0 0");
    ASSERT_TRUE(keeper->release());
}

TEST_F(ModelScriptObjectTest, ElementsAreShownAndHiddenByNameAndAnAbsentOneIsAFailure)
{
    // The lookup ignores case, so LID finds lid, but the log line repeats the name as the script
    // wrote it.
    EXPECT_EQ(lua.eval("return crate:element_hide('LID')"), "true");
    EXPECT_TRUE(logged("Script call: Hide element [LID] for model [crate]"));
    EXPECT_EQ(lua.eval("return crate:element_visible('lid')"), "false");
    EXPECT_EQ(lua.eval("return crate:element_visible('box')"), "true");
    EXPECT_EQ(lua.eval("return crate:element_show('lid')"), "true");
    EXPECT_TRUE(logged("Script call: Show element [lid] for model [crate]"));
    EXPECT_EQ(lua.eval("return crate:element_visible('lid')"), "true");

    // The first four messages begin with the name of the call. The texture call has no such prefix
    // and gives the name in lower case, Wheel becoming wheel. A model without data gets the same
    // message as one that lacks the element.
    const struct {
        const char* script;
        const char* message;
    } absent[] = {
        {"return crate:element_show('wheel')", "ELEMENT_SHOW: Can't find element with name [wheel] in model [crate]"},
        {"return crate:element_hide('wheel')", "ELEMENT_HIDE: Can't find element with name [wheel] in model [crate]"},
        {"return ghost:element_hide('lid')", "ELEMENT_HIDE: Can't find element with name [lid] in model [ghost]"},
        {"return crate:element_visible('wheel')",
            "ELEMENT_VISIBLE: Can't find element with name [wheel] in model [crate]"},
        {"return crate:set_element_texture('Wheel', 1)", "Can't find element with name [wheel] in model [crate]"},
    };
    for (const auto& c : absent) {
        // A missing element is an ordinary false for the script, which runs on; the reason is
        // found only in the log.
        EXPECT_EQ(lua.eval(c.script), "false") << c.script;
        EXPECT_TRUE(logged(c.message)) << c.message;
    }
}

TEST_F(ModelScriptObjectTest, AnElementsTextureSetChangesOnlyThatElementAndAlwaysRelights)
{
    // Each relight adds one entry to areaCentres. The count is taken as a baseline so that entries
    // made earlier do not matter.
    const size_t relights = scene.areaCentres.size();
    EXPECT_EQ(lua.eval("return crate:set_element_texture('lid', 0)"), "true");
    EXPECT_EQ(crate->element(0).textureSet(), 0u);
    EXPECT_EQ(scene.areaCentres.size(), relights + 1) << "the current set still relights";

    // Only the lid moves to set 4; the box stays at 0, and the relight count is now two above the
    // baseline.
    EXPECT_EQ(lua.eval("return crate:set_element_texture('LID', 4)"), "true");
    EXPECT_EQ(crate->element(0).textureSet(), 4u);
    EXPECT_EQ(crate->element(1).textureSet(), 0u);
    EXPECT_EQ(scene.areaCentres.size(), relights + 2);

    // A set the model would not take falls back to the first.
    EXPECT_EQ(lua.eval("return crate:set_element_texture('box', 300)"), "true");
    // The box was at set 0 already, so this value alone would not show that 300 was handled; the
    // log line checked next does.
    EXPECT_EQ(crate->element(1).textureSet(), 0u);
    EXPECT_TRUE(logged("Invalid texture set [300] for model [crate]: Choice default value"));

    EXPECT_EQ(lua.eval("crate.texture = 7 return crate.texture"), "7");
    // Writing the model's own property reaches its elements as well, unlike the call for a single
    // element.
    EXPECT_EQ(crate->element(1).textureSet(), 7u);
}

TEST_F(ModelScriptObjectTest, OutOfRangeActionLimitsReadTheSettingsAndChangeNothing)
{
    // A value unlike the default, so an answer of 0.25 below can be recognised as coming from the
    // settings.
    actionSettings().ranges.minRange2D = 0.25f;
    EXPECT_EQ(lua.eval("return crate:get_action_size2D(99)"), "32");
    // One copy serves for all items, which holds because the three start with equal ranges.
    const ModelActionRanges before = crate->actionItems[0].ranges;
    ASSERT_EQ(lua.run("crate:set_action_size2D(99, 10) crate:set_action_size2D(-1, 10)"), "");
    for (size_t i = 0; i < crate->actionItems.size(); ++i)
        EXPECT_EQ(crate->actionItems[i].ranges, before) << i;

    // The rows run in order on the same models and build on each other: action_distance2D answers
    // 9 only because an earlier row set it on item 0, the item the model's properties read and
    // write here.
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"crate:set_action_distance(1, 3) return crate:get_action_distance(1)", "3"},
        {"crate:set_action_min_distance(2, 1.5) return crate:get_action_min_distance(2)", "1.5"},
        {"crate:set_action_distance2D(0, 9) return crate:get_action_distance2D(0)", "9"},
        {"crate:set_action_min_distance2D(0, 2) return crate:get_action_min_distance2D(0)", "2"},
        {"return crate:get_action_min_distance2D(3)", "0.25"},
        {"crate:set_action_size2D(2, 10) return crate:get_action_size2D(2)", "10"},
        {"crate.action_size2D = 12 return crate.action_size2D .. ' ' .. crate:get_action_size2D(0)", "12 12"},
        {"return crate.action_distance2D", "9"},
        // Without items the properties read the settings and take no writes.
        {"bare.action_size2D = 5 bare.action_distance = 8 return bare.action_size2D .. ' ' .. bare.action_distance",
            "32 0"},
        {"return bare.action_min_distance2D", "0.25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lua.eval(c.script), c.answer) << c.script;
    // Item 1 keeps 32 although item 2 was set to 10 and the property wrote 12 to item 0.
    EXPECT_EQ(crate->actionItems[1].ranges.minSize2D, 32.0f) << "a setter changes only its own item";
}

TEST_F(ModelScriptObjectTest, AnActionIsValidOnlyWhenEnabledAndSeen)
{
    // With item 0 disabled and item 1 enabled, the call without an index must still answer false,
    // so it does not mean "any action is valid".
    crate->actionItems[0].setEnabled(false);
    crate->actionItems[1].setEnabled(true);
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"return crate:action_valid()", "false"},
        {"return crate:action_valid(0)", "false"},
        {"return crate:action_valid(1)", "true"},
        {"return crate:action_valid(3)", "false"},
        {"return bare:action_valid()", "false"},
        {"return ghost:action_valid(-1)", "false"},
    };
    // The crate in view ten units in front of the camera.
    CameraFake camera;
    // The scene keeps a plain pointer to this local camera; it is cleared further down, before the
    // camera goes out of scope.
    scene.cameraFake = &camera;
    (void)crate->setPose(PoseMatrix::translation({0.0f, 0.0f, -10.0f}));
    // Set by hand, as this test draws no frame that could mark the model as in view.
    crate->flags |= ModelFlag::IN_VIEW;
    for (const auto& c : cases)
        EXPECT_EQ(lua.eval(c.script), c.answer) << c.script;

    // Enabled, but no camera sees it.
    scene.cameraFake = nullptr;
    // The item is still enabled and the model still flagged as in view, so the missing camera
    // alone turns the answer to false.
    EXPECT_EQ(lua.eval("return crate:action_valid(1)"), "false");
}

TEST_F(ModelScriptObjectTest, AMissingActionNameIsAScriptError)
{
    EXPECT_EQ(lua.eval("return crate:action_index('push')"), "-1");
    // Must stop the test on failure: without a matching record the loop below would check nothing
    // and pass.
    ASSERT_TRUE(logged("Can't find model [crate] actions with name [push]"));
    for (int32_t i = 0; i < log->recordCount(); ++i)
        if (log->record(i).text == "Can't find model [crate] actions with name [push]") {
            // The text alone does not make it a script error; the channel it is logged on does.
            EXPECT_EQ(log->record(i).channel, LOG_CHANNEL_SCRIPTS);
        }
}

TEST_F(ModelScriptObjectTest, ASpriteListsTheModelOnceAndShowingItAgainIsNoFailure)
{
    // A sprite with an empty list is known to the host but hides nothing, so showing the crate
    // there succeeds and changes nothing.
    host.sprites["menu"] = {};
    host.sprites["map"] = {90, 91};
    // The lists hold links, not pointers, so the crate is looked for by its own link; 90 and 91
    // stand for other objects.
    const int32_t own = crate->selfLink();

    EXPECT_EQ(lua.eval("return crate:show_sprite('menu')"), "true");
    EXPECT_TRUE(logged("Script call: Show object [crate] for sprite [menu]"));
    EXPECT_TRUE(host.sprites["menu"].empty());

    // The second call runs only because the first answered true. Hiding twice succeeds both times
    // and yet leaves a single entry.
    EXPECT_EQ(lua.eval("return crate:hide_sprite('map') and crate:hide_sprite('map')"), "true");
    EXPECT_TRUE(logged("Script call: Hide object [crate] for sprite [map]"));
    EXPECT_EQ(host.sprites["map"], (std::vector<int32_t> {90, 91, own}));
    // The crate goes first to show how it is removed: 91 moves from the end into its place, giving
    // 91, 90. Closing the gap by shifting would give 90, 91.
    host.sprites["map"] = {own, 90, 91};
    EXPECT_EQ(lua.eval("return crate:show_sprite('map')"), "true");
    EXPECT_EQ(host.sprites["map"], (std::vector<int32_t> {91, 90})) << "the last entry takes its place";

    // This name was never put into sprites, so the host answers null and both calls refuse with a
    // message.
    EXPECT_EQ(lua.eval("return crate:hide_sprite('title')"), "false");
    EXPECT_TRUE(logged("Can't hide object [crate] for sprite [title]: Sprite NOT found"));
    EXPECT_EQ(lua.eval("return crate:show_sprite('title')"), "false");
    EXPECT_TRUE(logged("Can't show object [crate] for sprite [title]: Sprite NOT found"));
}

TEST_F(ModelScriptObjectTest, TheModelIsOnThePathGridWithinAStepAboveACell)
{
    // No probe answer has been set yet, and the message names the grid by the data name, not by
    // the model's name.
    EXPECT_EQ(lua.eval("return crate:isOnPathGrid()"), "false");
    EXPECT_TRUE(logged("Can't find grid [crate_big]"));

    (void)crate->setPose(PoseMatrix::translation({1.0f, 2.0f, 3.0f}));
    // The crate stands at height 2 and is probed at 2.5. The cell may lie from level with the
    // probe to less than 2 below it: 2.5 is a drop of 0 and passes, 2.51 lies above and fails, 0.6
    // is a drop of 1.9 and passes, 0.5 is a drop of exactly 2 and fails.
    const struct {
        bool cell;
        float cellHeight;
        const char* answer;
        const char* what;
    } cases[] = {
        {true, 2.0f, "true", "standing on the cell"},
        {true, 2.5f, "true", "the probe level with the cell"},
        {true, 2.51f, "false", "the cell above the probe"},
        {true, 0.6f, "true", "just below a step down"},
        {true, 0.5f, "false", "two below the probe"},
        {false, 2.0f, "false", "no passable cell"},
    };
    for (const auto& c : cases) {
        // The first value says that the grid exists, so only the cell and its height decide the
        // answer.
        host.grid = ModelScriptHost::GridProbe {true, c.cell, c.cellHeight};
        EXPECT_EQ(lua.eval("return crate:isOnPathGrid()"), c.answer) << c.what;
    }
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // probed.
    ASSERT_FALSE(host.probes.empty());
    EXPECT_EQ(host.probes.back().x, 1.0f);
    // Half a unit above the model's height of 2; x and z are probed where the model stands.
    EXPECT_EQ(host.probes.back().y, 2.5f);
    EXPECT_EQ(host.probes.back().z, 3.0f);
}

TEST_F(ModelScriptObjectTest, VisibilityHighlightAndAnimationFlags)
{
    // Highlighting has no flag of the model's own to check here, so each element is examined.
    ASSERT_EQ(lua.run("crate:highlight(true)"), "");
    for (int32_t i = 0; i < crate->elementCount(); ++i)
        EXPECT_NE(crate->element(i).flags & ModelElement::FLAG_HIGHLIGHTED, 0u) << i;
    ASSERT_EQ(lua.run("crate:highlight(false)"), "");
    for (int32_t i = 0; i < crate->elementCount(); ++i)
        EXPECT_EQ(crate->element(i).flags & ModelElement::FLAG_HIGHLIGHTED, 0u) << i;

    // The model counts as hidden as soon as the call returns; no time has to pass for the 0.5
    // given.
    ASSERT_EQ(lua.run("crate:hide(0.5)"), "");
    EXPECT_FALSE(crate->visible());
    ASSERT_EQ(lua.run("crate:show()"), "");
    EXPECT_TRUE(crate->visible());

    // Set first, so that the check after the call sees a bit being cleared and not one that was
    // never there.
    crate->flags |= ModelFlag::ALWAYS_ANIMATE;
    ASSERT_EQ(lua.run("crate:stop_force_animation_update()"), "");
    EXPECT_EQ(crate->flags & ModelFlag::ALWAYS_ANIMATE, 0u);

    ASSERT_EQ(lua.run("crate.look_distance = 6.5 crate.walk_distance = 2"), "");
    EXPECT_EQ(crate->look_distance, 6.5f);
    EXPECT_EQ(crate->walk_distance, 2.0f);
}

} // namespace
} // namespace kv::test
