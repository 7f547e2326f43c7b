// The scene as its shadows see it: links resolved through the object
// repository (models of the scene as casters and receivers, objects of kind
// light as lights), the current camera's place, the camera mode the
// renderer draws by, the main character, the light sets' soft-shadow values
// and the renderer's first shadow target.
#pragma once

#include "render/pass/shadow/ShadowWorld.h"

namespace kv {

class LightSetLibrary;
class ObjectRepository;
class RenderCore;
class Scene;

class SceneShadowWorld final : public ShadowWorld {
public:
    SceneShadowWorld(Scene& scene, ObjectRepository* repository, RenderCore* render)
        : scene_(scene), repository_(repository), render_(render)
    {
    }

    // Without a library every light set gives the settings' blur offset.
    void setLightSets(LightSetLibrary* lightSets) { lightSets_ = lightSets; }

    const std::string& sceneName() const override;
    ShadowModel* shadowModel(GameObjectLink link) override;
    const ShadowLight* shadowLight(GameObjectLink link) override;
    bool cameraPosition(Vector3& out) const override;
    // The mode the renderer draws by, which already is the player's when the
    // game follows the player camera: no override on top.
    int32_t gameCameraMode() const override;
    bool playerCameraOverride() const override { return false; }
    GameObjectLink mainCharacterLink() const override;
    float lightSetSoftShadow(const std::string& lightSet) override;
    bool shadowTargetReady() const override;

private:
    Scene& scene_;
    ObjectRepository* repository_;
    RenderCore* render_;
    LightSetLibrary* lightSets_ = nullptr;
};

} // namespace kv
