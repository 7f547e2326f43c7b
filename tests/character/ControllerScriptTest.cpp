// The script class "Controller" reached through object:control(): its
// members in order, what they reach on a controller, and that a reference to
// a controller that was replaced, removed or let go of never reaches anything
// but a logged refusal.
#include "model/anim/AnimRulesFiles.h"

#include "character/ControllerScript.h"
#include "character/ControllerSlot.h"
#include "character/FakeControllerHost.h"
#include "character/PositionController.h"
#include "character/RecordingController.h"
#include "core/object/GameObjectLink.h"
#include "core/script/LuaTestState.h"
#include "core/script/bind/Module.h"
#include "model/ModelControllerFactory.h"
#include "model/ModelScript.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Links for the model the scripts hold, as the repository gives them.
class ScriptModelTable final : public ObjectTable {
public:
    // The table registers itself before the model is assigned to its slot, and the destructor
    // takes the registration back. Copying is deleted because the registration is made for this
    // very object: a copy would never be registered, yet its destructor would still unregister.
    explicit ScriptModelTable(Model& model) : model_(&model)
    {
        registerObjectTable(*this);
        assignSlot(model, this, 1);
    }
    ~ScriptModelTable() { unregisterObjectTable(*this); }
    ScriptModelTable(const ScriptModelTable&) = delete;
    ScriptModelTable& operator=(const ScriptModelTable&) = delete;

    int32_t slotCount() const override { return 1; }
    // The index is ignored, since there is a single object to give. After releaseSlot the answer
    // is a null pointer, still with dead set to false.
    GameObject* slotObject(int32_t, bool& dead) const override
    {
        dead = false;
        return model_;
    }
    // Only the pointer is dropped here. The model belongs to the fixture, so the table must not
    // delete it.
    void releaseSlot(int32_t) override { model_ = nullptr; }

private:
    GameObject* model_;
};

// Maker, script classes and "keeper" are installed anew for each test. A script reaches a
// controller through keeper():control(), and the test reaches the same controller from C++ through
// model->controller or, for characters, through the raw pointer "character".
class ControllerScriptTest : public AnimControlTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so that everything installed below is laid over it.
        AnimControlTest::SetUp();
        // Characters are recording controllers here, positions the real kind.
        previous = setModelControllerMaker(
            [this](ModelControllerType type, Model& owner) -> std::unique_ptr<ModelControllerSlot> {
                // One time value serves both the controller and the slot around it, so the two
                // start from the same moment.
                const CurrentTime now;
                if (type == ModelControllerType::Character) {
                    auto made = std::make_unique<RecordingController>(owner, &host, now, 1);
                    // The raw pointer is taken before the move, because "made" is null afterwards.
                    // The slot owns the controller, so "character" is good only until that
                    // controller is replaced or released; the next character made overwrites it.
                    character = made.get();
                    return std::make_unique<ControllerSlot>(std::move(made), now);
                }
                if (type == ModelControllerType::Position)
                    return std::make_unique<ControllerSlot>(std::make_unique<PositionController>(owner, &host, now),
                        now);
                // Any other kind gets no controller.
                return nullptr;
            });
        registerModelScript(lua.L());
        registerControllerScript(lua.L());
        // Scripts get the fixture's own model on each call, looked up when called rather than
        // captured here.
        bind::Module(lua.L()).function("keeper", [this]() -> Model* { return model.get(); }, "The test's model.");
    }
    // The installed maker captures this fixture, so the maker that was there before has to be put
    // back before the fixture goes away.
    void TearDown() override { (void)setModelControllerMaker(std::move(previous)); }

    FakeControllerHost host;
    RecordingController* character = nullptr;
    ModelControllerMaker previous;
    // This initializer runs while the fixture is being constructed, after the base class but
    // before SetUp, so the base constructor must already have made the model.
    ScriptModelTable table {*model};
    LuaTestState lua;
};

TEST_F(ControllerScriptTest, TheClassHasItsEighteenMembers)
{
    // An empty result from run means the script raised no error. "c" is a Lua global, which is why
    // the later eval calls can still use it.
    ASSERT_EQ(lua.run("keeper():add_control('position') c = keeper():control()"), "");
    // The eighteen names are looked up one by one, so a renamed or lost member fails under its own
    // name; their order is not compared.
    const char* members[] = {"classof", "setCharacterSpeed", "isItem", "isCrouch", "isRun", "setLimits",
        "setEvent", "stay", "go2waypoint", "go2trajectory", "follow2model", "getState", "setCrouch", "flipCrouch",
        "setItem", "flipItem", "setRun", "flipRun"};
    for (const char* member : members)
        EXPECT_EQ(lua.eval(std::string("return type(c.") + member + ")"), "function") << member;
    // A name that the class does not have must read as nil and raise no error, or eval would give
    // other text than "nil".
    for (const char* other : {"jump", "run", "eyeGet", "reset"})
        EXPECT_EQ(lua.eval(std::string("return type(c.") + other + ")"), "nil") << other;
    EXPECT_EQ(lua.eval("return c:classof()"), "Controller");
}

