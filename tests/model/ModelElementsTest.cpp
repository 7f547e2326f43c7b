// The model's elements: made from its data with an expected count, found by
// name, shown and hidden one by one, moved to a texture set (and lit again),
// and the push's shadow decisions from names, bones and element records.
#include "ModelSceneFake.h"
#include "ModelTestSupport.h"

#include "model/data/KvModelDefault.h"
#include "model/data/KvModelElement.h"

#include <utility>
#include <vector>

namespace kv::test {
namespace {

// Builds models from element records made in memory and checks what creation, lookup, showing,
// texture sets and the push do to their elements. The fixture makes the data first and then a
// model that shows it, so the data has to outlive the model; the tests declare their locals in
// that order. Creation already yields the elements and applies the data's texture set, while the
// levels of detail and the shadow flags come with the push. Results are read from the flags of
// model and element, and from the log.
class ModelElementsTest : public ModelObjectTest {
protected:
    // Model data with elements of these names and data flags, no meshes.
    static std::unique_ptr<KvModelDefault> dataWith(std::vector<std::pair<const char*, uint32_t>> elements)
    {
        auto data = std::make_unique<KvModelDefault>();
        for (const auto& [name, flags] : elements) {
            data->elements.push_back(std::make_unique<KvModelElement>());
            data->elements.back()->name = name;
            data->elements.back()->flags = flags;
        }
        return data;
    }

