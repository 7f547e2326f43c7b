// What the tests of a model's frame share: two pushed crates (elements
// "near" and "far", one material each) in a fake scene whose camera sees
// and reaches whatever it is told to.
#pragma once

#include "ModelSceneFake.h"
#include "ModelTestSupport.h"

#include "core/time/CurrentTime.h"
#include "kvmodel/ModelSource.h"
#include "model/ModelCameraHost.h"
#include "model/ModelSettings.h"
#include "model/data/KvMesh.h"
#include "model/data/KvModelDefault.h"
#include "model/data/KvModelElement.h"
#include "render/resource/material/Material.h"

#include <memory>
#include <vector>

namespace kv::test {

class FrameCamera : public ModelCameraHost {
public:
    bool hasCamera() const override { return present; }
    Vector3 cameraPosition() const override { return {}; }
    Vector3 cameraViewAxis() const override { return {0.0f, 0.0f, 1.0f}; }
    Vector3 projectToScreen(const Vector3& p) const override { return p; }
    float cameraActionRange() const override { return 1.8f; }
    bool cursorDriven() const override { return false; }
    bool testModelSpot(int32_t item, const Model&, const Vector3&) override
    {
        spots.push_back(item);
        return false;
    }
    void updateNearBoxSized(float) override {}
    void updateNearBox() override {}
    float castRay(const Vector3& from, const Vector3& to, uint32_t) const override { return length(to - from); }
    void pointerPosition(float& x, float& y) const override
    {
        x = 0.0f;
        y = 0.0f;
    }
    bool boxInView(const IntersectionOBBox&) const override { return sees; }
    bool boxWithinRange(const IntersectionOBBox&) const override { return reaches; }

    bool present = true;
    bool sees = true;
    bool reaches = true;
    // The action items offered, in order.
    std::vector<int32_t> spots;
};

// Public: the tables' set-up steps reach into it.
class ModelFrameTest : public ModelObjectTest {
public:
    static constexpr const char* CRATES = "element near\nlod 0 box 1 1 1 at 0 0 5\n"
                                          "element far\nlod 0 box 1 1 1 at 0 0 -10\n";
    static constexpr uint32_t SEEN = ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
    static constexpr uint32_t ELEMENT_SEEN = ModelElement::FLAG_POTENTIALLY_VISIBLE | ModelElement::FLAG_IN_VIEW;

    void SetUp() override
    {
        // A table's next case starts afresh: the old model goes before the
        // data it shows.
        model.reset();
        scene = ModelSceneFake {};
        camera = FrameCamera {};
        ModelSourceResult source = parseModelSource(CRATES);
        ASSERT_TRUE(source.model) << source.error;
        data = std::move(source.model);
        model = makeModel("crates");
        scene.cameraFake = &camera;
    }

    void TearDown() override { modelSettings().cameraModeFlag = nullptr; }

    // A pushed model of the crates whose materials are enabled.
    std::unique_ptr<Model> makeModel(const std::string& name)
    {
        auto made = std::make_unique<Model>(name, PoseMatrix::identity());
        made->dataName = "crates_data";
        made->setSceneHost(&scene);
        EXPECT_TRUE(made->create(PoseMatrix::identity(), 0, data.get()));
        // Without textures the materials fail; the slots still hold them.
        (void)made->push();
        for (int32_t i = 0; i < made->elementCount(); ++i)
            for (const auto& material : made->element(i).currentSlot().materials)
                material->flags |= Material::FLAG_VISIBLE;
        return made;
    }

    uint32_t elementSeen(int32_t element) const { return model->element(element).flags & ELEMENT_SEEN; }

    CurrentTime step() const
    {
        CurrentTime time;
        time.game.delta = 0.02;
        time.world.delta = 0.02;
        return time;
    }

    ModelSceneFake scene;
    FrameCamera camera;
    std::unique_ptr<KvModelDefault> data;
    std::unique_ptr<Model> model;
};

} // namespace kv::test
