// A scene as a model sees it, which records what it is asked: particles
// and lights made, light sets, the lights it lets reach an element, its
// camera, and its shadow lists; and what a model's frame asks of it (main
// character, dialog, teleport point, screen picture, debug display, the
// areas' verdict on each element, mirror planes).
#pragma once

#include "core/resource/kinds/LightSet.h"
#include "core/volume/IntersectionOBBox.h"
#include "model/ModelSceneHost.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kv::test {

// The answers are public members that a test sets directly, and the calls are kept in public
// lists. The pointers among them are borrowed: the test must keep what they point to alive as long
// as the fake may hand them out.
class ModelSceneFake final : public ModelSceneHost {
public:
    // One record serves both particles and lights; for a light `effect` holds its data name and
    // `size` stays at its default.
    struct Made {
        std::string name;
        std::string effect;
        Vector3 size;
        bool paused = false;
        std::string bone;
        bool linked = false;
        // A scene light starts switched on, as the scene makes it.
        bool enabled = true;
        // Not owned; null until setLightLightSet gives one.
        const LightSet* set = nullptr;
    };
    static Made made(const std::string& name, const std::string& effect, const Vector3& size = {})
    {
        Made out;
        out.name = name;
        out.effect = effect;
        out.size = size;
        return out;
    }

    // The map is keyed by link, so the name is searched for in link order, and of two particles
    // with the same name the one with the lower link is found. 0 means none.
    GameObjectLink findParticle(const std::string& name) override
    {
        for (const auto& [link, made] : particles)
            if (made.name == name)
                return link;
        return 0;
    }
    GameObjectLink createParticle(const std::string& name, const std::string& effect, const Vector3& size,
        const PoseMatrix&) override
    {
        // Refused before a link is taken, so a refusal neither uses up a number nor leaves a
        // record.
        if (refuseParticles)
            return 0;
        // Particles and lights draw from the same counter, so a link handed out here cannot also
        // be a light's; linkChild relies on that.
        const uint32_t link = nextLink++;
        particles[link] = made(name, effect, size);
        return link;
    }
    bool deleteParticle(GameObjectLink particle) override
    {
        // The name is noted before the erase, because the record goes with it. Lights go into the
        // same list under their own prefix, so a test can check the order of deletions across both
        // kinds.
        deleted.push_back("particle " + particles[particle].name);
        return particles.erase(particle) != 0;
    }
    bool particlePaused(GameObjectLink particle) override { return particles[particle].paused; }
    void pauseParticle(GameObjectLink particle) override { particles[particle].paused = true; }
    // Notes the name and leaves `paused` as it was.
    void restartParticle(GameObjectLink particle) override { restarted.push_back(particles[particle].name); }
    // Animation events' sounds: the aliases played, the groups stopped.
    bool playPositionalSound(const std::string&, const Vector3&, const std::string& alias) override
    {
        // Only the alias is kept; the sound's name and position are dropped.
        soundsPlayed.push_back(alias);
        return true;
    }
    bool stopEffectSounds(const std::string& group) override
    {
        soundGroupsStopped.push_back(group);
        return true;
    }
    std::string particleEffect(GameObjectLink particle) override { return particles[particle].effect; }

    GameObjectLink addLight(const std::string& name, const std::string& dataName, const ModelLight&,
        const PoseMatrix&) override
    {
        // The light's own description and its pose are not recorded, just its name and data name.
        const uint32_t link = nextLink++;
        lights[link] = made(name, dataName);
        return link;
    }
    bool deleteLight(GameObjectLink light) override
    {
        deleted.push_back("light " + lights[light].name);
        return lights.erase(light) != 0;
    }
    bool setLightEnabled(GameObjectLink light, bool on) override
    {
        lights[light].enabled = on;
        return true;
    }
    bool setLightLightSet(GameObjectLink light, const LightSet* set) override
    {
        lights[light].set = set;
        return true;
    }
    bool linkChild(GameObjectLink child, const GameObject&, const PoseMatrix&, const std::string& bone) override
    {
        // The link alone does not tell its kind: it is looked up among the particles first, and
        // what is not there is taken for a light.
        Made& made = particles.count(child) != 0 ? particles[child] : lights[child];
        made.linked = true;
        made.bone = bone;
        return true;
    }

    int32_t timeOfDay() const override { return time; }
    const LightSet* requestLightSet(const std::string& name) override
    {
        const auto found = library.find(name);
        // The pointer leads into the map's own entry. It stays good while other sets are added,
        // but not once this one is erased.
        return found == library.end() ? nullptr : &found->second;
    }
    const LightSet* areaLightSet(const Vector3& centre, float radius, int32_t) override
    {
        // Each centre is kept in order, but just the last radius; the integer argument is ignored.
        areaCentres.push_back(centre);
        areaRadius = radius;
        return area;
    }

