// The render context of a model resource on a real render queue: the models
// enter and leave it through their push and pop (refused while the queue is
// locked, twice, or for a model already in the resource's references), the
// last pop takes the context and its queue record away, the distance ranges
// are read from the script variables when a context is made, and each frame
// the context places one item per drawn element part in the draw lists.
#include "core/resource/ResourceGame.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariableType.h"
#include "model/Model.h"
#include "model/ModelContext.h"
#include "model/ModelDrawHost.h"
#include "model/ModelRenderer.h"
#include "model/ModelLodRanges.h"
#include "model/ModelSettings.h"
#include "model/data/KvModelDefault.h"
#include "model/data/ModelDataManager.h"
#include "model/data/MeshInstance.h"
#include "model/data/ModelFiles.h"
#include "render/pass/FrameView.h"
#include "render/pass/PassContext.h"
#include "render/pass/element/ElementPassTarget.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/resource/material/Material.h"
#include "support/StreamBytes.h"
#include "ModelFrameFixture.h"
#include "ModelSceneFake.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace kv::test {
namespace {

// Registering and preparing never reach the renderer: only the walks do,
// and these tests call the contexts themselves.
class RegistryOnlyPassContext final : public PassContext {
public:
    // Each override ends the process, so a push, pop or prepare that began to call the renderer
    // would stop the test run at that call instead of passing with a made-up answer.
    BufferDevice batchBufferDevice() override { std::abort(); }
    DeviceStateCache& stateCache() override { std::abort(); }
    ShaderCore& shaders() override { std::abort(); }
    void commitForDraw(bool) override { std::abort(); }
    void bindTexture(TextureRef&, int32_t) override { std::abort(); }
    uint32_t targetClearColour() const override { std::abort(); }
    void unbindStageTextures() override { std::abort(); }
    void restoreGammaRamp() override { std::abort(); }
    VideoCore& video() override { std::abort(); }
    const RenderSettings& settings() const override { std::abort(); }
    RenderTextures& renderTextures() override { std::abort(); }
    RenderQueue& queue() override { std::abort(); }
    MovieDataManager& movies() override { std::abort(); }
    DXPrimitiveBatch& batch() override { std::abort(); }
    TextureBindContext textureBinding() override { std::abort(); }
    void drawView(const FrameView&) override { std::abort(); }
    void drawStillFrameLayer() override { std::abort(); }
    bool drawScreenQuad() override { std::abort(); }
    SpinLock& engineLock() override { std::abort(); }
};

// A target whose shader core never started: an element asking for it draws
// nothing, and nothing else is asked.
class UnstartedTarget final : public ElementPassTarget {
public:
    ShaderStateBlock& stateBlock() override { std::abort(); }
    DeviceStateCache& stateCache() override { std::abort(); }
    void bindTexture(TextureRef&, int32_t, int32_t) override { std::abort(); }
    double worldTime() const override { std::abort(); }
    MaterialFog fog() const override { std::abort(); }
    // The one override that answers. The others abort, so an element that carried on past the
    // shader core and touched device state, textures or fog would end the test run.
    ShaderCore& shaders() override { return shaderCore; }
    TextureManager& textures() override { std::abort(); }
    TextureRef& renderTexture(int32_t) override { std::abort(); }
    const VideoSettings& video() const override { std::abort(); }
    const RenderSettings& renderSettings() const override { std::abort(); }
    double realTime() const override { std::abort(); }
    bool hasScene() const override { std::abort(); }
    TextureRef* sceneReflection() override { std::abort(); }

    // Default-constructed and not started by any test here; this is the state that keeps the
    // asking element from drawing.
    ShaderCore shaderCore;
};

// Counts the element draws that reach it; hands out its depth-of-field
// values.
class RecordingRenderer final : public ModelRenderer {
public:
    // The count goes up on the request itself, so a test can tell whether an element reached the
    // renderer even though nothing is drawn afterwards.
    ElementPassTarget& passTarget() override
    {
        ++targetsAsked;
        return target;
    }
    // The first three values come back as nearPlane 2, focus 7 and farPlane 50 through the draw
    // host, which shows that the host passes on the renderer's values rather than its own.
    DepthOfField depthOfField() const override { return {2.0f, 7.0f, 50.0f, 0.5f}; }

    UnstartedTarget target;
    int32_t targetsAsked = 0;
};

// Variables "levelofdetails.<child>.range.<name>.<resource>" = value.
void setRange(ScriptVariable& root, const char* child, const char* name, const char* resource, float value)
{
    // For child "keepers", name "lod1" and resource "keeper" the path is the group name followed
    // by ".keepers.range.lod1.keeper". Tests call this several times with the same child, so
    // creating a path has to work when its upper levels already exist.
    const std::string path = std::string(LOD_RANGES_GROUP) + "." + child + ".range." + name + "." + resource;
    // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on
    // without the variable.
    ASSERT_TRUE(root.create(path));
    ScriptVariable* variable = root.get(path);
    ASSERT_NE(variable, nullptr);
    variable->setNumber(value);
}

// Holds a started game with one "keeper" resource whose header alone is loaded, a real render
// queue, and the model settings pointed at both the queue and the variables. Tests that need
// meshes or placed items load the data themselves.
class ModelContextTest : public ModelFileTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first; the keeper is written to bytes and given to the game as
        // files before the game starts, and only then is the resource looked up.
        ModelFileTest::SetUp();
        std::unique_ptr<KvModelDefault> keeper = modelFromSource(KEEPER_LIKE_SOURCE);
        ASSERT_TRUE(keeper);
        std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*keeper);
        game.file("keeper.mh4", contentsOf(files->header));
        game.file("keeper.mx4", contentsOf(files->data));
        ASSERT_TRUE(game.start()) << game.log->lastText();
        models = std::make_unique<ModelDataManager>(*game.context);
        entry = models->findOrCreate("keeper", true);
        ASSERT_NE(entry, nullptr);
        // Only the header is loaded here. That is enough to push and pop models, but the context
        // places no draw items until loadData() has run too.
        ASSERT_TRUE(entry->slot().loadHeader(nullptr)) << game.log->lastText();
        queue = std::make_unique<RenderQueue>(passContext);
        // The settings get a bare pointer to the fixture's queue, so TearDown has to clear it
        // before the queue goes.
        modelSettings().renderQueue = queue.get();
        // The variables are handed over as a function and read when a context is made, so ranges a
        // test sets after SetUp still count, provided they are set before the first push.
        modelSettings().scriptVariables = [this]() -> const ScriptVariable* { return &variables; };
        (void)variables.appendChild("other", VARIABLE_NUMBER);
    }
    void TearDown() override
    {
        // The models go first, while the queue, the entry and the settings are still there:
        // destroying a model that is still pushed makes it try to pop itself from its context.
        made.clear();
        modelSettings().renderQueue = nullptr;
        // A test points this at a local renderer. If one of its ASSERTs fails it returns early,
        // and without this line the pointer to the dead local would stay behind for the next test.
        modelSettings().renderer = nullptr;
        modelSettings().scriptVariables = nullptr;
        modelSettings().shadowLevel = nullptr;
        // The manager was built on the game's context, so it goes before the base fixture is torn
        // down. From here on `entry` must not be used.
        models.reset();
        ModelFileTest::TearDown();
    }

    KvModelDefault* data() const
    {
        // The cast gives null if the slot holds another kind of model. The header load in SetUp is
        // what puts a model there.
        return dynamic_cast<KvModelDefault*>(ModelDataManager::dataOf(*entry)->model());
    }
    // Null whenever the resource has no render context, that is before the first push and after
    // the last pop. The context is looked up anew on each call, so tests must not keep the pointer
    // across a last pop.
    ModelContext* context() const { return dynamic_cast<ModelContext*>(data()->renderContext.get()); }
    // Makes and creates a model but does not push it. The returned reference survives later calls,
    // because `made` holds owning pointers and growing it moves those, not the models. It ends
    // when `made` drops the model.
    Model& newKeeper(const std::string& name)
    {
        made.push_back(Model::newModel(false, *entry, 0, name));
        Model& model = *made.back();
        // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(model.create(PoseMatrix::identity(), 0, data()));
        return model;
    }
    // Searches all messages since the log was last cleared, for cases where the expected text need
    // not be the last one written.
    bool logged(const std::string& text)
    {
        for (const std::string& line : game.messages())
            if (line == text)
                return true;
        return false;
    }

    // Members are destroyed in reverse order, so the models, the queue and the manager all go
    // before the game they rest on.
    ResourceGame game;
    std::unique_ptr<ModelDataManager> models;
    ResourceEntry* entry = nullptr;
    // Declared before the queue, which is built on it, and therefore outlives it.
    RegistryOnlyPassContext passContext;
    std::unique_ptr<RenderQueue> queue;
    ScriptVariable variables{"globals"};
    std::vector<std::unique_ptr<Model>> made;
};

