// A particle: one live instance of a particle effect. It places an effect
// resource (KvParticleData) in the world, keeps one run-time state for each
// layer of the effect and takes part in the frame: its render context culls
// and queues it, its scene simulates, saves and deletes it. The 2D layer
// makes detached particles that belong to no scene and draws them itself.
//
// The repository's name of the object is the effect's resource name; the
// particle's own name (instanceName) is what scenes find it by.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObject.h"
#include "core/resource/ResourceOwner.h"
#include "model/VisibilityClient.h"
#include "scene/particle/ParticleFlags.h"
#include "scene/particle/ParticleLayerOwner.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class KvParticleData;
class ParticleHost;
class ParticleLayerState;
class ResourceEntry;
class Scene;

class Particle final : public GameObject, public ResourceOwner, public VisibilityClient, public ParticleLayerOwner {
public:
    static constexpr size_t MAX_INSTANCE_NAME = 127;
    // The stand-in name of an unnamed particle of a scene.
    static constexpr const char* AUTO_NAME_FORMAT = "auto_particle_%08X";
    // A pose change counts as a move past this on some axis.
    static constexpr float MOVE_THRESHOLD = 0.1f;

    // A particle of `scene` for the resource `entry` (none: an effect
    // without resources, whose data never loads, named `resource`), named
    // `name` when `useName` holds and automatically otherwise; none when the
    // resource is marked invalid. `host` gives it its contexts, camera and
    // sounds.
    static std::unique_ptr<Particle> create(ResourceEntry* entry, bool useName, Scene* scene, const std::string& name,
        ParticleHost* host, const std::string& resource = {});
    // The same without a scene (the 2D layer's): an empty name unless
    // `useName`; the particle takes no repository slot.
    static std::unique_ptr<Particle> createDetached(ResourceEntry* entry, bool useName, const std::string& name,
        ParticleHost* host, const std::string& resource = {});
    // Runs release first.
    ~Particle() override;

    // Fresh state under a name (none keeps the name): identity pose, the
    // start flags, every layer's base scale 1.
    void setup(const char* name);
    // Places the effect; unless `placeOnly`, builds the layer states from
    // the effect, registers with the scene's visibility registry and resets
    // the layers. True.
    bool initialize(const PoseMatrix& pose, bool placeOnly);

    // A new pose; a change of more than 0.1 on some axis of the origin is a
    // move, which asks for a relight and a visibility update. True.
    bool setPose(const PoseMatrix& pose);
    // Every layer's base scale; false while the effect is not loaded (the
    // scale is kept all the same).
    bool setScale(const Vector3& scale);
    // "Particle with name [%s] already exist in this scene" when another
    // particle of its scene has the name (false); cut to 127 characters.
    bool rename(const std::string& name);
    // As rename, with the holder of the name already looked up.
    bool rename(const std::string& name, const Particle* holder);
    // Shows (and pushes) or hides (and pops); logs "%s particle [%s] (%s)"
    // unless quiet. True.
    bool setVisible(bool visible, bool quiet = false);
    // Stops or restarts emission; logs "%s particle [%s] (%s)" ("Pause",
    // "Play") unless quiet. True.
    bool setPaused(bool paused, bool quiet = false);
    // Every layer scaled again and reset, then updated once.
    void resetLayers(const CurrentTime& time);
    // resetLayers with the clock now.
    void reset();
    // Every layer's emission cycle restarted, the points kept; the sound
    // plays again at the next emission.
    void clearLayers(const CurrentTime& time);
    // To the waypoint's pose (none: not found), `offset` along its first
    // axis. Refusals logged: an empty name, a missing waypoint.
    bool teleport(const std::string& waypoint, const PoseMatrix* pose, float offset);
    // As teleport, the waypoint looked up in its scene.
    bool teleport(const std::string& waypoint, float offset);
    // Follows a model of its scene (its bone when named) at an identity
    // offset; logged refusals.
    bool link_object(const std::string& object, const std::string& bone);
    // Follows nothing any more; the offset stays. True.
    bool unlink();
    // Takes the parent's placement; `placed` says whether it could.
    void updateLinkedPose();
    // The effect's sound, positional (or an effect sound when detached).
    void playSound();
    // The 2D layer's drawing of a detached particle: every active layer.
    bool render();
    bool renderLayer(int32_t layer);
    // The per-frame culling: true when some point is drawn.
    bool prepareFrame();
    // The scene's screen sprite lists.
    bool hide_sprite(const std::string& sprite);
    bool show_sprite(const std::string& sprite);

    int32_t type() const override { return OBJECT_PARTICLE; }
    const std::string& name() const override { return instanceName_; }
    // Its scene's link, or -1 without a scene.
    int32_t sceneIndex() const override;
    const char* resourceOwnerName() const override { return instanceName_.c_str(); }
    bool push();
    bool pop(bool releaseTextures);
    bool release();
    // Its host goes first (a scene destroyed without its release): the
    // particle leaves its resource, lets its materials go and keeps no
    // pointer to the host.
    void hostGone();
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;
    bool frameUpdate(const CurrentTime& time, int32_t phaseFlags) override;
    bool renderUpdate(const CurrentTime& time, int32_t phaseFlags) override;
    bool relight() override;