// Each refused operation must give its plain answer to the script and one particular text to the
// log, without raising a script error.
TEST_F(ControllerScriptTest, APositionControllerTakesLimitsAndRefusesToWalk)
{
    ASSERT_EQ(lua.run("keeper():add_control('position') c = keeper():control()"), "");
    ASSERT_EQ(lua.run("c:setLimits(1, 0.5, 0)"), "");
    // The cast also proves that the maker's position branch was taken: any other controller would
    // give null here.
    auto* position = dynamic_cast<PositionController*>(model->controller);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->limits().x, 1.0f);
    EXPECT_EQ(position->limits().y, 0.5f);
    // The last row joins three questions with "or", so it yields false only if all three are
    // false. Its empty log text means that asking is allowed and logs nothing.
    const struct {
        const char* script;
        const char* answer;
        const char* logged;
    } cases[] = {
        {"return c:go2waypoint('desk')", "false", "Controller NOT support WAYPOINT target type"},
        {"return c:getState('stance')", "", "Controller NOT support getCUrrentState()"},
        {"return c:go2trajectory('quay')", "false", "Controller NOT support TRAJECTORY target type"},
        {"return c:follow2model('keeper', 1, 2)", "false", "Controller NOT support FOLLOW target type"},
        {"return c:stay()", "false", "Controller NOT support NONE target type"},
        {"return c:setEvent('OnMoveDone', 'done')", "false", "Controller not support optional EVENTS"},
        {"return c:setCharacterSpeed(0, 2)", "false", "Invalid controller type"},
        {"return c:isRun() or c:isCrouch() or c:isItem()", "false", ""},
    };
    for (const auto& c : cases) {
        // The count is needed for the silent row only: lastText would still show the message of
        // the row before, so silence can be seen only by an unchanged count.
        const int32_t before = log->recordCount();
        EXPECT_EQ(lua.eval(c.script), c.answer) << c.script;
        if (c.logged[0]) {
            EXPECT_EQ(log->lastText(), c.logged) << c.script;
        } else {
            EXPECT_EQ(log->recordCount(), before) << c.script;
        }
    }
}

TEST_F(ControllerScriptTest, TheCharactersSpeedTableAndStances)
{
    ASSERT_EQ(lua.run("keeper():add_control('character') c = keeper():control()"), "");
    ASSERT_NE(character, nullptr);
    // Speed index 2 is accepted and stored, while index 9 is refused with false and a message that
    // names the index. 1.5 is exact as a float, so it can be compared without tolerance.
    EXPECT_EQ(lua.eval("return c:setCharacterSpeed(2, 1.5)"), "true");
    EXPECT_EQ(character->speed(2), 1.5f);
    EXPECT_EQ(lua.eval("return c:setCharacterSpeed(9, 1.5)"), "false");
    EXPECT_EQ(log->lastText(), "Invalid controller speed target type 9");
    EXPECT_EQ(lua.eval("return c:stay()"), "true");
    EXPECT_EQ(character->count("stay"), 1);
}

TEST_F(ControllerScriptTest, AReferenceToAGoneControllerIsRefusedNeverRedirected)
{
    const struct {
        const char* how;
        const char* script; // "" when the model lets go on its own
    } cases[] = {
        {"removed", "keeper():add_control('none')"},
        {"replaced", "keeper():add_control('position')"},
        {"replaced by its own kind", "keeper():add_control('character')"},
        {"let go of during its update", ""},
    };
    for (const auto& c : cases) {
        // Each row begins with a new character, whatever the row before left behind, so "old"
        // refers to a live controller until the row's own step ends it.
        ASSERT_EQ(lua.run("keeper():add_control('character') old = keeper():control()"), "") << c.how;
        ASSERT_NE(character, nullptr);
        if (c.script[0]) {
            ASSERT_EQ(lua.run(c.script), "") << c.how;
        } else {
            // Here no script takes the controller away: the flag makes it let go within
            // model->update, and both the slot and the controller pointer must then be null.
            character->releaseOnUpdate = true;
            CurrentTime frame;
            frame.game.time = 1.0;
            (void)model->update(frame, 0);
            EXPECT_EQ(model->controllerSlot(), nullptr) << c.how;
            EXPECT_EQ(model->controller, nullptr) << c.how;
        }
        // Refused calls give false or empty text. select('#', ...) counts the returned values, so
        // "0" shows that a setter returns nothing at all, which is not the same as returning nil.
        const struct {
            const char* script;
            const char* answer;
        } calls[] = {
            {"return old:stay()", "false"},
            {"return old:getState('stance')", ""},
            {"return old:go2waypoint('gate')", "false"},
            {"return old:isRun()", "false"},
            {"return old:setCharacterSpeed(0, 1)", "false"},
            {"return select('#', old:setRun(true))", "0"},
            {"return select('#', old:setLimits(1, 1, 1))", "0"},
            {"return old:classof()", "Controller"},
        };
        for (const auto& call : calls) {
            // Counting this one message before and after shows that each call is refused exactly
            // once, whatever else has been logged.
            const int32_t before = loggedCount("Try to use null controller object");
            EXPECT_EQ(lua.eval(call.script), call.answer) << c.how << ": " << call.script;
            // classof answers from the class alone and needs no controller, so no refusal is
            // expected of it. The conversion to std::string makes this a comparison of text, not
            // of pointers.
            if (std::string(call.script) != "return old:classof()") {
                EXPECT_EQ(loggedCount("Try to use null controller object"), before + 1) << c.how << ": " << call.script;
            }
        }
        // Only rows that leave a controller in place get here. A new character of the same kind
        // must not revive "old", but a reference fetched now works.
        if (model->controller) {
            // The new controller answers through a new reference.
            EXPECT_EQ(lua.eval("return keeper():control():isRun()"), "false");
        }
    }
}

