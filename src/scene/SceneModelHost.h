// The scene as its models see it: the particles and lights they bring, the
// light sets that light them, the lights that reach their elements, its
// current camera (which their action items are tested against) and the
// shadow lists they join.
#pragma once

#include "model/ModelSceneHost.h"
#include "scene/SceneModelCameraHost.h"

namespace kv {

class Scene;

class SceneModelHost final : public ModelSceneHost {
public:
    explicit SceneModelHost(Scene& scene) : scene_(scene), cameraHost_(scene) {}
    SceneModelHost(const SceneModelHost&) = delete;
    SceneModelHost& operator=(const SceneModelHost&) = delete;

    // The scene whose models this host serves.
    Scene& scene() const { return scene_; }

    GameObjectLink findParticle(const std::string& name) override;
    GameObjectLink createParticle(const std::string& name, const std::string& effect, const Vector3& size,
        const PoseMatrix& pose) override;
    bool deleteParticle(GameObjectLink particle) override;
    bool particlePaused(GameObjectLink particle) override;
    void pauseParticle(GameObjectLink particle) override;
    std::string particleEffect(GameObjectLink particle) override;

    GameObjectLink addLight(const std::string& name, const std::string& dataName, const ModelLight& stored,
        const PoseMatrix& pose) override;
    bool deleteLight(GameObjectLink light) override;
    bool setLightEnabled(GameObjectLink light, bool on) override;
    bool setLightLightSet(GameObjectLink light, const LightSet* set) override;

    bool linkChild(GameObjectLink child, const GameObject& parent, const PoseMatrix& offset,
        const std::string& bone) override;

    int32_t timeOfDay() const override;
    const LightSet* requestLightSet(const std::string& name) override;
    // The scene's areas hold points: the sphere is taken at its centre.
    const LightSet* areaLightSet(const Vector3& centre, float radius, int32_t timeOfDay) override;

    bool collectLights(const IntersectionOBBox& box, const LightSet* set, std::vector<GameObjectLink>& out) override;
    bool isShadowLight(GameObjectLink light) const override;
    // A light lights models while it is enabled and shown.
    bool drawLight(GameObjectLink light, ModelDrawLight& out) const override;
    void setLightUsed(GameObjectLink light, bool used) override;
    bool lightUsed(GameObjectLink light) const override;
    // The scene's limit for that level of detail (a level past the last
    // takes the last level's limit).
    int32_t lightPassLimit(int32_t lod) const override;
    // The position of the scene's current camera's pose.
    bool cameraPosition(Vector3& out) const override;

    void addShadowCaster(GameObjectLink model) override;
    void removeShadowCaster(GameObjectLink model) override;
    void addShadowReceiver(GameObjectLink model) override;
    void removeShadowReceiver(GameObjectLink model) override;
    // The scene's shadows on the model, through its render core.
    void drawShadowItems(const FrameView& view, ShadowModel& model) override;

    ModelCameraHost* cameraHost() override { return &cameraHost_; }
    bool registerVisibility(VisibilityClient& model) override;
    void updateVisibility(VisibilityClient& model) override;
    void unregisterVisibility(VisibilityClient& model) override;
    int32_t visibilityEntry(const VisibilityClient& model, int32_t part) const override;
    bool partVisible(const VisibilityClient& model, int32_t part) const override;

    std::string sceneName() const override;
    AnimationDataManager* animations() override;
    AnimationTrackerMapManager* trackerMaps() override;
    // An entry of the game's crowd table for the group in this scene.
    bool crowdSequences(const std::string& group, const std::string& modelName, int32_t textureSet,
        std::string& body, std::string& face) override;
    Model* mainCharacter() const override;
    // A main dialog exists.
    bool dialogRunning() const override;
    bool findFreeTeleportPoint(PoseMatrix& out) override;
    bool screenSpriteShows(const Model& model) const override;
    bool showsShadowReceivers() const override;
    bool showsPathGrid() const override;
    void setMirrorPlane(const Vector3& point, const Vector3& normal) override;

    // Head tracking: the main dialog's look point for the looker, the
    // nearest model with a skeleton in view, a model's bone by names, the
    // game's camera mode and the current camera. No controller reports
    // crouching yet.
    bool dialogLookTarget(const Model& looker, Vector3& out) override;
    Model* nearestModel(const Model& model) const override;
    bool objectBonePose(const std::string& object, const std::string& bone, PoseMatrix& out) const override;
    int32_t gameCameraMode() const override;
    bool currentCameraPose(PoseMatrix& out) const override;

    // Animation control: the game's rules maps and the scene's model
    // attached to a model (SceneModelHostRules.cpp).
    AnimCtrlRulesManager* animationRules() override;
    Model* attachedChild(const Model& parent) const override;
    // Voices are the scene's sounds of the voice channel; the lip-sync
    // tracks are the game's (SceneModelHostVoices.cpp).
    bool startVoiceSound(const std::string& name, const std::string& source) override;
    bool hasVoiceSound(const std::string& name) const override;
    bool voiceSoundPlaying(const std::string& name) const override;
    double voiceSoundSeconds(const std::string& name) override;
    bool deleteVoiceSound(const std::string& name) override;
    MorphDataManager* morphs() override;
    // Animation events and links (SceneModelHostEvents.cpp): sounds through
    // the game's sound host, script events through the scene's host, the
    // scene's particles and models.
    bool playPositionalSound(const std::string& name, const Vector3& position, const std::string& alias) override;
    bool stopEffectSounds(const std::string& name) override;
    bool postScriptEvent(ScriptEvent& event) override;
    void restartParticle(GameObjectLink particle) override;
    bool playParticleEffect(const std::string& effect, const PoseMatrix& pose) override;
    Model* findModel(const std::string& name) override;
    bool modelCrouching(const Model& model) const override;

private:
    // A model made again from a save takes back the registration its record
    // names; false (the index cleared) when there is none.
    bool bindVisibility(VisibilityClient& model);

    Scene& scene_;
    SceneModelCameraHost cameraHost_;
};

} // namespace kv
