// What a model asks of the scene it stands in: the particles and lights it
// brings along, the light sets that light it, the lights that reach its
// elements, the scene's current camera, the scene's shadow lists and its
// visibility areas.
// The scene implements it and hands it to every model it makes; a model
// without one makes nothing in a scene.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObjectLink.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kv {

class AnimCtrlRulesManager;
class AnimationDataManager;
class AnimationTrackerMapManager;
struct FrameView;
class GameObject;
class IntersectionOBBox;
struct ElementLight;
struct LightSet;
class Model;
class ModelCameraHost;
class ModelLight;
class MorphDataManager;
class ScriptEvent;
class ShadowModel;
class VisibilityClient;

// A scene light as element drawing reads it: the record the passes light
// with (its flags say which material classes it lights and whether it
// draws in three passes, and it adds its share of a fill colour), whether
// it is enabled, on and lighting models, and whether it is a fill light.
struct ModelDrawLight {
    const ElementLight* record = nullptr;
    bool lightsModels = false;
    bool fill = false;
};

class ModelSceneHost {
public:
    static constexpr int32_t LIGHT_PASSES_UNLIMITED = std::numeric_limits<int32_t>::max();

    virtual ~ModelSceneHost() = default;

    // Particles. The particle of that name in the scene, 0 for none.
    virtual GameObjectLink findParticle(const std::string& name) = 0;
    // A new particle of the effect, scaled to `size`, at the pose; 0 when
    // the scene cannot make it.
    virtual GameObjectLink createParticle(const std::string& name, const std::string& effect, const Vector3& size,
        const PoseMatrix& pose) = 0;
    // Removed from the scene; false when the link no longer resolves.
    virtual bool deleteParticle(GameObjectLink particle) = 0;
    virtual bool particlePaused(GameObjectLink particle) = 0;
    // Stopped without a line of its own (the model logs the pause).
    virtual void pauseParticle(GameObjectLink particle) = 0;
    // The effect it plays; "" when the link does not resolve.
    virtual std::string particleEffect(GameObjectLink particle) = 0;

    // Lights. A new light named `name` made from the light data `dataName`
    // (registered from `stored` when the light data has no entry yet), at
    // the pose; 0 when the scene cannot add it.
    virtual GameObjectLink addLight(const std::string& name, const std::string& dataName, const ModelLight& stored,
        const PoseMatrix& pose) = 0;
    virtual bool deleteLight(GameObjectLink light) = 0;
    // Its "enabled by the model" bit; false when the link does not resolve.
    virtual bool setLightEnabled(GameObjectLink light, bool on) = 0;
    // The light set it lights models of; false when the link does not
    // resolve.
    virtual bool setLightLightSet(GameObjectLink light, const LightSet* set) = 0;

    // The object follows `parent` (its bone when one is named, else the
    // parent itself) at `offset`.
    virtual bool linkChild(GameObjectLink child, const GameObject& parent, const PoseMatrix& offset,
        const std::string& bone) = 0;

    // Light sets. The sky's time of day (0 to 3).
    virtual int32_t timeOfDay() const = 0;
    // The light set of that name from the library; null when there is none.
    virtual const LightSet* requestLightSet(const std::string& name) = 0;
    // The light set of the scene's area that holds the sphere for the time
    // of day (the scene's default outside every area); null for none.
    virtual const LightSet* areaLightSet(const Vector3& centre, float radius, int32_t timeOfDay) = 0;

    // The lights reaching an element: out is emptied, then gets the scene's
    // lights bound to `set` (null matches none) whose volume touches the
    // box; true when the scene's limit cut the list short.
    virtual bool collectLights(const IntersectionOBBox& box, const LightSet* set,
        std::vector<GameObjectLink>& out) = 0;
    // A light that casts shadows on the models it reaches: its shadow bit,
    // and on and shown. False when the link does not resolve.
    virtual bool isShadowLight(GameObjectLink light) const = 0;