    // The scene is set before create because creation applies the data's texture set and lights
    // the model from the scene; a null scene leaves the model outside one. The data name is what
    // the show and hide messages print in brackets. A failed creation is reported, but the model
    // is still returned.
    std::unique_ptr<Model> modelOf(const std::string& name, KvModelDefault& data, ModelSceneHost* scene = nullptr)
    {
        auto model = std::make_unique<Model>(name, PoseMatrix::identity());
        model->dataName = "chest_data";
        model->setSceneHost(scene);
        EXPECT_TRUE(model->create(PoseMatrix::identity(), 0, &data));
        return model;
    }
};

TEST_F(ModelElementsTest, TheExpectedCountMustBeTheDatas)
{
    const auto data = dataWith({{"body", 0}, {"lid", 0}, {"lock", 0}});
    // An expected count of -1 accepts whatever the data holds and 3 agrees with the three records.
    // With 2 the call returns false and logs both numbers.
    const struct {
        int32_t expected;
        bool result;
        const char* message;
    } cases[] = {
        {-1, true, nullptr},
        {3, true, nullptr},
        {2, false, "Elements count in model [chest] is Invalid. Expected 2, but found 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The log is emptied for each row, so a message can only come from the row that expects
        // it.
        log->clear();
        const auto model = modelOf("chest", *data);
        // modelOf has already created the elements, so this call makes them a second time and the
        // count must still be 3, not 6.
        EXPECT_EQ(model->createElements(c.expected), c.result);
        EXPECT_EQ(model->elementCount(), 3) << "a refusal keeps what was made";
        if (c.message) {
            EXPECT_TRUE(logged(c.message));
        }
    }
}

// The lookup lower-cases the requested name and compares it with the element names as they stand.
// "BoDy" becomes "body" and gives 0, but "Lid" becomes "lid", which differs from the stored "Lid".
// An element whose name holds a capital is therefore found by neither spelling, and names in the
// data need to be lower case.
TEST_F(ModelElementsTest, OnlyTheRequestIsLowerCased)
{
    const auto data = dataWith({{"body", 0}, {"Lid", 0}});
    const auto model = modelOf("chest", *data);
    const struct {
        const char* request;
        int32_t index;
    } cases[] = {{"body", 0}, {"BoDy", 0}, {"Lid", -1}, {"lid", -1}, {"lock", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(model->findElement(c.request), c.index) << c.request;
    // A model that was constructed but not created has no elements, and the lookup must answer -1
    // for it too.
    const Model without("chest", PoseMatrix::identity());
    EXPECT_EQ(without.findElement("body"), -1);
}

// setElementVisible returns true only when it changed something. Hiding takes down the three
// levels and clears the shown, in-view and pushed flags together; showing brings them back and
// leaves marks on the model so that later steps redo its lights, skins and waves.
TEST_F(ModelElementsTest, AnElementIsShownAndHiddenWithItsLevels)
{
    const auto data = dataWith({{"body", 0}, {"lid", 0}});
    const auto model = modelOf("chest", *data);
    // The push comes first because hiding can only take down levels that are up.
    ASSERT_TRUE(model->push());
    const ModelElement& lid = model->element(1);
    EXPECT_TRUE(lid.lods[0].pushed() && lid.lods[1].pushed() && lid.lods[2].pushed());

    EXPECT_TRUE(model->setElementVisible(1, false));
    EXPECT_TRUE(logged("Hide object element [chest.lid] (chest_data)"));
    EXPECT_EQ(lid.flags & (ModelElement::FLAG_SHOWN | ModelElement::FLAG_IN_VIEW | ModelElement::FLAG_PUSHED), 0u);
    EXPECT_FALSE(lid.lods[0].pushed() || lid.lods[1].pushed() || lid.lods[2].pushed());
    EXPECT_FALSE(model->setElementVisible(1, false)) << "already hidden";

    // The two light marks are cleared here, so finding them set afterwards proves that showing the
    // element set them.
    model->flags &= ~(ModelFlag::LIGHTS_PENDING | ModelFlag::RELIGHT_PENDING);
    EXPECT_TRUE(model->setElementVisible(1, true));
    EXPECT_TRUE(logged("Show object element [chest.lid] (chest_data)"));
    const uint32_t shown = ModelElement::FLAG_SHOWN | ModelElement::FLAG_IN_VIEW | ModelElement::FLAG_PUSHED;
    // The masked flags are compared with the whole mask, since a test for non-zero would pass with
    // just one of the three bits set.
    EXPECT_EQ(lid.flags & shown, shown);
    EXPECT_TRUE(lid.lods[0].pushed() && lid.lods[1].pushed() && lid.lods[2].pushed());
    const uint32_t marks = ModelFlag::LIGHTS_PENDING | ModelFlag::RELIGHT_PENDING | ModelFlag::FORCE_SKINS;
    EXPECT_EQ(model->flags & marks, marks);
    EXPECT_NE(model->flagsEx & ModelFlagEx::WAVES_PENDING, 0u);

    // Two elements have the indices 0 and 1, so 2 is the first index past the end and -1 the first
    // before the start. Both are refused with false.
    EXPECT_FALSE(model->setElementVisible(2, true));
    EXPECT_FALSE(model->setElementVisible(-1, true));
    EXPECT_TRUE(model->pop(true));
}

TEST_F(ModelElementsTest, ATextureSetMovesTheElementsAndRelightsTheModel)
{
    const auto data = dataWith({{"body", 0}, {"lid", 0}});
    ModelSceneFake scene;
    // The area points at this set, and the library holds one of the same name for the relight to
    // find. It is declared before the model and so outlives it.
    LightSet place("chest_place");
    scene.area = &place;
    scene.library.emplace("chest_place", LightSet("chest_place"));
    const auto model = modelOf("chest", *data, &scene);
    ASSERT_TRUE(model->push());
    // The lid is hidden before the table runs, so the rows can show that a hidden element changes
    // its set without being pushed.
    ASSERT_TRUE(model->setElementVisible(1, false));
    ModelElement& body = model->element(0);
    ModelElement& lid = model->element(1);
    const GameObjectLink lamp(99u);
    // The rows share one model and depend on their order. The applied sets run 0, 5, 0, 7, 0,
    // starting from 0, and the elements are pushed again exactly where that number changes. The
    // refused 100 falls back from 5 to 0 and so is a change as well.
    const struct {
        int32_t set;
        int32_t applied;
        bool refused;
        bool pushedAgain;
    } cases[] = {
        {0, 0, false, false}, // the model's set: only the relight
        {5, 5, false, true},
        {100, 0, true, true},
        {7, 7, false, true},
        {-1, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        log->clear();
        // The light link serves as a marker: a new push drops it, while a mere relight leaves it
        // in place.
        body.lights = {lamp};
        const size_t relights = scene.areaCentres.size();
        // A refused number still returns true, because set 0 is applied in its place and the
        // relight succeeds.
        EXPECT_TRUE(model->setTextureSet(c.set));
        EXPECT_EQ(scene.areaCentres.size(), relights + 1) << "lit again either way";
        EXPECT_EQ(model->textureSet(), c.applied);
        EXPECT_EQ(body.textureSet(), static_cast<uint32_t>(c.applied));
        EXPECT_EQ(lid.textureSet(), static_cast<uint32_t>(c.applied)) << "a hidden element takes the set too";
        EXPECT_EQ(body.lights.empty(), c.pushedAgain) << "a push again starts without light links";
        EXPECT_TRUE(body.lods[0].pushed() && body.lods[2].pushed());
        EXPECT_NE(body.flags & ModelElement::FLAG_PUSHED, 0u);
        EXPECT_FALSE(lid.lods[0].pushed());
        // The search result is compared with the flag, so a row also fails when the message
        // appears without a refusal.
        EXPECT_EQ(logged("Invalid texture set [" + std::to_string(c.set) + "] for model [chest]: Choice default value"),
            c.refused);
    }
    // The relight's result is the texture set's.
    scene.area = nullptr;
    // The last row left set 0 applied, so this call changes no texture and its false result comes
    // from the missing area alone.
    EXPECT_FALSE(model->setTextureSet(0));
    EXPECT_TRUE(logged("Can't setup dynamic lightset for model [chest]"));
    EXPECT_TRUE(model->pop(true));
}

// Creation takes the set from the data's properties at once, without waiting for a push, and
// clears the pending mark. An invalid 100 becomes 0 with a message. Outside a scene the set 4 is
// still applied, but the light set keeps its default name.
TEST_F(ModelElementsTest, CreationAppliesThePropertiesTextureSet)
{
    const struct {
        int32_t property;
        int32_t applied;
        bool inScene;
    } cases[] = {{3, 3, true}, {0, 0, true}, {100, 0, true}, {4, 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        log->clear();
        auto data = dataWith({{"body", 0}});
        // The property has to be in the data before modelOf, because creation reads it.
        data->property.textureSet = c.property;
        ModelSceneFake scene;
        LightSet place("chest_place");
        scene.area = &place;
        scene.library.emplace("chest_place", LightSet("chest_place"));
        const auto model = modelOf("chest", *data, c.inScene ? &scene : nullptr);
        EXPECT_EQ(model->textureSet(), c.applied);
        EXPECT_EQ(model->element(0).textureSet(), static_cast<uint32_t>(c.applied));
        EXPECT_EQ(model->flags & ModelFlag::TEXTURE_SET_PENDING, 0u);
        EXPECT_EQ(model->lightSetName(), c.inScene ? "chest_place" : "_default") << "outside a scene nothing lights";
        EXPECT_EQ(logged("Invalid texture set [100] for model [chest]: Choice default value"), c.property == 100);
    }
}

// The push decides the shadow flags. A shadow_ name or an element flagged 0x20 marks the whole
// model as receiver, and 0x40 marks just its own element and sets ELEMENT_RECEIVER. An element
// flagged 0x10, a castshadow_ element name or one of the two bones makes a caster.
TEST_F(ModelElementsTest, ThePushDecidesReceivingAndCasting)
{
    using Elements = std::vector<std::pair<const char*, uint32_t>>;
    const struct {
        const char* what;
        const char* name;
        Elements elements;
        const char* bone;
        bool receiver;
        bool elementReceiver;
        // One entry for each element, in the order of the elements, since the check loops over
        // this list and uses its positions as element indices.
        std::vector<bool> marked;
        bool caster;
    } cases[] = {
        {"a shadow_ name", "shadow_rock", {{"a", 0}, {"b", 0}}, nullptr, true, false, {true, true}, false},
        {"one element flagged 0x40", "rock", {{"a", 0}, {"b", 0x40}}, nullptr, true, true, {false, true}, false},
        {"an element flagged 0x20", "rock", {{"a", 0x20}, {"b", 0}}, nullptr, true, false, {true, true}, false},
        {"an element flagged 0x10", "rock", {{"a", 0}, {"b", 0x10}}, nullptr, false, false, {false, false}, true},
        {"a castshadow_ element", "rock", {{"castshadow_a", 0}}, nullptr, false, false, {false}, true},
        {"a body bone without bip01", "statue", {{"a", 0}}, "body", false, false, {false}, true},
        {"a bip01 bone", "keeper", {{"a", 0}}, "bip01", false, false, {false}, true},
        {"nothing", "rock", {{"a", 0}}, nullptr, false, false, {false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = dataWith(c.elements);
        const auto model = modelOf(c.name, *data);
        // The bone is added after creation and before the push, which is the step that looks for
        // it.
        if (c.bone)
            model->addBone(c.bone, PoseMatrix::identity());
        ASSERT_TRUE(model->push());
        EXPECT_EQ((model->flags & ModelFlag::SHADOW_RECEIVER) != 0, c.receiver);
        EXPECT_EQ((model->flags & ModelFlag::ELEMENT_RECEIVER) != 0, c.elementReceiver);
        EXPECT_EQ((model->flags & ModelFlag::SHADOW_CASTER) != 0, c.caster);
        for (size_t i = 0; i < c.marked.size(); ++i)
            EXPECT_EQ((model->element(static_cast<int32_t>(i)).flags & ModelElement::FLAG_SHADOW_RECEIVER) != 0,
                c.marked[i]) << i;
        // The pop must take both decisions off the model again, so that a popped model counts
        // neither as receiver nor as caster.
        EXPECT_TRUE(model->pop(true));
        EXPECT_EQ(model->flags & (ModelFlag::SHADOW_RECEIVER | ModelFlag::SHADOW_CASTER), 0u);
    }
}

// Creating a model from data without elements succeeds, as modelOf expects; it is validate that
// refuses such a model and says why.
TEST_F(ModelElementsTest, AModelWithoutElementsIsNotValid)
{
    const auto data = dataWith({});
    const auto model = modelOf("chest", *data);
    EXPECT_FALSE(model->validate());
    EXPECT_TRUE(logged("Fail to validate object: Object must has at least 1 element"));
}

} // namespace
} // namespace kv::test
