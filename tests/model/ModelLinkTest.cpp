// A model's controller chosen by type name, and what its links tell it.
#include "ModelTestSupport.h"

#include <vector>

namespace kv::test {
namespace {

// The rows run against a model that already holds a Boat controller, so a refused name has to
// leave that Boat in place, while "NONE" counts as accepted and empties the slot. The name is
// lower-cased before the lookup, which is why "Tank" comes back as [tank] in both lines.
TEST_F(ModelObjectTest, ControllersAreNamedByTypeInAnyCase)
{
    const struct {
        const char* name;
        bool accepted;
        bool controlled;
        ModelControllerType type;
        std::vector<const char*> messages;
        const char* what;
    } cases[] = {
        {"Boat", true, true, ModelControllerType::Boat, {}, "boat"},
        {"CHARACTER", true, true, ModelControllerType::Character, {}, "character"},
        {"position", true, true, ModelControllerType::Position, {}, "position"},
        {"NONE", true, false, ModelControllerType::None, {}, "none removes it"},
        {"", false, true, ModelControllerType::Boat, {"Unsupported controller type [] for object [skiff]"},
            "an empty name"},
        {"Tank", false, true, ModelControllerType::Boat,
            {"Invalid ModelControllerType map name [tank]", "Unsupported controller type [tank] for object [skiff]"},
            "an unknown name: both lines, in order"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = modelWith("skiff", {"hull"});
        model->setController(ModelControllerType::Boat);
        // Without this, a line logged during the setup would upset the exact record count below.
        log->clear();
        EXPECT_EQ(model->add_control(c.name), c.accepted);
        // An assertion, because the type check that follows dereferences the slot.
        ASSERT_EQ(model->controllerSlot() != nullptr, c.controlled);
        if (c.controlled) {
            EXPECT_EQ(model->controllerSlot()->type(), c.type);
        }
        EXPECT_EQ((model->flags & ModelFlag::HAS_CONTROLLER) != 0, c.controlled);
        // The count has to match before records are read by index, and for accepted names it
        // proves that nothing was logged.
        ASSERT_EQ(log->recordCount(), static_cast<int32_t>(c.messages.size()));
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_EQ(log->record(static_cast<int32_t>(i)).text, c.messages[i]);
    }
}

TEST_F(ModelObjectTest, AReplacedControllerIsReleasedFirst)
{
    const auto model = modelWith("skiff", {"hull"});
    ASSERT_TRUE(model->add_control("boat"));
    // Marks the first controller. If the second add_control kept that object, the mark would still
    // be set afterwards.
    model->controllerSlot()->takesActions = true;
    ASSERT_TRUE(model->add_control("position"));
    EXPECT_FALSE(model->controllerSlot()->takesActions) << "a new controller";
    EXPECT_TRUE(model->controllerSlot()->calls().empty());
}

} // namespace
} // namespace kv::test