    // The request is noted, then `out` is replaced by the prepared list, not added to. The result
    // is false whatever the list holds.
    bool collectLights(const IntersectionOBBox& box, const LightSet* set, std::vector<GameObjectLink>& out) override
    {
        collected.push_back({box.box.pose.origin, set});
        out = reaching;
        return false;
    }
    bool isShadowLight(GameObjectLink light) const override { return shadowLights.count(light) != 0; }
    // Without a camera `out` is left untouched, so the caller has to go by the result. The dialog
    // target and the free teleport point answer in the same way.
    bool cameraPosition(Vector3& out) const override
    {
        if (camera)
            out = *camera;
        return camera.has_value();
    }

    // The four shadow calls share one list and keep no link, so a test sees their order but not
    // which object they were for.
    void addShadowCaster(GameObjectLink) override { shadowCalls.push_back("+caster"); }
    void removeShadowCaster(GameObjectLink) override { shadowCalls.push_back("-caster"); }
    void addShadowReceiver(GameObjectLink) override { shadowCalls.push_back("+receiver"); }
    void removeShadowReceiver(GameObjectLink) override { shadowCalls.push_back("-receiver"); }
    // Registration is refused and no entry index is given, so a part's visibility is steered
    // through `hiddenParts` alone.
    bool registerVisibility(VisibilityClient&) override { return false; }
    void updateVisibility(VisibilityClient&) override {}
    void unregisterVisibility(VisibilityClient&) override {}
    int32_t visibilityEntry(const VisibilityClient&, int32_t) const override { return -1; }
    // A part is visible unless it is listed, so with the set left empty everything is seen.
    bool partVisible(const VisibilityClient&, int32_t part) const override { return hiddenParts.count(part) == 0; }

    ModelCameraHost* cameraHost() override { return cameraFake; }
    AnimationDataManager* animations() override { return animationManager; }
    // Animation control: the rules maps and the model attached to any parent.
    AnimCtrlRulesManager* animationRules() override { return rulesManager; }
    // Gives the same model whichever parent is asked about.
    Model* attachedChild(const Model&) const override { return attached; }
    // Voices: sounds by name, each with its source, whether it plays and
    // the length the scene gives it.
    bool startVoiceSound(const std::string& name, const std::string& source) override
    {
        // A name already held is refused as well, so a second start under the same name returns
        // false and adds nothing to `voices`.
        if (!playsVoices || voiceSounds.count(name) != 0)
            return false;
        voices.push_back(source);
        // The voice starts as playing and nothing here ends it. A test clears `playing` itself,
        // and the voice is then still held but silent, which hasVoiceSound and voiceSoundPlaying
        // tell apart.
        voiceSounds[name] = VoiceSound{source, true};
        return true;
    }
    bool hasVoiceSound(const std::string& name) const override { return voiceSounds.count(name) != 0; }
    bool voiceSoundPlaying(const std::string& name) const override
    {
        const auto found = voiceSounds.find(name);
        return found != voiceSounds.end() && found->second.playing;
    }
    // One length serves for each held voice; a name that is not held gives 0.
    double voiceSoundSeconds(const std::string& name) override { return hasVoiceSound(name) ? voiceSeconds : 0.0; }
    // As the scene's sounds do, a deleted voice runs its stop handler.
    bool deleteVoiceSound(const std::string& name) override
    {
        // The voice is erased before the handler runs, so a handler that asks for it finds it gone
        // and may start one of the same name. For an unknown name the handler is not called.
        const bool erased = voiceSounds.erase(name) != 0;
        if (erased && onVoiceDeleted)
            onVoiceDeleted(name);
        return erased;
    }
    MorphDataManager* morphs() override { return morphManager; }
    bool crowdSequences(const std::string& group, const std::string& modelName, int32_t textureSet,
        std::string& body, std::string& face) override
    {
        // Noted before the lookup, so queries that find nothing are recorded too. The texture set
        // is in the note but not in the key: group "g", model "m" and set 2 are noted as "g m 2"
        // and looked up as "g m".
        crowdQueries.push_back(group + " " + modelName + " " + std::to_string(textureSet));
        const auto found = crowd.find(group + " " + modelName);
        // On a miss `body` and `face` keep what the caller had in them.
        if (found == crowd.end())
            return false;
        body = found->second.first;
        face = found->second.second;
        return true;
    }
    AnimationTrackerMapManager* trackerMaps() override { return trackerMapManager; }
    bool dialogLookTarget(const Model&, Vector3& out) override
    {
        if (dialogTarget)
            out = *dialogTarget;
        return dialogTarget.has_value();
    }
    Model* nearestModel(const Model&) const override { return nearest; }
    bool objectBonePose(const std::string& object, const std::string& bone, PoseMatrix& out) const override
    {
        // Object and bone are joined with a colon, so an entry in `bonePoses` has to be keyed in
        // just that form.
        const auto found = bonePoses.find(object + ":" + bone);
        if (found == bonePoses.end())
            return false;
        out = found->second;
        return true;
    }
    int32_t gameCameraMode() const override { return cameraMode; }
    // Models are told apart by address, not by name.
    bool modelCrouching(const Model& model) const override { return crouching.count(&model) != 0; }
    std::string sceneName() const override { return sceneTitle; }
    Model* mainCharacter() const override { return main; }
    bool dialogRunning() const override { return dialog; }
    bool findFreeTeleportPoint(PoseMatrix& out) override
    {
        if (freePoint)
            out = *freePoint;
        return freePoint.has_value();
    }
    bool screenSpriteShows(const Model&) const override { return spriteShows; }
    bool showsShadowReceivers() const override { return receiversShown; }
    bool showsPathGrid() const override { return gridShown; }
    void setMirrorPlane(const Vector3& point, const Vector3& normal) override
    {
        mirrorPlanes.push_back({point, normal});
    }

