// Stand-in until the scene subsystem is built: a scene is a named debug
// scene (there is no scene data to build one from) with its default camera
// "default" looking at the origin. Pushed on a renderer, it shows the
// game's cube: the mesh chunk "cube" textured by "preview_dds", as a model
// drawn through the render queue and turned by the game clock. It keeps the
// clock stamp the session gives it, which is all the session and saved
// games need of it.
#pragma once

#include "render/RenderScene.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class ModelContext;
class RenderCore;

class Scene final : public RenderScene {
public:
    static constexpr const char* DEFAULT_CAMERA = "default";
    static constexpr const char* CUBE_CHUNK = "cube";
    static constexpr const char* CUBE_TEXTURE = "preview_dds";
    // Seconds of game time for one turn of the cube.
    static constexpr double CUBE_TURN_SECONDS = 8.0;

    // Without a renderer the scene has no models.
    explicit Scene(std::string name, RenderCore* render = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool initialize() { return selectCamera(DEFAULT_CAMERA); }
    // "Can't push scene [%s]: Already on stack" for a second push.
    bool push();
    bool pop();
    bool pushed() const { return pushed_; }
    // Releases what the scene owns before it is deleted.
    void release();
    // "Can't find camera with name [%s] (scene [%s])" for an unknown name.
    bool selectCamera(const std::string& name);

    const RenderCamera* currentCamera() const override;
    void renderUpdate(const CurrentTime& time) override;
    void invalidateModels() override;

    int32_t modelCount() const { return static_cast<int32_t>(models_.size()); }
    ModelContext& model(int32_t index) { return *models_[static_cast<size_t>(index)]; }

    // Game time at the end of the last loading phase.
    double clockStamp = 0.0;

private:
    struct NamedCamera {
        std::string name;
        RenderCamera camera;
    };

    std::string name_;
    RenderCore* render_;
    bool pushed_ = false;
    std::vector<NamedCamera> cameras_;
    int32_t currentCamera_ = -1;
    std::vector<std::unique_ptr<ModelContext>> models_;
};

} // namespace kv
