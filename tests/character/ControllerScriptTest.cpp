// The script class "Controller" reached through object:control(): what its
// members answer for the walking character and for the plain controller,
// and that a replaced or removed controller is never reached through an old
// reference.
#include "model/anim/AnimRulesFiles.h"

#include "core/object/GameObjectLink.h"
#include "core/script/LuaTestState.h"
#include "core/script/bind/Module.h"
#include "model/ModelControllerFactory.h"
#include "model/ModelControllerScript.h"
#include "model/ModelScript.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Links for the model the scripts hold, as the repository gives them.
class OneModelTable final : public ObjectTable {
public:
    explicit OneModelTable(Model& model) : model_(&model)
    {
        registerObjectTable(*this);
        assignSlot(model, this, 1);
    }
    ~OneModelTable() { unregisterObjectTable(*this); }
    OneModelTable(const OneModelTable&) = delete;
    OneModelTable& operator=(const OneModelTable&) = delete;

    int32_t slotCount() const override { return 1; }
    GameObject* slotObject(int32_t, bool& dead) const override
    {
        dead = false;
        return model_;
    }
    void releaseSlot(int32_t) override { model_ = nullptr; }

private:
    GameObject* model_;
};

class ControllerScriptTest : public AnimControlTest {
protected:
    void SetUp() override
    {
        AnimControlTest::SetUp();
        model->dataName = "keeper";
        ASSERT_TRUE(addMap("keeper", "name keeper\nrule stance\nstance stand\nitem idle loop\n"));
        waypoint = PoseMatrix::translation({0.0f, 0.0f, 3.0f});
        previous = setModelControllerMaker([](ModelControllerType type, Model& owner)
                                               -> std::unique_ptr<ModelControllerSlot> {
            return std::make_unique<ModelControllerSlot>(type, &owner);
        });
        registerModelScript(lua.L());
        registerControllerScript(lua.L());
        bind::Module(lua.L()).function("keeper", [this]() -> Model* { return model.get(); }, "The test's model.");
    }
    void TearDown() override { (void)setModelControllerMaker(std::move(previous)); }

    PoseMatrix waypoint;
    ModelControllerMaker previous;
    OneModelTable table {*model};
    LuaTestState lua;
};

TEST_F(ControllerScriptTest, ThePlainControllerAndAGoneOne)
{
    ASSERT_EQ(lua.run("keeper():add_control('boat') c = keeper():control()"), "");
    EXPECT_EQ(lua.eval("return c:classof()"), "Controller");
    EXPECT_EQ(lua.eval("return c:getState('movement')"), "");
    EXPECT_TRUE(logged("Controller NOT support getCUrrentState()"));
    ASSERT_EQ(lua.run("keeper():add_control('none')"), "");
    EXPECT_NE(lua.run("c:stay()"), "") << "no controller behind the reference";
}

} // namespace
} // namespace kv::test