    // Element drawing. The light behind a link; false when it does not
    // resolve.
    virtual bool drawLight(GameObjectLink light, ModelDrawLight& out) const
    {
        (void)light;
        (void)out;
        return false;
    }
    // The mark a light carries while it lights the element part being drawn.
    virtual void setLightUsed(GameObjectLink light, bool used)
    {
        (void)light;
        (void)used;
    }
    virtual bool lightUsed(GameObjectLink light) const
    {
        (void)light;
        return false;
    }
    // The light passes an element part at that level of detail may draw:
    // the lights stop once their passes exceed it.
    virtual int32_t lightPassLimit(int32_t lod) const
    {
        (void)lod;
        return LIGHT_PASSES_UNLIMITED;
    }

    // The position of the scene's current camera; false without one.
    virtual bool cameraPosition(Vector3& out) const = 0;

    // The shadow manager's caster and receiver lists.
    virtual void addShadowCaster(GameObjectLink model) = 0;
    virtual void removeShadowCaster(GameObjectLink model) = 0;
    virtual void addShadowReceiver(GameObjectLink model) = 0;
    virtual void removeShadowReceiver(GameObjectLink model) = 0;

    // A shadow receiver's item of the model's render context came up in the
    // draw walk: the scene draws the shadows that fall on the model.
    virtual void drawShadowItems(const FrameView& view, ShadowModel& model)
    {
        (void)view;
        (void)model;
    }
    // The scene's current camera for the action items; null when the scene
    // has none.
    virtual ModelCameraHost* cameraHost() { return nullptr; }

    // The game's animations, one manager for every model; none while the
    // game has no animation core (no instance can then be made).
    virtual AnimationDataManager* animations() { return nullptr; }
    // The tracker maps a model's bones and animations are bound by.
    virtual AnimationTrackerMapManager* trackerMaps() { return nullptr; }
    // The body and face sequence texts of an entry of the scene's crowd
    // table for the group, drawn among those made of the model data with
    // the texture set; false when there is none.
    virtual bool crowdSequences(const std::string& group, const std::string& modelName, int32_t textureSet,
        std::string& body, std::string& face)
    {
        (void)group;
        (void)modelName;
        (void)textureSet;
        (void)body;
        (void)face;
        return false;
    }
    // Voices: the scene's sounds of the voice channel, by sound name, and
    // the lip-sync tracks a speaking model reads. A scene that cannot
    // answer makes no voice and has no tracks.
    // A new voice sound of that name from the source (a sound file's name),
    // started, and kept when it ends; false when the scene made none.
    virtual bool startVoiceSound(const std::string& name, const std::string& source)
    {
        (void)name;
        (void)source;
        return false;
    }
    virtual bool hasVoiceSound(const std::string& name) const
    {
        (void)name;
        return false;
    }
    virtual bool voiceSoundPlaying(const std::string& name) const
    {
        (void)name;
        return false;
    }
    // Its length in seconds; 0 when it cannot be told.
    virtual double voiceSoundSeconds(const std::string& name)
    {
        (void)name;
        return 0.0;
    }
    // Stopped when it plays, and deleted from the scene.
    virtual bool deleteVoiceSound(const std::string& name)
    {
        (void)name;
        return false;
    }
    virtual MorphDataManager* morphs() { return nullptr; }

    // Visibility areas. Sorts the model into the scene's areas; false when
    // the scene has none (it then sees every model) or refuses it (logged).
    virtual bool registerVisibility(VisibilityClient& model) = 0;
    // After the model moved or changed its detail. A model made again from
    // a save first finds the registration its record names.
    virtual void updateVisibility(VisibilityClient& model) = 0;
    virtual void unregisterVisibility(VisibilityClient& model) = 0;
    // The first area the model's part stands in; -1 when the model is not
    // registered or the part is in no area.
    virtual int32_t visibilityEntry(const VisibilityClient& model, int32_t part) const = 0;
    // Whether the camera's areas see the model's part this frame; a model
    // the scene does not sort into areas is seen.
    virtual bool partVisible(const VisibilityClient&, int32_t) const { return true; }

