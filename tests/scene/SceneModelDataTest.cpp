// A model the scene makes takes its data from the render core's model data
// manager: its elements are the data's, in data order; a name the manager
// cannot give makes a model without elements.
#include "kvmodel/ModelFileWriter.h"
#include "model/Model.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDeviceFixture.h"
#include "support/SceneResources.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Checks that a model made by a scene gets its elements from a model resource held by the render
// core. SetUp brings up a device, then gives the scene its light sets and scene data before
// initializing it. A test stores a header with provideModel, asks the scene for a model of that
// name and looks at its elements; with no such resource, the log tells why there are none.
class SceneModelDataTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makeDevice(windowed(160, 120)) && render.initialize() && render.allocate_device());
        scene.setLightSets(lights.get());
        scene.setSceneData(lights.scenes()->findOrCreate("harbour", false), nullptr);
        ASSERT_TRUE(scene.initialize());
    }
    void TearDown() override { (void)scene.release(); }

    // The model resource `name`, its header read from the writer's bytes.
    bool provideModel(const std::string& name, const KvModelDefault& model)
    {
        MemoryStream bytes;
        if (writeModelHeader(model, bytes) <= 0)
            return false;
        ResourceEntry* entry = render.models().findOrCreate(name, false);
        if (!entry)
            return false;
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        // A second stream is built from the written bytes, so the header is read from its start
        // wherever writing left the first one.
        MemoryStream stream = test::memoryStreamOf(test::contentsOf(bytes));
        return entry->slot().loadHeader(&stream);
    }

    bool loggedLine(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }

    // Members are destroyed in reverse order, so the scene goes before the repository and the
    // resources it was given.
    test::SceneResources lights{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    ObjectRepository objects;
    Scene scene{"harbour", &render, nullptr, &objects};
};

TEST_F(SceneModelDataTest, TheModelsElementsAreItsDatas)
{
    KvModelDefault crate;
    for (const char* name : {"box", "lid"}) {
        crate.elements.push_back(std::make_unique<KvModelElement>());
        crate.elements.back()->name = name;
    }
    ASSERT_TRUE(provideModel("crate", crate));
    Model* model = scene.createModel("crate", "crate1", PoseMatrix::identity(), false, 0);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->elementCount(), 2);
    EXPECT_EQ(model->element(0).name(), "box");
    // Found in spite of the different case: the stored name is "lid", second in the data, hence
    // index 1.
    EXPECT_EQ(model->findElement("LID"), 1);
    EXPECT_NE(model->modelData(), nullptr);
}

TEST_F(SceneModelDataTest, AMissingResourceMakesAModelWithoutElements)
{
    log->clear();
    Model* model = scene.createModel("ghost", "ghost1", PoseMatrix::identity(), false, 0);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->elementCount(), 0);
    EXPECT_TRUE(loggedLine("Can't create model [ghost]: resource not found"));
}

} // namespace
} // namespace kv
