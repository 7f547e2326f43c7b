// Models in their scene's visibility areas: a model registers itself when it
// is made (one part per element, each in the areas its box touches), moves
// between areas, leaves the registry when released, stays out of it when its
// shadow or path-grid marks keep it out of the areas, and a saved game's
// models find their saved registrations again.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "model/Model.h"
#include "model/data/KvModelDefault.h"
#include "model/data/ModelFiles.h"
#include "scene/ObjectRepository.h"
#include "scene/SavedSceneFactory.h"
#include "scene/Scene.h"
#include "scene/SceneModelHost.h"
#include "scene/pvs/PVSFixtures.h"
#include "support/SceneResources.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Two small boxes, 1.5 in front of and behind the model's origin.
const char* const TWO_ENDS_SOURCE = "element front\n"
                                    "lod 0 box 0.1 0.1 0.1 at 0 0 1.5\n"
                                    "element back\n"
                                    "lod 0 box 0.1 0.1 0.1 at 0 0 -1.5\n";

// Models made straight from their data in a scene whose areas are the
// corridor's (hall, stairs, cellar, porch along z).
class ModelVisibilityTest : public test::ModelFileTest {
protected:
    void SetUp() override
    {
        test::ModelFileTest::SetUp();
        objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        test::buildCorridor(scene->visibility());
        data = test::modelFromSource(TWO_ENDS_SOURCE);
        ASSERT_NE(data, nullptr);
    }
    void TearDown() override
    {
        (void)scene->release();
        objects.releaseAll();
        test::ModelFileTest::TearDown();
    }
    // A model of the two-ended data at z, made in the scene.
    Model* make(const std::string& name, float z, uint32_t shadowFlags = 0)
    {
        std::unique_ptr<GameObject> made = std::make_unique<Model>("ends", name, PoseMatrix::identity(), 0);
        Model* model = static_cast<Model*>(made.get());
        if (objects.allocate(made) == 0)
            return nullptr;
        model->flags |= shadowFlags;
        model->setSceneHost(&scene->modelHost());
        (void)model->create(PoseMatrix::translation({0.0f, 0.0f, z}), 0, data.get());
        return model;
    }
    const PVSRegistration* registrationOf(const Model& model) const
    {
        const auto& slots = scene->visibility().registrations();
        if (model.pvsIndex < 0 || model.pvsIndex >= static_cast<int32_t>(slots.size()))
            return nullptr;
        return slots[static_cast<size_t>(model.pvsIndex)].get();
    }
    static std::vector<int32_t> areasOf(const PVSRegistration& registration, size_t part)
    {
        std::vector<int32_t> areas = registration.parts[part].areas;
        std::sort(areas.begin(), areas.end());
        return areas;
    }

    test::SceneResources resources{{}, {}, {}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    std::unique_ptr<KvModelDefault> data;
};

TEST_F(ModelVisibilityTest, EachElementIsAPartInTheAreasItsBoxTouchesAsTheModelMoves)
{
    Model* model = make("beam", -1.5f);
    ASSERT_NE(model, nullptr);
    ASSERT_GE(model->pvsIndex, 0);
    const PVSRegistration* registration = registrationOf(*model);
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->link, model->visibilityLink());
    EXPECT_EQ(registration->object, model);
    ASSERT_EQ(registration->parts.size(), 2u);
    EXPECT_EQ(areasOf(*registration, 0), std::vector<int32_t> {0}) << "the front end stands in the hall";
    EXPECT_EQ(areasOf(*registration, 1), std::vector<int32_t> {1}) << "the back end on the stairs";
    // An element's instancing key carries the first area it stands in.
    EXPECT_EQ(model->elementSceneValue(0), 0);
    EXPECT_EQ(model->elementSceneValue(1), 1);
    EXPECT_EQ(model->elementSceneValue(2), -1);

    model->flags &= ~ModelFlag::PVS_PENDING;
    ASSERT_TRUE(model->setPose(PoseMatrix::translation({0.0f, 0.0f, 1.5f})));
    EXPECT_NE(model->flags & ModelFlag::PVS_PENDING, 0u) << "a registered model marks its areas stale";
    model->updateVisibilityAreas();
    EXPECT_EQ(areasOf(*registration, 0), std::vector<int32_t> {3}) << "the front end moved to the porch";
    EXPECT_EQ(areasOf(*registration, 1), std::vector<int32_t> {0}) << "the back end to the hall";
    EXPECT_EQ(model->elementSceneValue(0), 3);

    const int32_t index = model->pvsIndex;
    ASSERT_TRUE(model->release());
    EXPECT_EQ(model->pvsIndex, -1);
    EXPECT_EQ(scene->visibility().registrations()[static_cast<size_t>(index)], nullptr);
    EXPECT_EQ(model->elementSceneValue(0), -1);
}

TEST_F(ModelVisibilityTest, AModelFreedWithoutItsReleaseLeavesNoRegistrationBehind)
{
    // A model the repository frees (as at its end) was never pushed or
    // released: its registration must not keep the freed model.
    Model* model = make("stray", -1.5f);
    ASSERT_NE(model, nullptr);
    const int32_t index = model->pvsIndex;
    ASSERT_GE(index, 0);
    objects.destroy(model->visibilityLink());
    EXPECT_EQ(scene->visibility().registrations()[static_cast<size_t>(index)], nullptr);
}