    // What a model's frame asks of the scene. A scene that cannot answer
    // keeps the defaults: no main character, no dialog, no free teleport
    // point, a screen picture that hides nothing, debug objects hidden.
    virtual std::string sceneName() const { return {}; }
    virtual Model* mainCharacter() const { return nullptr; }
    virtual bool dialogRunning() const { return false; }
    // The pose of a usable teleport point that the current camera does not
    // see; false when there is none.
    virtual bool findFreeTeleportPoint(PoseMatrix&) { return false; }
    // False when the screen picture of the current camera hides the model.
    virtual bool screenSpriteShows(const Model&) const { return true; }
    // The scene shows its registered shadow receivers, and its path-grid
    // debug objects.
    virtual bool showsShadowReceivers() const { return false; }
    virtual bool showsPathGrid() const { return false; }
    // A reflecting surface of a model in view: the renderer reflects the
    // scene in the plane through `point` with that normal.
    virtual void setMirrorPlane(const Vector3&, const Vector3&) {}

    // What a character's head tracking asks of the scene. A scene that
    // cannot answer keeps the defaults: nobody to look at, no camera.
    // The dialog's choice of what `looker` looks at; false for none.
    virtual bool dialogLookTarget(const Model& looker, Vector3& out)
    {
        (void)looker;
        (void)out;
        return false;
    }
    // The nearest other model of the scene a character may look at; null
    // for none.
    virtual Model* nearestModel(const Model& model) const
    {
        (void)model;
        return nullptr;
    }
    // The world pose of the bone of that name of the object of that name;
    // false when either is missing.
    virtual bool objectBonePose(const std::string& object, const std::string& bone, PoseMatrix& out) const
    {
        (void)object;
        (void)bone;
        (void)out;
        return false;
    }
    // The game's camera mode as the world sees it (the player camera's mode
    // while the player camera is on); -1 without a game.
    virtual int32_t gameCameraMode() const { return -1; }
    // The model's controller reports crouching.
    virtual bool modelCrouching(const Model& model) const
    {
        (void)model;
        return false;
    }
    // The pose of the scene's current camera; false without one.
    virtual bool currentCameraPose(PoseMatrix& out) const
    {
        (void)out;
        return false;
    }

    // What a model's animation control asks of the scene. The game's
    // animation rules maps; none without an animation core.
    virtual AnimCtrlRulesManager* animationRules() { return nullptr; }
    // The model attached to `parent`: the first whose parent link names it;
    // null for none.
    virtual Model* attachedChild(const Model& parent) const
    {
        (void)parent;
        return nullptr;
    }
    // What a model's animation events and links ask of the game. A scene
    // that cannot answer plays, posts and finds nothing.
    // A positional sound of the alias at the point, its sound named `name`
    // (empty: unnamed) so that it can be stopped by that name; false when
    // none was made.
    virtual bool playPositionalSound(const std::string& name, const Vector3& position, const std::string& alias)
    {
        (void)name;
        (void)position;
        (void)alias;
        return false;
    }
    // Stops and deletes every effect sound of that name.
    virtual bool stopEffectSounds(const std::string& name)
    {
        (void)name;
        return false;
    }
    // Queues the event for the scripts (run after the frame); false when
    // there is no script engine to take it.
    virtual bool postScriptEvent(ScriptEvent& event)
    {
        (void)event;
        return false;
    }
    // The particle runs again from empty layers.
    virtual void restartParticle(GameObjectLink particle) { (void)particle; }
    // The particle effect played once at the pose; false when none was made.
    virtual bool playParticleEffect(const std::string& effect, const PoseMatrix& pose)
    {
        (void)effect;
        (void)pose;
        return false;
    }
    // The scene's model of that name; null for none.
    virtual Model* findModel(const std::string& name)
    {
        (void)name;
        return nullptr;
    }
};

} // namespace kv
