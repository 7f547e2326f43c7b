// The scene's lights as model data holds them: model files carry light
// records, which only the scene code can read; the application registers
// sceneModelKinds() with the model code so that model data reads them here.
#pragma once

#include "model/data/KvModel.h"
#include "model/data/ModelLight.h"
#include "scene/light/KvLight.h"

#include <memory>

namespace kv {

class LightDataManager;

class SceneModelLight final : public ModelLight {
public:
    explicit SceneModelLight(std::unique_ptr<KvLight> light) : light_(std::move(light)) {}

    std::string id() const override { return light_->id; }
    std::string boneName() const override { return light_->bone; }
    PoseMatrix boneOffset() const override { return light_->boneOffset; }
    int32_t save(DataStream& stream) const override { return KvLight::save(stream, *light_); }
    void exportXml(XmlTag& parent, int32_t number) const override { (void)light_->exportXml(parent, number); }

    const KvLight& light() const { return *light_; }

    // KvLight::load behind the model code's reader.
    [[nodiscard]] static int32_t read(DataStream& stream, std::unique_ptr<ModelLight>& out);
    // The entry of the light data manager that model files register their
    // lights with (a clone of the light in an entry that holds none yet):
    // false, with "Load failed", when the entry still holds no light. True
    // without a manager.
    static bool registerEntry(const char* entryName, const ModelLight& light);
    // The manager model lights register with; the manager forgets itself
    // here when it goes.
    static void setLightData(LightDataManager* manager);
    static LightDataManager* lightData();

private:
    std::unique_ptr<KvLight> light_;
};

// The scene's model kinds (kinds/SceneModelKinds.cpp): type 1 is the sprite
// model, and light records are read by SceneModelLight::read. Type 2 is not
// made here.
const ModelKinds& sceneModelKinds();

} // namespace kv