    // VisibilityClient: one part per layer.
    VisibilityKind visibilityKind() const override { return VisibilityKind::PARTICLE; }
    const char* visibilityTypeName() const override { return "particle"; }
    const std::string& visibilityName() const override { return instanceName_; }
    int32_t visibilityLink() const override { return selfLink(); }
    int32_t visibilityPartCount() const override { return layerCount(); }
    const Intersection* visibilityPartVolume(int32_t part) const override;
    int32_t visibilityIndex() const override { return pvsIndex; }
    void setVisibilityIndex(int32_t index) override { pvsIndex = index; }
    bool visibilityAnimating() const override { return false; }

    // ParticleLayerOwner: what the layers ask of their particle, passed on
    // to the host where it is the game's.
    const PoseMatrix& ownerPose() const override { return pose_; }
    const PoseMatrix& ownerInversePose() const override { return inversePose_; }
    bool ownerDetached() const override { return detached(); }
    bool ownerPaused() const override { return paused(); }
    void markEmitted() override { ownerFlags |= PARTICLE_EMITTED; }
    void markPvsUpdatePending() override { ownerFlags |= PARTICLE_PVS_UPDATE_PENDING; }
    const std::vector<Vector3>& ownerEmissionPositions() const override { return emissionPositions; }
    float ownerEmissionFactor() const override { return emissionFactor; }
    const char* ownerSourceTexture() const override
    {
        return sourceTexture.empty() ? nullptr : sourceTexture.c_str();
    }
    const KvParticleData* effectData() override { return effect(); }
    CurrentTime currentTime() const override;
    bool gamePaused() const override;
    bool sceneCamera(ParticleCameraView& view) const override;
    bool sceneCameraFlag() const override;
    int32_t ownerPvsVisible(int32_t layer) const override;
    MaterialVideo materialVideo() const override;
    TextureManager* textureManager() override;
    DXPrimitiveBatch* primitiveBatch() override;
    void forgetBoundShaders() override;

    bool has(int32_t bits) const { return (ownerFlags & bits) == bits; }
    void setFlags(int32_t bits, bool on) { ownerFlags = on ? (ownerFlags | bits) : (ownerFlags & ~bits); }
    bool active() const { return has(PARTICLE_ACTIVE); }
    bool visible() const { return has(PARTICLE_SHOWN); }
    bool paused() const { return has(PARTICLE_PAUSED); }
    bool pushed() const { return has(PARTICLE_PUSHED); }
    bool detached() const { return has(PARTICLE_DETACHED); }
    bool finished() const { return has(PARTICLE_FINISHED); }

    // The effect's resource name.
    const std::string& dataName() const { return GameObject::name(); }
    ResourceEntry* data() const { return data_; }
    // The effect, its file read when it is not yet; none when it cannot be.
    const KvParticleData* effect() const;
    Scene* owner() const;
    ParticleHost* host() const { return host_; }
    const PoseMatrix& pose() const { return pose_; }
    const PoseMatrix& inversePose() const { return inversePose_; }
    const Vector3& lastMoveOrigin() const { return lastMoveOrigin_; }
    const Vector3& scale() const { return scale_; }
    int32_t layerCount() const { return static_cast<int32_t>(layers_.size()); }
    ParticleLayerState& layer(int32_t index) { return *layers_[static_cast<size_t>(index)]; }
    const ParticleLayerState& layer(int32_t index) const { return *layers_[static_cast<size_t>(index)]; }
    // Whether some layer has live points.
    bool hasLivePoints() const;
    // Whether layer `layer` runs and has points in view this frame.
    bool layerDrawn(int32_t layer) const;

    // Not set by any operation of the particle; saved and read back.
    std::string auxName;
    // Replaces "$source$" layer textures; set by the 2D layer.
    std::string sourceTexture;
    // Emission offsets used instead of the emitter's position; the 2D layer
    // fills them, and `emissionFactor` then multiplies the point counts.
    std::vector<Vector3> emissionPositions;
    float emissionFactor = 1.0f;
    int32_t pvsIndex = -1;
    // Draw-order key from the camera distance, recomputed each frame.
    int32_t sortKey = 0;

private:
    Particle(ResourceEntry* entry, int32_t sceneLink, std::string resource, ParticleHost* host);

    // The layer states made again for the effect (`count` of them), each
    // initialised for its index.
    void buildLayers(int32_t count);
    void recomputeBounds();
    // Every layer's base scale back to 1.
    void resetLayerScales();
    // Every layer's material released and points dropped; the states go.
    void freeLayers();
    void registerVisibility();
    void unregisterVisibility();

    std::string instanceName_;
    Vector3 lastMoveOrigin_{};
    PoseMatrix pose_ = PoseMatrix::identity();
    PoseMatrix inversePose_ = PoseMatrix::identity();
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    std::vector<std::unique_ptr<ParticleLayerState>> layers_;
    ResourceEntry* data_;
    int32_t sceneLink_;
    ParticleHost* host_;
};

} // namespace kv