TEST_F(ModelContextTest, TheFirstPushMakesTheContextAndTheLastPopTakesItAway)
{
    // The range has to be in place before the first push, because that push makes the context and
    // the ranges are read at that moment.
    setRange(variables, "keepers", "lod1", "keeper", 10.0f);
    Model& first = newKeeper("keeper_01");
    Model& second = newKeeper("keeper_02");
    ASSERT_TRUE(Model::pushToContext(*entry, first));
    ASSERT_NE(context(), nullptr);
    EXPECT_EQ(context()->kind(), ObjectContext::KIND_MODEL);
    EXPECT_EQ(queue->objectCount(), 1);
    EXPECT_EQ(data()->renderObject->name, "keeper");
    // Ranges are kept squared, ready for comparing with squared distances: 10 becomes 100.
    EXPECT_FLOAT_EQ(data()->lodRanges.lod1, 100.0f);
    // The second push joins the existing context. The list keeps push order, and a model's place
    // in it is the index its draw items carry.
    ASSERT_TRUE(Model::pushToContext(*entry, second));
    EXPECT_EQ(context()->models(), (std::vector<Model*>{&first, &second}));

    // The last model takes the hole of the one that goes.
    ASSERT_TRUE(Model::popFromContext(*entry, first));
    EXPECT_EQ(context()->models(), (std::vector<Model*>{&second}));
    ASSERT_TRUE(Model::popFromContext(*entry, second));
    // The resource lets go of both its context and its queue record, and the queue counts one
    // object less, so nothing is left to walk for a resource without models.
    EXPECT_EQ(data()->renderContext, nullptr);
    EXPECT_EQ(data()->renderObject, nullptr);
    EXPECT_EQ(queue->objectCount(), 0);

    // The next push makes a new context, which reads the ranges again.
    setRange(variables, "keepers", "lod2", "keeper", 20.0f);
    ASSERT_TRUE(Model::pushToContext(*entry, first));
    EXPECT_FLOAT_EQ(data()->lodRanges.lod2, 400.0f);
    ASSERT_TRUE(Model::popFromContext(*entry, first));
}

