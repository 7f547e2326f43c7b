// Stand-in until the scene subsystem is built: a scene is a named debug
// scene (there is no scene data to build one from) with its default camera
// "default" looking at the origin. Pushed on a renderer, it shows the
// game's cube: the mesh chunk "cube" textured by "preview_dds", as a model
// drawn through the render queue and turned by the game clock. It keeps the
// clock stamp the session gives it, which is all the session and saved
// games need of it.
//
// Its contents, the same for every debug scene: the object "cube" at the
// origin with the bone "top" half a unit above it, no particles, the sprite
// "screen" (its screen-actions sprite), the waypoints "start" (kind 0, one
// unit before the cube), "aim_cube" (kind 0, the cube's aim, half a unit
// before it) and "default" (kind 3, the camera's place), the light set
// "_default" and no rain map.
#pragma once

#include "render/RenderScene.h"
#include "scene/SceneCamera.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class Model;
class ModelContext;
class SceneEvents;
class RenderCore;

class Scene final : public RenderScene {
public:
    static constexpr const char* DEFAULT_CAMERA = "default";
    static constexpr const char* CUBE_CHUNK = "cube";
    static constexpr const char* CUBE_TEXTURE = "preview_dds";
    // Seconds of game time for one turn of the cube.
    static constexpr double CUBE_TURN_SECONDS = 8.0;

    static constexpr const char* DEFAULT_LIGHT_SET = "_default";
    static constexpr const char* SCREEN_SPRITE = "screen";
    // Waypoint kinds.
    static constexpr int32_t WAYPOINT_POINT = 0;
    static constexpr int32_t WAYPOINT_CAMERA = 3;

    // Without a renderer the scene has no render models; without events
    // its camera raises none.
    explicit Scene(std::string name, RenderCore* render = nullptr, SceneEvents* events = nullptr);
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
    void setCameraPose(const PoseMatrix& pose, const CurrentTime& time) override;
    SceneCamera* currentSceneCamera();
    // Once a frame: the current camera's cursor record follows the object
    // under the cursor (the first object, for want of picking).
    void update(const CurrentTime& time);
    void renderUpdate(const CurrentTime& time) override;
    void invalidateModels() override;

    int32_t modelCount() const { return static_cast<int32_t>(models_.size()); }
    ModelContext& model(int32_t index) { return *models_[static_cast<size_t>(index)]; }

    // The objects (models) and sprites; the debug scene has no particles.
    Model* findModel(const std::string& name);
    int32_t objectCount() const { return static_cast<int32_t>(objects_.size()); }
    Model& object(int32_t index) { return *objects_[static_cast<size_t>(index)]; }
    int32_t spriteCount() const { return static_cast<int32_t>(sprites_.size()); }
    const std::string& spriteName(int32_t index) const { return sprites_[static_cast<size_t>(index)].name; }
    // Every sprite into or out of the 2D layer; each stays once in or out.
    bool pushSprites();
    bool popSprites();
    int32_t pushedSpriteCount() const;

    // A waypoint's pose by name (any kind), or of one kind; null when none.
    const PoseMatrix* findWaypoint(const std::string& name) const;
    const PoseMatrix* findWaypointOfKind(int32_t kind, const std::string& name) const;

    // "Can't set default scene lightset to [%s]: LightSet not found".
    [[nodiscard]] bool setDefaultLightSet(const std::string& name, int32_t mode);
    const std::string& lightSet() const { return lightSet_; }
    // "Can't generate rain map [%s]: Create rain map setup file first".
    [[nodiscard]] bool generateRainMap();
    void setRainVisible(bool visible) { rainVisible_ = visible; }
    bool rainVisible() const { return rainVisible_; }

    // The main character (null for none); selecting it marks the model.
    void setMainCharacter(Model* model);
    Model* mainCharacter() const { return mainCharacter_; }

    // Game time at the end of the last loading phase.
    double clockStamp = 0.0;

private:
    struct Sprite {
        std::string name;
        bool pushed = false;
    };
    struct Waypoint {
        std::string name;
        int32_t kind;
        PoseMatrix pose;
    };

    std::string name_;
    RenderCore* render_;
    SceneEvents* events_;
    bool pushed_ = false;
    std::vector<std::unique_ptr<SceneCamera>> cameras_;
    int32_t currentCamera_ = -1;
    std::vector<std::unique_ptr<ModelContext>> models_;
    std::vector<std::unique_ptr<Model>> objects_;
    std::vector<Sprite> sprites_;
    std::vector<Waypoint> waypoints_;
    std::string lightSet_ = DEFAULT_LIGHT_SET;
    bool rainVisible_ = false;
    Model* mainCharacter_ = nullptr;
};

} // namespace kv
