// What a change of pose refreshes in a model's elements: the world boxes of
// the shown ones, the marks a changed skin leaves, and the sort-key offsets
// by the camera's distance under the camera-mode flag.
#include "ModelSceneFake.h"
#include "ModelTestSupport.h"

#include "kvmodel/ModelSource.h"
#include "model/ModelSettings.h"
#include "model/data/KvMesh.h"
#include "model/data/KvModelDefault.h"
#include "model/data/KvModelElement.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace kv::test {
namespace {

// Two crates, one 5 units ahead of the model's origin along z and one 10
// behind it.
constexpr const char* CRATES_SOURCE = "element near\nlod 0 box 1 1 1 at 0 0 5\nlod 1 box 1 1 1 at 0 0 5\n"
                                      "lod 2 box 1 1 1 at 0 0 5\n"
                                      "element far\nlod 0 box 1 1 1 at 0 0 -10\nlod 1 box 1 1 1 at 0 0 -10\n"
                                      "lod 2 box 1 1 1 at 0 0 -10\n";

constexpr uint32_t ELEMENT_CHANGES = ModelElement::FLAG_CHANGED | ModelElement::FLAG_SKIN_CHANGED;

class ModelPoseRefreshTest : public ModelObjectTest {
protected:
    void SetUp() override
    {
        ModelSourceResult source = parseModelSource(CRATES_SOURCE);
        ASSERT_TRUE(source.model) << source.error;
        data = std::move(source.model);
        // The writer keeps a moved shape's offset in the mesh's placement;
        // the boxes stand there too.
        for (const std::unique_ptr<KvModelElement>& element : data->elements)
            for (KvMesh& lod : element->lods)
                lod.box.placement.origin = lod.placement.origin;
        model = std::make_unique<Model>("crates", PoseMatrix::identity());
        model->dataName = "crates_data";
        model->setSceneHost(&scene);
        ASSERT_TRUE(model->create(PoseMatrix::identity(), 0, data.get()));
    }

    void TearDown() override { modelSettings().cameraModeFlag = nullptr; }

    // The pose moved by `dx` along x.
    PoseMatrix movedBy(float dx) const
    {
        PoseMatrix pose = model->ownPose();
        pose.origin.x += dx;
        return pose;
    }

    Vector3 boxCentre(int32_t element) const { return model->element(element).lods[0].box.box.pose.origin; }

    ModelSceneFake scene;
    std::unique_ptr<KvModelDefault> data;
    std::unique_ptr<Model> model;
};

TEST_F(ModelPoseRefreshTest, OnlyAChangedPoseRefreshesTheShownElementsBoxes)
{
    ASSERT_FLOAT_EQ(boxCentre(0).z, 5.0f) << "the boxes start where the data puts them";
    ASSERT_FLOAT_EQ(boxCentre(1).z, -10.0f);
    model->element(1).flags &= ~ModelElement::FLAG_SHOWN;
    const struct {
        const char* what;
        float dx;
        float nearX;
    } steps[] = {
        {"0.0005 is no change", 0.0005f, 0.0f},
        {"0.002 is one", 0.002f, 0.0025f},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        (void)model->setPose(movedBy(step.dx));
        EXPECT_FLOAT_EQ(boxCentre(0).x, step.nearX);
        EXPECT_FLOAT_EQ(boxCentre(1).x, 0.0f) << "a hidden element's box stays";
    }
}

TEST_F(ModelPoseRefreshTest, AChangedSkinMarksTheModelOnceAPoseChanges)
{
    constexpr uint32_t MARKS = ModelFlag::PVS_PENDING | ModelFlag::RELIGHT_PENDING | ModelFlag::PHYSICS_BONES_PENDING |
        ModelFlag::LIGHTS_PENDING;
    const struct {
        const char* what;
        uint32_t element;
        bool marked;
    } cases[] = {
        {"a skin update", ModelElement::FLAG_CHANGED | ModelElement::FLAG_SKIN_CHANGED, true},
        {"a change of level", ModelElement::FLAG_CHANGED, false},
        {"nothing changed", 0, false},
    };
    model->pvsIndex = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelElement& near = model->element(0);
        near.flags = (near.flags & ~ELEMENT_CHANGES) | c.element;
        model->flags &= ~MARKS;

        // Unchanged, nothing is looked at.
        EXPECT_FALSE(model->setPose(model->ownPose()));
        EXPECT_EQ(near.flags & ELEMENT_CHANGES, c.element);
        EXPECT_EQ(model->flags & MARKS, 0u);

        model->flags &= ~MARKS;
        EXPECT_TRUE(model->setPose(movedBy(1.0f)));
        EXPECT_EQ(near.flags & ELEMENT_CHANGES, 0u);
        // An unregistered model's pose change alone leaves the PVS bit clear.
        EXPECT_EQ((model->flags & ModelFlag::PVS_PENDING) != 0, c.marked);
        EXPECT_EQ(model->flags & (MARKS & ~ModelFlag::PVS_PENDING), MARKS & ~ModelFlag::PVS_PENDING);
    }
}

TEST_F(ModelPoseRefreshTest, UnderTheCameraModeNearerElementsSortLater)
{
    constexpr int32_t LEAST = std::numeric_limits<int32_t>::min();
    // The camera stands on the crates' line, `z` along it.
    const struct {
        const char* what;
        bool cameraMode;
        std::optional<float> z;
        int32_t nearOffset;
        int32_t farOffset;
    } cases[] = {
        {"no camera mode", false, 10.0f, 0, 0},
        {"no camera", true, std::nullopt, 0, 0},
        // 5 and 20 units away: 100000000 - 10000 x d.
        {"a camera ahead", true, 10.0f, 99950000, 99800000},
        {"a camera between them", true, 0.0f, 99950000, 99900000},
        // Beyond the int32 range the offset is held at its least.
        {"a camera very far", true, 1.0e6f, LEAST, LEAST},
    };
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool mode = c.cameraMode;
        modelSettings().cameraModeFlag = [mode] { return mode; };
        // Each case moves the model, so that the pose changes.
        x += 1.0f;
        scene.camera.reset();
        if (c.z)
            scene.camera = Vector3 {x, 0.0f, *c.z};
        ASSERT_TRUE(model->setPose(movedBy(1.0f)));
        EXPECT_EQ(model->element(0).sortKeyOffset, c.nearOffset);
        EXPECT_EQ(model->element(1).sortKeyOffset, c.farOffset);
    }
}

} // namespace
} // namespace kv::test