TEST_F(ModelContextTest, PushedModelsDrawThroughTheContextsHostAndPoppedOnesHaveNone)
{
    ASSERT_TRUE(entry->slot().loadData()) << game.log->lastText();
    RecordingRenderer renderer;
    // Set before the first push: a context takes its renderer when it is made, as the last part of
    // this test shows for a missing one.
    modelSettings().renderer = &renderer;
    setRange(variables, "keepers", "lod1", "keeper", 10.0f);
    Model& first = newKeeper("keeper_01");
    Model& second = newKeeper("keeper_02");
    EXPECT_EQ(first.drawHost(), nullptr);
    ASSERT_TRUE(Model::pushToContext(*entry, first));
    ASSERT_TRUE(Model::pushToContext(*entry, second));
    ModelDrawHost* host = first.drawHost();
    ASSERT_NE(host, nullptr);
    // The host belongs to the context and not to a model, so models of one resource share the same
    // pointer.
    EXPECT_EQ(second.drawHost(), host);
    EXPECT_EQ(context()->drawHost(), host);
    // The ranges read when the context was made, the renderer's depth values.
    EXPECT_EQ(&host->lodRanges(), &data()->lodRanges);
    EXPECT_FLOAT_EQ(host->lodRanges().lod1, 100.0f);
    const DepthOfField depth = host->depthOfField();
    EXPECT_FLOAT_EQ(depth.nearPlane, 2.0f);
    EXPECT_FLOAT_EQ(depth.focus, 7.0f);
    EXPECT_FLOAT_EQ(depth.farPlane, 50.0f);

    // The context's special-target walk reaches the renderer through the
    // shown element of a pushed model; a popped one's element draws
    // nothing.
    ModelElement& element = first.element(0);
    // Set by hand because no prepare has run; the walk goes by the shown mark and the current
    // level.
    element.flags |= ModelElement::FLAG_SHOWN;
    element.currentLod = 0;
    // True although the target's shader core has not started, so the result means that an element
    // went to the renderer, not that anything appeared in the target.
    EXPECT_TRUE(context()->drawToTarget(0.0f, 0.0f, 0.0f));
    EXPECT_GT(renderer.targetsAsked, 0);

    ASSERT_TRUE(Model::popFromContext(*entry, first));
    EXPECT_EQ(first.drawHost(), nullptr);
    // Back to zero so that the next check counts only what the popped model's element asks for.
    renderer.targetsAsked = 0;
    // The element is still alive, since popping does not destroy the model. Without a draw host it
    // gives up before asking for a target.
    EXPECT_FALSE(element.drawToTarget(0, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(renderer.targetsAsked, 0);
    EXPECT_EQ(second.drawHost(), host);
    // This last pop destroys the context and its host. The `host` pointer is dead from here on and
    // is not used again.
    ASSERT_TRUE(Model::popFromContext(*entry, second));
    EXPECT_EQ(second.drawHost(), nullptr);

    // A context made without a renderer gives its models nothing to draw
    // through.
    modelSettings().renderer = nullptr;
    // The new context is made while the renderer is null. The push itself still succeeds; only
    // drawing is unavailable.
    ASSERT_TRUE(Model::pushToContext(*entry, first));
    EXPECT_EQ(context()->drawHost(), nullptr);
    EXPECT_EQ(first.drawHost(), nullptr);
    ASSERT_TRUE(Model::popFromContext(*entry, first));
}

TEST_F(ModelContextTest, RefusedPushesAndPopsChangeNothing)
{
    Model& keeper = newKeeper("keeper_01");
    Model& other = newKeeper("keeper_02");
    // One model is in and the other out before the lock, so both a push and a pop can be refused
    // for the lock alone.
    ASSERT_TRUE(Model::pushToContext(*entry, other));

    (void)queue->setLocked(true);
    EXPECT_FALSE(Model::pushToContext(*entry, keeper));
    EXPECT_EQ(game.log->lastText(), "Can't push model [keeper_01] (keeper): render context locked");
    EXPECT_FALSE(Model::popFromContext(*entry, other));
    EXPECT_EQ(game.log->lastText(), "Can't pop model [keeper_02] (keeper): render context locked");
    // List and marks are both checked: a refusal that changed only one of them would leave a model
    // that thinks it is pushed but is not walked, or the reverse.
    EXPECT_EQ(context()->models(), (std::vector<Model*>{&other}));
    EXPECT_TRUE(other.inRenderContext());
    EXPECT_FALSE(keeper.inRenderContext());
    (void)queue->setLocked(false);

    // With the lock gone, these two refusals come from the model's own mark: already set for the
    // second push, not yet set for the pop.
    EXPECT_FALSE(Model::pushToContext(*entry, other));
    EXPECT_TRUE(logged("Can't push model [keeper_02] twice")) << game.log->lastText();
    EXPECT_FALSE(Model::popFromContext(*entry, keeper));
    EXPECT_TRUE(logged("Can't pop model [keeper_01]: push first")) << game.log->lastText();

    // Found among the references, even in the first place, without the
    // model's own mark.
    ASSERT_TRUE(entry->push(keeper.contextLink()));
    // With the mark cleared the push can't refuse early and has to find the link by searching the
    // references.
    keeper.contextLink().ownerFlags = 0;
    EXPECT_FALSE(Model::pushToContext(*entry, keeper));
    EXPECT_TRUE(logged("Can't push object [keeper_01] to model [keeper]: Already registered"))
        << game.log->lastText();
    EXPECT_EQ(context()->models(), (std::vector<Model*>{&other}));
    // The mark is put back before the entry's pop, so that the link leaves the references in the
    // same state in which the direct push left it.
    keeper.contextLink().ownerFlags = ResourceOwner::OWNER_PUSHED;
    ASSERT_TRUE(entry->pop(keeper.contextLink()));
    ASSERT_TRUE(Model::popFromContext(*entry, other));
}

TEST_F(ModelContextTest, AModelFreedWhileTheQueueIsLockedLeavesTheContextsList)
{
    Model& stays = newKeeper("keeper_01");
    ASSERT_TRUE(Model::pushToContext(*entry, stays));
    // Put last in `made` on purpose, so that the pop_back() below destroys exactly this model.
    made.push_back(Model::newModel(false, *entry, 0, "keeper_02"));
    ASSERT_TRUE(made.back()->create(PoseMatrix::identity(), 0, data()));
    ASSERT_TRUE(Model::pushToContext(*entry, *made.back()));

    (void)queue->setLocked(true);
    // The destructor tries to pop the model and is refused by the lock, which logs the message.
    // The context must drop its pointer all the same, or its next walk would read freed memory.
    made.pop_back();
    EXPECT_TRUE(logged("Can't pop model [keeper_02] (keeper): render context locked"));
    EXPECT_EQ(context()->models(), (std::vector<Model*>{&stays}));
    (void)queue->setLocked(false);

    // The context walks only the model left.
    (void)context()->needsUpdate();
    // This pop counts as the last one only if the freed model is really gone from the list; the
    // null context below confirms it.
    ASSERT_TRUE(Model::popFromContext(*entry, stays));
    EXPECT_EQ(data()->renderContext, nullptr);
}

TEST_F(ModelContextTest, CheckReleasedNamesTheModelsLeft)
{
    Model& first = newKeeper("keeper_01");
    Model& second = newKeeper("keeper_02");
    ASSERT_TRUE(Model::pushToContext(*entry, first));
    ASSERT_TRUE(Model::pushToContext(*entry, second));
    // Cleared so that the exact comparison below sees only what checkReleased() writes.
    game.log->clear();
    // Returns false while models remain and writes one heading, then a numbered line per model in
    // list order. It only reports: both models can still be popped afterwards.
    EXPECT_FALSE(context()->checkReleased());
    EXPECT_EQ(game.messages(), (std::vector<std::string>{"Not all model references release for model [keeper]",
                                   " 0) keeper_01", " 1) keeper_02"}));
    ASSERT_TRUE(Model::popFromContext(*entry, first));
    ASSERT_TRUE(Model::popFromContext(*entry, second));
    // The pops above took the resource's own context away, so an empty one is built directly on
    // the queue to reach the answer true.
    ModelContext empty(*queue, *entry, nullptr, data()->lodRanges);
    EXPECT_TRUE(empty.checkReleased());
}

TEST_F(ModelContextTest, AContextLetGoWithModelsInItNamesThem)
{
    // `resourceReleased` picks which of the two ways the context goes; `messages` is the whole log
    // expected, in order.
    struct Case {
        const char* what;
        bool resourceReleased;
        std::vector<std::string> messages;
    };
    // Both ways end in the context naming its models. Releasing the resource's model writes one
    // line of its own first, so the order of the messages shows the context going during that
    // release.
    const Case cases[] = {
        {"its queue record released", false,
            {"Not all model references release for model [keeper]", " 0) keeper_01"}},
        {"the resource's model released", true,
            {" KvModel:release() -> first deattach from render context",
                "Not all model references release for model [keeper]", " 0) keeper_01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model& first = newKeeper("keeper_01");
        ASSERT_TRUE(Model::pushToContext(*entry, first));
        game.log->clear();
        if (c.resourceReleased) {
            EXPECT_FALSE(data()->release());
        } else {
            // Releasing the queue record takes the context with it. The data's pointer to the
            // record is then cleared by hand, so that nothing later follows it.
            ASSERT_TRUE(RenderObject::release(*queue, data()->renderObject));
            data()->renderObject = nullptr;
        }
        EXPECT_EQ(game.messages(), c.messages);
        // The model is still marked as pushed and still among the references after its context has
        // gone, so the pop must succeed without a context.
        ASSERT_TRUE(Model::popFromContext(*entry, first));
        // Drops this round's model so that the next round starts with none, and with the name
        // keeper_01 used afresh.
        made.clear();
    }
}

TEST_F(ModelContextTest, NewModelRefusesAnUnavailableResource)
{
    ResourceEntry* missing = models->findOrCreate("nothing", false);
    ASSERT_NE(missing, nullptr);
    // The entry is marked unavailable by hand, so the refusal depends on the slot's flag and not
    // on a failed load.
    missing->slot().setFlags(SLOT_UNAVAILABLE);
    EXPECT_EQ(Model::newModel(false, *missing, 0, "x"), nullptr);
    EXPECT_EQ(game.log->lastText(), "Resource for model [nothing] is invalid");
    // With true as the first argument the given name is dropped, while dataName still tells which
    // resource the model came from.
    std::unique_ptr<Model> nameless = Model::newModel(true, *entry, 0, "keeper_09");
    ASSERT_NE(nameless, nullptr);
    EXPECT_EQ(nameless->name(), "");
    EXPECT_EQ(nameless->dataName, "keeper");
}

TEST(ModelLodRangesRead, RangesComeFromTheFirstChildNamingTheResource)
{
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, const char*, float>> variables; // child, range name, value
        bool fixedPipeline;
        ModelLodRanges expected;
    };
    // Stands in the expected rows for a range that no variable gave.
    const float U = ModelLodRanges::UNSET;
    // The expected fields run lod1, lod2, hide, fill light, no light, texture LOD, then hasRanges.
    // Values above 0 are squared (2 gives 4), others stay (-5 stays -5). The child holding lod1
    // decides: with lod1 in "b", lod2 is b's 5 squared, 25, not a's 3. For the fixed pipeline
    // ffp_lod1 3 gives 9 and the plain lod1 2 is passed over. A fill light range beside lod1 -1
    // leaves hasRanges false.
    const std::vector<Case> cases = {
        {"all six, squared", {{"a", "lod1", 2}, {"a", "lod2", 3}, {"a", "hide", 4}, {"a", "fill_light", 5},
                                 {"a", "no_light", 6}, {"a", "texture_lod", 7}},
            false, {4, 9, 16, 25, 36, 49, true}},
        {"0 or less kept as given", {{"a", "lod1", 0}, {"a", "lod2", -5}, {"a", "hide", 1}}, false,
            {0, -5, 1, U, U, U, true}},
        {"a texture-LOD range of 0 is set", {{"a", "lod1", 0}, {"a", "texture_lod", 0}}, false,
            {0, U, U, U, U, 0, true}},
        {"no child holds lod1", {{"a", "lod2", 3}, {"a", "hide", 4}}, false, {}},
        {"the first child with lod1 gives them", {{"a", "lod2", 3}, {"b", "lod1", 1}, {"b", "lod2", 5},
                                                    {"c", "lod1", 9}},
            false, {1, 25, U, U, U, U, true}},
        {"fixed-pipeline names", {{"a", "lod1", 2}, {"a", "ffp_lod1", 3}, {"a", "ffp_hide", 5}}, true,
            {9, U, 25, U, U, U, true}},
        {"only fill light", {{"a", "lod1", -1}, {"a", "fill_light", 2}}, false, {-1, U, U, 4, U, U, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new root for each case, so that variables of one row can't answer for the next.
        ScriptVariable root("globals");
        (void)root.appendChild("something", VARIABLE_NUMBER);
        for (const auto& [child, name, value] : c.variables)
            setRange(root, child, name, "crate", value);
        const ModelLodRanges ranges = readLodRanges(&root, "globals", "crate", c.fixedPipeline);
        // range(i) is called on non-const copies, since both the result and the table row are
        // const here.
        ModelLodRanges got = ranges;
        ModelLodRanges want = c.expected;
        for (int32_t i = 0; i < ModelLodRanges::RANGE_COUNT; ++i)
            EXPECT_FLOAT_EQ(got.range(i), want.range(i)) << "range " << i;
        // Compared on its own because it is not one of the numbered ranges the loop goes through.
        EXPECT_EQ(ranges.hasRanges, c.expected.hasRanges);
    }
}

TEST(ModelLodRangesRead, WithoutVariablesNothingIsSet)
{
    // Two ways to have no ranges: a root with no children at all, and below it a root whose only
    // child is not the ranges group. Neither may fail or set anything.
    ScriptVariable empty("globals");
    const ModelLodRanges ranges = readLodRanges(&empty, "globals", "crate", false);
    EXPECT_FALSE(ranges.hasRanges);
    EXPECT_FLOAT_EQ(ranges.lod1, ModelLodRanges::UNSET);
    ScriptVariable other("globals");
    (void)other.appendChild("weather", VARIABLE_NUMBER);
    EXPECT_FALSE(readLodRanges(&other, "globals", "crate", false).hasRanges);
}

// A model whose element 0 shows part 0 of its current level, as the render
// preparation and the level push leave it, at `centre`.
void showPart(Model& model, int32_t lod, const Vector3& centre, float radius, int32_t list, int32_t layer,
    int32_t sortOffset)
{
    // Marks are added to what is there; a test that wants the model out of view takes IN_VIEW off
    // again afterwards.
    model.flags |= ModelFlag::VISIBLE | ModelFlag::IN_VIEW;
    ModelElement& element = model.element(0);
    // Both marks are needed: an element that is in view but not pushed, or pushed but out of view,
    // gets no item.
    element.flags |= ModelElement::FLAG_IN_VIEW | ModelElement::FLAG_PUSHED;
    element.setCurrentLod(lod);
    // Added to the material's layer to form the key within the draw list: layer 5 with offset 2
    // lands under key 7.
    element.sortKeyOffset = sortOffset;
    ModelElementLod& slot = element.lods[static_cast<size_t>(lod)];
    slot.materials.clear();
    auto material = std::make_unique<Material>();
    // Visible, shown and opacity above 0 are together what lets a part be placed; any one missing
    // would leave it out.
    material->flags = Material::FLAG_VISIBLE | Material::FLAG_SHOWN;
    material->info.opacity = 1.0f;
    material->opaqueList = list;
    material->layer = layer;
    slot.materials.push_back(std::move(material));
    slot.partBoxes.resize(1);
    // The origin of this pose is the centre of the part's sphere, which is what the distance to
    // the camera is measured from.
    slot.partBoxes[0].bound.pose = PoseMatrix::translation(centre);
    slot.partBoxes[0].bound.radius = radius;
}

TEST_F(ModelContextTest, PrepareGroupsTheItemsOfAPartByItsNearestModel)
{
    // Without the data the context has no meshes to go through and would place nothing.
    ASSERT_TRUE(entry->slot().loadData()) << game.log->lastText();
    Model& near = newKeeper("keeper_01");
    Model& far = newKeeper("keeper_02");
    Model& hidden = newKeeper("keeper_03");
    Model& simplified = newKeeper("keeper_04");
    // The push order fixes the model indices expected below: near 0, far 1, hidden 2, simplified
    // 3.
    for (Model* model : {&near, &far, &hidden, &simplified})
        ASSERT_TRUE(Model::pushToContext(*entry, *model));
    showPart(near, 0, Vector3{0, 0, 3}, 1, 1, 5, 2);
    showPart(far, 0, Vector3{0, 0, 10}, 2, 1, 5, 2);
    showPart(hidden, 0, Vector3{0, 0, 1}, 1, 1, 5, 2);
    // The hidden model would be the nearest, its sphere touching the camera (1 - 1 = 0). If it
    // were counted, the group distance below would be 0 and not 8.
    hidden.flags &= ~ModelFlag::IN_VIEW;
    showPart(simplified, 1, Vector3{0, 0, 0.5f}, 1, 1, 5, 0);
    // Turns the element into one simplified item for the whole element, filed under its own key
    // instead of its material's layer.
    simplified.element(0).flags |= ModelElement::FLAG_TEXTURE_LOD;
    near.flags |= ModelFlag::SHADOW_RECEIVER;
    // A shadow level of 1 together with the receiver mark on one model is what calls for the
    // shadow item.
    modelSettings().shadowLevel = [] { return 1; };

    context()->prepare(PoseMatrix::identity(), FrameView{});
    const DrawListEntry* parts = queue->list(1).find(7);
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->items.size(), 2u);
    // Own distance: to the sphere, squared; the group's the nearest one's.
    EXPECT_EQ(parts->items[0].modelIndex, 0);
    // The distance is the squared way to the centre less the squared radius, 3 * 3 - 1 * 1 = 8,
    // and not the square of the remaining gap, which would be 4.
    EXPECT_FLOAT_EQ(parts->items[0].ownDistance, 9.0f - 1.0f);
    EXPECT_EQ(parts->items[1].modelIndex, 1);
    EXPECT_FLOAT_EQ(parts->items[1].ownDistance, 100.0f - 4.0f);
    for (const RenderItem& item : parts->items) {
        // Both items carry the nearest model's 8, though the far one's own distance is 96, so the
        // part's items stay together when sorted by group.
        EXPECT_FLOAT_EQ(item.groupDistance, 8.0f);
        EXPECT_EQ(item.renderObject, data()->renderObject);
        EXPECT_EQ(item.element, 0);
        EXPECT_EQ(item.part, 0);
        EXPECT_EQ(item.lod, 0);
    }
    // The simplified element: one item, inside its sphere.
    const DrawListEntry* simple = queue->list(1).find(ModelContext::TEXTURE_LOD_KEY);
    ASSERT_NE(simple, nullptr);
    ASSERT_EQ(simple->items.size(), 1u);
    EXPECT_EQ(simple->items[0].modelIndex, 3);
    // Part -1 stands for the element as a whole.
    EXPECT_EQ(simple->items[0].part, -1);
    EXPECT_EQ(simple->items[0].lod, 1);
    // The centre is 0.5 away and the radius is 1, so 0.25 - 1 would be negative; inside a sphere
    // the distance is held at 0.
    EXPECT_FLOAT_EQ(simple->items[0].ownDistance, 0.0f);
    // The shadow receiver's item.
    const DrawListEntry* shadows = queue->list(0).find(ModelContext::SHADOW_KEY);
    ASSERT_NE(shadows, nullptr);
    ASSERT_EQ(shadows->items.size(), 1u);
    EXPECT_EQ(shadows->items[0].modelIndex, 0);
    // The shadow item belongs to the model as a whole, so it names no element.
    EXPECT_EQ(shadows->items[0].element, -1);

    // Without shadows there is no shadow item.
    queue->list(0).emptyItems();
    queue->list(1).emptyItems();
    modelSettings().shadowLevel = nullptr;
    context()->prepare(PoseMatrix::identity(), FrameView{});
    // Emptying keeps the entries and drops only their items, which is why find() can be followed
    // without a null check here.
    EXPECT_TRUE(queue->list(0).find(ModelContext::SHADOW_KEY)->items.empty());
    for (Model* model : {&near, &far, &hidden, &simplified})
        ASSERT_TRUE(Model::popFromContext(*entry, *model));
}

TEST_F(ModelContextTest, AnInstancingGroupGetsOneItemAsNearAsItsNearestMember)
{
    ASSERT_TRUE(entry->slot().loadData()) << game.log->lastText();
    Model& near = newKeeper("keeper_01");
    Model& far = newKeeper("keeper_02");
    Model& alone = newKeeper("keeper_03");
    for (Model* model : {&near, &far, &alone})
        ASSERT_TRUE(Model::pushToContext(*entry, *model));
    // Own distances from a camera at the origin: near 16 - 1 = 15, far 64 - 1 = 63, alone 400 - 0
    // = 400.
    showPart(near, 0, Vector3{0, 0, 4}, 1, 1, 5, 0);
    showPart(far, 0, Vector3{0, 0, 8}, 1, 1, 5, 0);
    showPart(alone, 0, Vector3{0, 0, 20}, 0, 1, 5, 0);
    KvMesh& mesh = data()->elements[0]->lods[0];
    mesh.instanceGroups.push_back(std::make_unique<MeshInstance>(mesh, ModelElementInfo{}));
    // The far model joins first, so taking the first member's distance would give 63; only a
    // minimum over the members gives 15.
    for (Model* member : {&far, &near}) {
        mesh.instanceGroups.back()->members.push_back({member, 0});
        // The mark takes the element out of the models that draw on their own. Without it the
        // model would be placed twice, once alone and once through its group.
        member->element(0).flags |= ModelElement::FLAG_INSTANCED;
    }

    context()->prepare(PoseMatrix::identity(), FrameView{});
    const DrawListEntry* parts = queue->list(1).find(5);
    ASSERT_NE(parts, nullptr);
    // The group's item and the lone model's, each grouped on its own.
    ASSERT_EQ(parts->items.size(), 2u);
    // A negative index names an instancing group and not a model: -1 is the mesh's first group.
    EXPECT_EQ(parts->items[0].modelIndex, -1);
    EXPECT_FLOAT_EQ(parts->items[0].ownDistance, 15.0f);
    EXPECT_FLOAT_EQ(parts->items[0].groupDistance, 15.0f);
    EXPECT_EQ(parts->items[1].modelIndex, 2);
    // The lone model keeps its own 400: groups and single models form separate batches, so the
    // group's 15 does not pull it forward.
    EXPECT_FLOAT_EQ(parts->items[1].groupDistance, 400.0f);

    // The group keeps plain pointers to the models, so it is emptied and removed before they are
    // popped and destroyed.
    mesh.instanceGroups.back()->members.clear();
    mesh.instanceGroups.pop_back();
    for (Model* model : {&near, &far, &alone}) {
        model->element(0).flags &= ~ModelElement::FLAG_INSTANCED;
        ASSERT_TRUE(Model::popFromContext(*entry, *model));
    }
}

// The lists as they were built when every (level, element, part) walked
// all the models on its own: for each level, element and part, the part's
// instancing groups as one batch and then the models that draw the part
// on their own as another, then the level's simplified elements; each
// batch's items with the batch's nearest own distance (at most the far
// distance) as group distance. Kept here as the order the context's
// lists must keep.
class PerPassReference {
public:
    PerPassReference(const ModelContext& context, const KvModelDefault& data, RenderQueue& queue)
        : context_(context), data_(data), queue_(queue)
    {
    }

    void prepare(const Vector3& camera)
    {
        // The nesting is the point here: level outermost, then element, then part. Entries and
        // items are appended in this order, so a change of the nesting changes the lists.
        for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
            for (int32_t element = 0; element < static_cast<int32_t>(data_.elements.size()); ++element) {
                const KvMesh* mesh = data_.elements[static_cast<size_t>(element)]
                    ? &data_.elements[static_cast<size_t>(element)]->lods[static_cast<size_t>(lod)]
                    : nullptr;
                // The data may have a gap where an element is missing; it is passed over but keeps
                // its number.
                if (!mesh)
                    continue;
                for (int32_t part = 0; part < static_cast<int32_t>(mesh->parts.size()); ++part) {
                    groups(*mesh, camera, lod, element, part);
                    // Inserted before the single models are gathered, so that the two batches get
                    // separate nearest distances.
                    insert();
                    for (int32_t index = 0; index < static_cast<int32_t>(context_.models().size()); ++index) {
                        const Model& model = *context_.models()[static_cast<size_t>(index)];
                        Batched batched;
                        // Asks for elements that are neither instanced nor simplified; those two
                        // kinds have their own passes.
                        if (!drawn(model, element, lod, false, false) ||
                            !place(model, lod, element, part, batched.list, batched.key))
                            continue;
                        // The group distance is left at 0 until insert() knows the whole batch.
                        batched.item = RenderItem{context_.renderObject(), index, element, part, lod, 0.0f,
                            distance(model, camera, lod, element, part)};
                        batch_.push_back(batched);
                    }
                    insert();
                }
                // Runs after all parts of the element. Each simplified element gives one item with
                // part -1, measured by the sphere of part 0.
                for (int32_t index = 0; index < static_cast<int32_t>(context_.models().size()); ++index) {
                    const Model& model = *context_.models()[static_cast<size_t>(index)];
                    if (drawn(model, element, lod, false, true))
                        batch_.push_back({ModelContext::TEXTURE_LOD_LIST, ModelContext::TEXTURE_LOD_KEY,
                            RenderItem{context_.renderObject(), index, element, -1, lod, 0.0f,
                                distance(model, camera, lod, element, 0)}});
                }
                insert();
            }
        }
    }

private:
    // An item together with the list and key it will go to; the items of one batch may go to
    // different lists and still share the group distance.
    struct Batched {
        int32_t list = 0;
        int32_t key = 0;
        RenderItem item;
    };

    // The two bool arguments must match the element's marks exactly, so an element falls into one
    // pass at most. One marked both instanced and simplified would match none of the calls made
    // here.
    static bool drawn(const Model& model, int32_t element, int32_t lod, bool instanced, bool textureLod)
    {
        if (element >= model.elementCount() || !model.modelInView())
            return false;
        const ModelElement& shown = model.element(element);
        constexpr uint32_t drawnFlags = ModelElement::FLAG_IN_VIEW | ModelElement::FLAG_PUSHED;
        return (shown.flags & drawnFlags) == drawnFlags && shown.currentLod == lod &&
            ((shown.flags & ModelElement::FLAG_INSTANCED) != 0) == instanced &&
            ((shown.flags & ModelElement::FLAG_TEXTURE_LOD) != 0) == textureLod;
    }
    // Finds where a part goes, or returns false and leaves `list` and `key` as they were. A
    // missing material, a missing mark, opacity 0 or a list number outside the queue's lists all
    // leave the part out.
    static bool place(const Model& model, int32_t lod, int32_t element, int32_t part, int32_t& list, int32_t& key)
    {
        const ModelElement& shown = model.element(element);
        const auto& materials = shown.lods[static_cast<size_t>(lod)].materials;
        if (static_cast<size_t>(part) >= materials.size() || !materials[static_cast<size_t>(part)])
            return false;
        const Material& material = *materials[static_cast<size_t>(part)];
        if (!material.hasFlag(Material::FLAG_VISIBLE) || !material.hasFlag(Material::FLAG_SHOWN) ||
            material.info.opacity == 0.0f || material.opaqueList < 0 || material.opaqueList >= RenderQueue::LIST_COUNT)
            return false;
        list = material.opaqueList;
        key = material.layer + shown.sortKeyOffset;
        return true;
    }
    static float distance(const Model& model, const Vector3& camera, int32_t lod, int32_t element, int32_t part)
    {
        const ModelElementLod& slot = model.element(element).lods[static_cast<size_t>(lod)];
        // A level without a box for this part is measured by its own box, so the lookup stays in
        // bounds whatever the number of boxes.
        const BoundingSphere& sphere =
            static_cast<size_t>(part) < slot.partBoxes.size() ? slot.partBoxes[static_cast<size_t>(part)].bound : slot.box.bound;
        return ModelContext::sphereDistance(camera, sphere.pose.origin, sphere.radius);
    }
    // Gives at most one item per group and part. List and key come from the first member that is
    // drawn and can be placed; later members only bring the distance down.
    void groups(const KvMesh& mesh, const Vector3& camera, int32_t lod, int32_t element, int32_t part)
    {
        for (size_t group = 0; group < mesh.instanceGroups.size(); ++group) {
            bool any = false;
            Batched found;
            for (const MeshInstance::Member& member : mesh.instanceGroups[group]->members) {
                const auto* model = dynamic_cast<const Model*>(member.model);
                int32_t list = 0;
                int32_t key = 0;
                if (!model || member.element != element || !drawn(*model, element, lod, true, false) ||
                    !place(*model, lod, element, part, list, key))
                    continue;
                const float own = distance(*model, camera, lod, element, part);
                if (any) {
                    found.item.ownDistance = std::min(found.item.ownDistance, own);
                    continue;
                }
                any = true;
                // Group 0 becomes index -1 and group 1 becomes -2, so group items can't be taken
                // for those of model 0 or 1.
                found = {list, key,
                    RenderItem{context_.renderObject(), -1 - static_cast<int32_t>(group), element, part, lod, 0.0f, own}};
            }
            // A group with no member drawn at this level leaves no item behind.
            if (any)
                batch_.push_back(found);
        }
    }
    void insert()
    {
        // Starting from the far distance caps the result: a batch lying wholly beyond it is
        // grouped at the far distance.
        float nearest = ModelContext::FAR_DISTANCE;
        for (const Batched& batched : batch_)
            nearest = std::min(nearest, batched.item.ownDistance);
        for (Batched& batched : batch_) {
            batched.item.groupDistance = nearest;
            queue_.list(batched.list).findOrInsert(batched.key, batched.item);
        }
        // Emptied here so that the next batch starts clean; calling insert() with nothing gathered
        // does nothing.
        batch_.clear();
    }

    const ModelContext& context_;
    const KvModelDefault& data_;
    RenderQueue& queue_;
    std::vector<Batched> batch_;
};

// A camera that sees everything and reaches parts short of z 5.
class NearRangeCamera final : public test::FrameCamera {
public:
    // Looks at the centre's depth only. Of the depths used below, 2 and 3 are in range and 6 is
    // not.
    bool boxWithinRange(const IntersectionOBBox& box) const override { return box.bound.pose.origin.z < 5.0f; }
};

// Spells out an entry's items on one line for failure messages, with g for the group distance and
// o for the own distance.
std::string describeItems(const std::vector<RenderItem>& items)
{
    std::string text;
    for (const RenderItem& item : items)
        text += "(" + std::to_string(item.modelIndex) + " e" + std::to_string(item.element) + " p" +
            std::to_string(item.part) + " l" + std::to_string(item.lod) + " g" + std::to_string(item.groupDistance) +
            " o" + std::to_string(item.ownDistance) + ") ";
    return text;
}

// Demands the same entries in the same order with the same items, not merely the same contents,
// because the order of equal distances is what is being tested.
void expectSameLists(RenderQueue& got, RenderQueue& want)
{
    for (int32_t list = 0; list < RenderQueue::LIST_COUNT; ++list) {
        SCOPED_TRACE("list " + std::to_string(list));
        // The counts must agree before entries are fetched by index, or the loop below could run
        // past the end of `got`.
        ASSERT_EQ(got.list(list).count(), want.list(list).count());
        for (int32_t e = 0; e < want.list(list).count(); ++e) {
            const DrawListEntry& gotEntry = got.list(list).entry(e);
            const DrawListEntry& wantEntry = want.list(list).entry(e);
            ASSERT_EQ(gotEntry.key, wantEntry.key);
            // The size check comes first and `same` stops the loop at the first difference, so
            // neither item list is read out of bounds.
            bool same = gotEntry.items.size() == wantEntry.items.size();
            for (size_t i = 0; same && i < wantEntry.items.size(); ++i) {
                const RenderItem& a = gotEntry.items[i];
                const RenderItem& b = wantEntry.items[i];
                // Distances are compared exactly, without a tolerance: a tiny difference could
                // already change the order of near ties.
                same = a.renderObject == b.renderObject && a.modelIndex == b.modelIndex && a.element == b.element &&
                    a.part == b.part && a.lod == b.lod && a.groupDistance == b.groupDistance &&
                    a.ownDistance == b.ownDistance;
            }
            EXPECT_TRUE(same) << "key " << wantEntry.key << "\n got:  " << describeItems(gotEntry.items)
                              << "\n want: " << describeItems(wantEntry.items);
        }
    }
}

TEST_F(ModelContextTest, TheListsKeepTheOrderOfAWalkPerLevelElementAndPart)
{
    ASSERT_TRUE(entry->slot().loadData()) << game.log->lastText();
    KvModelDefault& model = *data();
    // The looks below are laid out for two elements, so a change in the keeper source has to stop
    // the test here.
    ASSERT_EQ(model.elements.size(), 2u);
    // Element 0's level 0 has two parts, element 1's level 1 three.
    model.elements[0]->lods[0].parts.push_back(std::make_unique<KvMeshPart>());
    for (int32_t i = 0; i < 2; ++i)
        model.elements[1]->lods[1].parts.push_back(std::make_unique<KvMeshPart>());

    // What decides a part's place: the material's marks and opacity say whether, its list and
    // layer say where.
    struct PartLook {
        uint32_t flags;
        float opacity;
        int32_t list;
        int32_t layer;
    };
    constexpr uint32_t SEEN = Material::FLAG_VISIBLE | Material::FLAG_SHOWN;
    // Mostly one list and key, so that batches meet in one entry.
    const PartLook partLooks[] = {
        {SEEN, 1.0f, 1, 5},
        {SEEN, 1.0f, 1, 0}, // beside the simplified elements
        {SEEN, 1.0f, 1, 5},
        {SEEN, 1.0f, 0, 5},
        {Material::FLAG_VISIBLE, 1.0f, 1, 5}, // out of the camera's range
        {SEEN, 1.0f, 1, 5},
        {SEEN, 0.0f, 1, 5}, // transparent
        {SEEN, 1.0f, 2, 5}, // a list the queue has not
        {SEEN, 1.0f, 1, 5},
    };
    // The state an element is put into, covering each reason for it to be drawn, grouped,
    // simplified or left out.
    struct ElementLook {
        uint32_t flags;
        int32_t lod;
        int32_t sortOffset;
        bool textureLod;
        bool instanced;
    };
    constexpr uint32_t DRAWN = ModelElement::FLAG_IN_VIEW | ModelElement::FLAG_PUSHED;
    const ElementLook elementLooks[] = {
        {DRAWN, 0, 0, false, false},
        {DRAWN, 1, 0, false, false},
        {DRAWN, 2, 0, false, false},
        {DRAWN, 1, 0, true, false},
        {DRAWN, 0, 0, false, true},
        {ModelElement::FLAG_IN_VIEW, 0, 0, false, false}, // not pushed
        {DRAWN, 0, 0, true, false},
        {ModelElement::FLAG_PUSHED, 1, 0, false, false}, // out of view
        {DRAWN, 1, 2, false, false},
        {DRAWN, 0, 0, false, true},
    };
    // Few distinct distances: many batches tie, so only their order
    // decides where their items go.
    const float depths[] = {2.0f, 3.0f, 2.0f, 6.0f, 3.0f};
    // A camera inside a sphere is at distance 0 from it.
    const float radii[] = {0.0f, 1.0f, 10.0f};

    // Both groups sit on element 0's level 0, the only mesh here whose parts are drawn through
    // groups.
    KvMesh& grouped = model.elements[0]->lods[0];
    grouped.instanceGroups.push_back(std::make_unique<MeshInstance>(grouped, ModelElementInfo{}));
    grouped.instanceGroups.push_back(std::make_unique<MeshInstance>(grouped, ModelElementInfo{}));
    constexpr int32_t MODELS = 40;
    for (int32_t m = 0; m < MODELS; ++m) {
        Model& keeper = newKeeper("keeper_" + std::to_string(m));
        ASSERT_TRUE(Model::pushToContext(*entry, keeper));
        keeper.flags |= ModelFlag::VISIBLE;
        if (m % 7 != 6)
            keeper.flags |= ModelFlag::IN_VIEW;
        for (int32_t e = 0; e < keeper.elementCount(); ++e) {
            // Stepping by 3 through ten looks brings each to element 0 once in ten models; element
            // 1 is five looks further on. Element 0 is instanced for models 3, 13, 23, 33 and 8,
            // 18, 28, 38, so by odd and even both groups get members.
            const ElementLook& look = elementLooks[static_cast<size_t>(m * 3 + e * 5) % std::size(elementLooks)];
            ModelElement& element = keeper.element(e);
            element.setCurrentLod(look.lod);
            // Assigned and not added, so marks left by create() or the push can't mix with the
            // look.
            element.flags = look.flags | (look.textureLod ? ModelElement::FLAG_TEXTURE_LOD : 0u);
            element.sortKeyOffset = look.sortOffset;
            if (look.instanced) {
                element.flags |= ModelElement::FLAG_INSTANCED;
                // An instanced look on element 1 joins no group, so that element must appear in no
                // list at all.
                if (e == 0 && look.lod == 0)
                    grouped.instanceGroups[static_cast<size_t>(m % 2)]->members.push_back({&keeper, 0});
            }
            // Levels other than the current one are filled in as well, so a walk that took parts
            // from the wrong level would show up as extra items.
            for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
                ModelElementLod& slot = element.lods[static_cast<size_t>(lod)];
                const auto parts = static_cast<int32_t>(model.elements[static_cast<size_t>(e)]->lods[static_cast<size_t>(lod)].parts.size());
                slot.materials.clear();
                slot.partBoxes.clear();
                // Every fifth model's level has no part boxes: it is measured by its own box.
                if (m % 5 == 4) {
                    slot.box.bound.pose = PoseMatrix::translation(Vector3{0, 0, depths[static_cast<size_t>(m) % 5]});
                    slot.box.bound.radius = 0.5f;
                }
                for (int32_t part = 0; part < parts; ++part) {
                    // Nine looks against ten element looks, five depths and three radii: the
                    // cycles drift apart, so the forty models meet many different combinations.
                    const PartLook& partLook = partLooks[static_cast<size_t>(m + 2 * e + part + lod) % std::size(partLooks)];
                    auto material = std::make_unique<Material>();
                    material->flags = partLook.flags;
                    material->info.opacity = partLook.opacity;
                    material->opaqueList = partLook.list;
                    material->layer = partLook.layer;
                    slot.materials.push_back(std::move(material));
                    if (m % 5 == 4)
                        continue;
                    IntersectionOBBox box;
                    // The same depth index for model and part makes neighbours repeat each other's
                    // distances, which produces the ties the order test needs.
                    box.bound.pose = PoseMatrix::translation(Vector3{0, 0, depths[static_cast<size_t>(m + part) % 5]});
                    box.bound.radius = radii[static_cast<size_t>(m + part) % std::size(radii)];
                    slot.partBoxes.push_back(box);
                }
                // A model's last part of element 1's level 1 has no material.
                if (e == 1 && lod == 1 && m % 4 == 3)
                    slot.materials.pop_back();
            }
        }
    }

    // A second queue for the expected lists. It only has to hold lists, so it can share the pass
    // context.
    RenderQueue reference(passContext);
    // From 0 a sphere at depth 2 with radius 10 holds the camera and gives 0. At 2.5 the camera
    // stands between the depths 2 and 3. From -20 even that sphere is ahead: 22 * 22 - 100 = 384.
    for (const Vector3& camera : {Vector3{0, 0, 0}, Vector3{0, 0, 2.5f}, Vector3{0, 0, -20.0f}}) {
        SCOPED_TRACE("camera at z " + std::to_string(camera.z));
        for (RenderQueue* lists : {queue.get(), &reference})
            for (int32_t list = 0; list < RenderQueue::LIST_COUNT; ++list)
                lists->list(list).emptyItems();
        context()->prepare(PoseMatrix::translation(camera), FrameView{});
        PerPassReference(*context(), model, reference).prepare(camera);
        expectSameLists(*queue, reference);
        // The table reaches every kind of item: groups, parts drawn on
        // their own in both lists, simplified elements beside parts.
        const DrawListEntry* beside = queue->list(1).find(0);
        ASSERT_NE(beside, nullptr);
        bool simplified = false;
        bool part = false;
        for (const RenderItem& item : beside->items)
            (item.part < 0 ? simplified : part) = true;
        EXPECT_TRUE(simplified && part);
        const DrawListEntry* layered = queue->list(1).find(5);
        ASSERT_NE(layered, nullptr);
        // At least one group item must be there; otherwise equal lists would say nothing about
        // groups.
        EXPECT_TRUE(std::any_of(layered->items.begin(), layered->items.end(),
            [](const RenderItem& item) { return item.modelIndex < 0; }));
        ASSERT_NE(queue->list(0).find(5), nullptr);
    }

    // The queue's way: every model prepares itself (its camera deciding
    // which parts are in range), then the lists are made for the queue's
    // camera, or for another.
    ModelSceneFake scene;
    NearRangeCamera camera;
    scene.cameraFake = &camera;
    for (int32_t m = 0; m < MODELS; ++m) {
        Model& keeper = *context()->models()[static_cast<size_t>(m)];
        // Gives each model the camera through the scene, so that its own preparation can ask which
        // parts are in range.
        keeper.setSceneHost(&scene);
        for (int32_t e = 0; e < keeper.elementCount(); ++e)
            if ((m + e) % 3 != 2)
                keeper.element(e).flags |= ModelElement::FLAG_SHOWN;
    }
    // First the pose the queue itself holds, then a different one, so that anything worked out
    // ahead for the queue's camera must not leak into lists made for another.
    for (const Vector3& eye : {queue->activeCameraPose().origin, Vector3{0, 0, 2.5f}}) {
        SCOPED_TRACE("prepared, camera at z " + std::to_string(eye.z));
        for (RenderQueue* lists : {queue.get(), &reference})
            for (int32_t list = 0; list < RenderQueue::LIST_COUNT; ++list)
                lists->list(list).emptyItems();
        (void)context()->needsUpdate();
        context()->prepare(PoseMatrix::translation(eye), FrameView{});
        // Runs after the models have prepared themselves and reads the marks they left, so both
        // ways start from the same state.
        PerPassReference(*context(), model, reference).prepare(eye);
        expectSameLists(*queue, reference);
        const DrawListEntry* layered = queue->list(1).find(5);
        ASSERT_NE(layered, nullptr);
        // Guards against two nearly empty lists passing as equal.
        EXPECT_GT(layered->items.size(), 3u);
    }

    // The scene is a local of this test while the models live on until TearDown, so they must let
    // go of it here.
    for (Model* keeper : context()->models())
        keeper->setSceneHost(nullptr);
    for (auto& group : grouped.instanceGroups)
        group->members.clear();
    grouped.instanceGroups.clear();
    // Goes over a copy, because each pop changes the context's list and the last one destroys the
    // context that owns it.
    for (Model* keeper : std::vector<Model*>(context()->models()))
        ASSERT_TRUE(Model::popFromContext(*entry, *keeper));
}

TEST_F(ModelContextTest, AContextWithoutItsDataPutsNothingAndStepsOverItsItems)
{
    Model& keeper = newKeeper("keeper_01");
    ASSERT_TRUE(Model::pushToContext(*entry, keeper));
    showPart(keeper, 0, Vector3{0, 0, 3}, 1, 1, 5, 0);
    // Only the header is loaded.
    context()->prepare(PoseMatrix::identity(), FrameView{});
    // The part is marked as drawn in every way, so only the missing data keeps it out of the list.
    EXPECT_EQ(queue->list(1).count(), 0);

    // A second record, so that the item list holds runs belonging to different objects.
    RenderObject other(nullptr, "other");
    const RenderItem ours{data()->renderObject, 0, 0, 0, 0, 0.0f, 0.0f};
    const RenderItem theirs{&other, 0, 0, 0, 0, 0.0f, 0.0f};
    const std::vector<RenderItem> items = {theirs, ours, ours, theirs};
    // Returns the index of the first item that is not its own, going by the given step: from 1
    // forwards it passes 1 and 2 and stops at 3. Without data it draws nothing but must still step
    // over its items, or the caller would stay on the same one.
    EXPECT_EQ(context()->draw(items, 1, 1, FrameView{}), 3);
    // Backwards from 2 it passes 2 and 1 and stops at 0, the other object's item.
    EXPECT_EQ(context()->draw(items, 2, -1, FrameView{}), 0);
    EXPECT_TRUE(context()->drawDepth(FrameView{}));
    // With no data loaded there is nothing to send to the target, so the walk reports false, while
    // the depth pass above still reports true.
    EXPECT_FALSE(context()->drawToTarget(0, 0, 0));
    ASSERT_TRUE(Model::popFromContext(*entry, keeper));
}

} // namespace
} // namespace kv::test