TEST_F(ModelVisibilityTest, ShadowAndPathGridMarksKeepAModelOutOfTheAreas)
{
    const struct {
        const char* name;
        uint32_t flags;
        bool registered;
    } cases[] = {
        {"beam", 0, true},
        {"grid_harbour", 0, false},
        {"receiver", ModelFlag::SHADOW_RECEIVER, false},
        {"element_receiver", ModelFlag::SHADOW_RECEIVER | ModelFlag::ELEMENT_RECEIVER, true},
        {"caster", ModelFlag::SHADOW_CASTER, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model* model = make(c.name, 0.0f, c.flags);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->pvsIndex >= 0, c.registered);
        EXPECT_EQ(registrationOf(*model) != nullptr, c.registered);
        ASSERT_TRUE(model->release());
        EXPECT_EQ(model->pvsIndex, -1);
    }
    const auto& slots = scene->visibility().registrations();
    EXPECT_TRUE(std::all_of(slots.begin(), slots.end(), [](const auto& slot) { return slot == nullptr; }));
}

TEST_F(ModelVisibilityTest, ASceneWithoutAreasRegistersNone)
{
    Scene* bare = objects.scene(objects.createScene("cove"));
    ASSERT_NE(bare, nullptr);
    Model* model = make("beam", 0.0f);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->release());
    model->setSceneHost(&bare->modelHost());
    (void)model->create(PoseMatrix::identity(), 0, data.get());
    EXPECT_EQ(model->pvsIndex, -1);
    EXPECT_TRUE(bare->visibility().registrations().empty());
    ASSERT_TRUE(model->release());
    (void)bare->release();
}

// A tower and its stairs joined by a doorway that the door opens; neither
// model has data, so each is one part round its origin.
const char* const TOWER_SOURCE = "scene harbour\n"
                                 "model door door 0 1 -3\n"
                                 "model crate crate 0 1 -6\n"
                                 "area tower 0 2 0 3 2 3\n"
                                 "area stairs 0 2 -6 3 2 3\n"
                                 "portal doorway tower stairs 0 1 -3 1 1 0.1 door\n";

TEST(ModelVisibilitySave, ASavedGamesModelsFindTheirRegistrationsAgain)
{
    ScopedLogger log;
    test::SceneResources resources{{"harbour"}, {}, {{"harbour", TOWER_SOURCE}}};
    ObjectRepository objects;
    ObjectRepository loaded;
    for (ObjectRepository* each : {&objects, &loaded}) {
        each->setLightSets(resources.get());
        each->setSceneData(resources.scenes(), resources.skies(), nullptr);
    }
    Scene* scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    ASSERT_TRUE(scene->push());
    const Model* door = scene->findModel("door");
    const Model* crate = scene->findModel("crate");
    ASSERT_TRUE(door && crate);
    ASSERT_GE(door->pvsIndex, 0);
    ASSERT_GE(crate->pvsIndex, 0);

    MemoryStream out;
    ASSERT_GT(objects.write(out), 0);
    MemoryStream in = test::memoryStreamOf(test::contentsOf(out));
    test::SavedSceneFactory factory(loaded);
    ASSERT_GT(loaded.read(in, factory), 0);
    Scene* again = loaded.scene(scene->selfLink());
    ASSERT_NE(again, nullptr);
    // Without model files or physics the models' making logs errors of its
    // own; finding the registrations adds none.
    const int32_t errorsBefore = log->errorCount();
    ASSERT_TRUE(again->push());
    EXPECT_EQ(log->errorCount(), errorsBefore) << log->lastText();

    const ScenePVS& pvs = again->visibility();
    ASSERT_EQ(pvs.registrations().size(), scene->visibility().registrations().size()) << "no new registration";
    for (const Model* saved : {door, crate}) {
        SCOPED_TRACE(saved->name());
        Model* model = again->findModel(saved->name());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->pvsIndex, saved->pvsIndex);
        EXPECT_TRUE(pvs.holds(*model));
        EXPECT_EQ(pvs.registrations()[static_cast<size_t>(model->pvsIndex)]->link, model->visibilityLink());
    }
    EXPECT_EQ(pvs.portals()[0].attachedObject.index, door->pvsIndex);
    // Released, the restored model gives its registration up.
    Model* restoredCrate = again->findModel("crate");
    const size_t slot = static_cast<size_t>(restoredCrate->pvsIndex);
    ASSERT_TRUE(again->deleteModel(restoredCrate));
    EXPECT_EQ(pvs.registrations()[slot], nullptr);

    for (ObjectRepository* each : {&objects, &loaded})
        for (int32_t link = 1; link <= each->slotCount(); ++link)
            if (Scene* made = each->scene(link))
                (void)made->release();
    objects.releaseAll();
    loaded.releaseAll();
}

} // namespace
} // namespace kv