    bool drawLight(GameObjectLink light, ModelDrawLight& out) const override
    {
        // A light has to be entered in `drawLights` by the test; one made through addLight alone
        // is not found here.
        const auto found = drawLights.find(light);
        if (found == drawLights.end())
            return false;
        out = found->second;
        return true;
    }
    void setLightUsed(GameObjectLink light, bool used) override
    {
        // The marks are a set and not a count: a light marked twice and cleared once is unused.
        if (used)
            usedLights.insert(light);
        else
            usedLights.erase(light);
    }
    bool lightUsed(GameObjectLink light) const override { return usedLights.count(light) != 0; }
    // The same limit is given whatever the argument.
    int32_t lightPassLimit(int32_t) const override { return passLimit; }

    // The lights element drawing resolves, its used marks and the scene's
    // light-pass limit.
    std::map<uint32_t, ModelDrawLight> drawLights;
    std::set<uint32_t> usedLights;
    int32_t passLimit = LIGHT_PASSES_UNLIMITED;
    std::map<uint32_t, Made> particles;
    std::map<uint32_t, Made> lights;
    std::vector<std::string> deleted;
    std::vector<std::string> shadowCalls;
    std::map<std::string, LightSet> library;
    std::vector<Vector3> areaCentres;
    float areaRadius = 0.0f;
    const LightSet* area = nullptr;
    int32_t time = 1;
    // What collectLights gives, and each request: the box centre and set.
    std::vector<GameObjectLink> reaching;
    struct Collected {
        Vector3 centre;
        const LightSet* set = nullptr;
    };
    // One entry for each collectLights call, in order; `set` is null when the caller passed none.
    std::vector<Collected> collected;
    std::set<uint32_t> shadowLights;
    // Empty means that the scene has no camera.
    std::optional<Vector3> camera;
    bool refuseParticles = false;
    std::vector<std::string> restarted;
    std::vector<std::string> soundsPlayed;
    std::vector<std::string> soundGroupsStopped;
    // The frame's answers.
    ModelCameraHost* cameraFake = nullptr;
    AnimationDataManager* animationManager = nullptr;
    AnimCtrlRulesManager* rulesManager = nullptr;
    Model* attached = nullptr;
    // The crowd table: "<group> <model data>" to its body and face texts;
    // each query as "<group> <model data> <texture set>".
    std::map<std::string, std::pair<std::string, std::string>> crowd;
    std::vector<std::string> crowdQueries;
    // The voice sources started, the voice sounds the scene holds, and the
    // length the scene gives them.
    struct VoiceSound {
        std::string source;
        bool playing = false;
    };
    bool playsVoices = true;
    std::vector<std::string> voices;
    std::map<std::string, VoiceSound> voiceSounds;
    // May be left empty, in which case a deletion runs no handler.
    std::function<void(const std::string&)> onVoiceDeleted;
    double voiceSeconds = 0.0;
    MorphDataManager* morphManager = nullptr;
    AnimationTrackerMapManager* trackerMapManager = nullptr;
    // Head tracking: the dialog's look target, the nearest model, bone
    // poses by "object:bone", the game's camera mode and who crouches.
    std::optional<Vector3> dialogTarget;
    Model* nearest = nullptr;
    std::map<std::string, PoseMatrix> bonePoses;
    int32_t cameraMode = -1;
    std::set<const Model*> crouching;
    std::set<int32_t> hiddenParts;
    std::string sceneTitle = "harbour";
    Model* main = nullptr;
    bool dialog = false;
    std::optional<PoseMatrix> freePoint;
    bool spriteShows = true;
    bool receiversShown = false;
    bool gridShown = false;
    struct Plane {
        Vector3 point;
        Vector3 normal;
    };
    std::vector<Plane> mirrorPlanes;
    // Starts above 0, since 0 is the answer for no particle, and rises by one for each particle or
    // light made.
    uint32_t nextLink = 100;
};

} // namespace kv::test