TEST_F(ControllerScriptTest, TheModelsRolesReachTheirOperations)
{
    ASSERT_EQ(lua.run("keeper():add_control('character')"), "");
    ASSERT_NE(character, nullptr);
    // The reference holds until releaseController below; no controller is added in between.
    RecordingController& recording = *character;
    EXPECT_EQ(&ControllerSlot::of(model->controllerSlot())->model(), model.get());
    // Each role acts on the model or its slot, and the recording controller must note the expected
    // call exactly once. The lambdas capture nothing, which lets them be kept as plain function
    // pointers.
    const struct {
        const char* role;
        void (*act)(Model&);
        const char* call;
    } roles[] = {
        {"selection", [](Model& m) { m.setMainCharacter(true); }, "reset"},
        {"teleport", [](Model& m) { (void)m.teleport(PoseMatrix::identity(), CurrentTime {}); }, "stopWalking"},
        {"placement", [](Model& m) { (void)m.placeAt(PoseMatrix::identity(), CurrentTime {}); }, "setPose"},
        {"scale", [](Model& m) { m.setScale({2.0f, 2.0f, 2.0f}); }, "eyeHeight refresh"},
        {"sequence", [](Model& m) { (void)m.sequence("[wave]"); }, "disable"},
        {"rules key", [](Model& m) { m.controllerSlot()->setRulesKey("hero"); }, "setAnimRulesMap hero"},
        {"action", [](Model& m) { (void)m.controllerSlot()->actionEvent("open"); }, "actionDone open"},
        {"trajectory", [](Model& m) { m.controllerSlot()->call("go2trajectory quay"); }, "go2trajectory quay model"},
    };
    for (const auto& r : roles) {
        // Cleared for each role, so calls made by an earlier one cannot be counted.
        recording.calls.clear();
        r.act(*model);
        EXPECT_EQ(recording.count(r.call), 1) << r.role;
    }
    recording.calls.clear();
    model->setMainCharacter(true);
    // The size is asserted first, because the two lines below index into the list.
    ASSERT_GE(recording.calls.size(), 2u);
    EXPECT_EQ(recording.calls[0], "reset");
    EXPECT_EQ(recording.calls[1], "stay") << "selection: reset, then stay";

    // The head tracker looks at the controller's eyes, at the head's height.
    Vector3 eyeTarget;
    EXPECT_FALSE(model->eyeTarget(eyeTarget)) << "a controller without eyes";
    recording.hasEyes = true;
    recording.eyes = PoseMatrix::translation({4.0f, 9.0f, -2.0f});
    ASSERT_TRUE(model->eyeTarget(eyeTarget));
    EXPECT_EQ(eyeTarget.x, 4.0f);
    EXPECT_EQ(eyeTarget.z, -2.0f);
    // x and z come from the eyes, but the eyes' height of 9 must not come through.
    EXPECT_NE(eyeTarget.y, 9.0f);

    recording.calls.clear();
    CurrentTime frame;
    frame.game.time = 2.0;
    (void)model->update(frame, 0);
    // The counter was not reset, so 1 also shows that none of the roles above ran an update.
    EXPECT_EQ(recording.updates, 1);
    // The journal belongs to the test and so outlives the controller. After the release
    // "recording" refers to a deleted object, and only the journal may be read.
    std::vector<std::string> journal;
    recording.journal = &journal;
    model->releaseController();
    EXPECT_EQ(model->controller, nullptr);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0], "stop") << "release: stop, then the controller is deleted";
}

} // namespace
} // namespace kv::test
