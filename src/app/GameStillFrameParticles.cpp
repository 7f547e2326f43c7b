/*
 * Makes the particle effects of the 2D layer's items and serves as their host while they run. An
 * effect name is looked up in the renderer's particle data, a detached particle is built from that
 * entry, and a wrapper then passes the layer's calls on to it. The particle in turn asks the host
 * for detail level, time, textures, batch and sounds, which come from the renderer, the video
 * settings and the game's commands.
 */
#include "app/GameStillFrameParticles.h"

#include "app/GameCommands.h"
#include "core/resource/ResourceManagerCore.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/device/VideoCore.h"
#include "render/frame/RenderCore.h"
#include "render/resource/shader/ShaderCore.h"
#include "scene/Particle.h"
#include "scene/particle/ParticleLayerState.h"

namespace kv {
namespace {

// One item's effect: the particle's own operations behind the layer's view
// of it.
class GameStillFrameParticle final : public StillFrameParticleSystem {
public:
    // Takes sole ownership of the particle, which the other methods use without a null test;
    // `make` therefore wraps only a particle that was really created.
    GameStillFrameParticle(std::unique_ptr<Particle> particle, std::string effect)
        : particle_(std::move(particle)), effect_(std::move(effect))
    {
    }

    const std::string& effectName() const override { return effect_; }
    void setSourceTexture(const std::string& name) override { particle_->sourceTexture = name; }
    bool initialize(const PoseMatrix& pose) override { return particle_->initialize(pose, false); }
    bool showAndPush() override
    {
        // A new effect starts out shown: it is only pushed. Showing one
        // that is not pushes it too.
        if (particle_->visible())
            return particle_->push();
        (void)particle_->setVisible(true);
        // The result of `setVisible` is dropped because the layer wants to know whether the effect
        // was pushed, so that is asked separately.
        return particle_->pushed();
    }
    bool paused() const override { return particle_->paused(); }
    void setPaused(bool paused) override { (void)particle_->setPaused(paused); }
    void requestBackground() override { particle_->setFlags(PARTICLE_PREWARM_REQUEST, true); }
    void resetLayers(const CurrentTime& time) override { particle_->resetLayers(time); }
    void clearLayers(const CurrentTime& time) override { particle_->clearLayers(time); }
    bool active() const override { return particle_->active(); }
    // One active layer is enough: with three layers of which only the last is active, the loop
    // returns true at index 2. An effect with no layers gives false.
    bool anyLayerEnabled() const override
    {
        for (int32_t i = 0; i < particle_->layerCount(); ++i)
            if (particle_->layer(i).hasFlag(PARTICLE_LAYER_ACTIVE))
                return true;
        return false;
    }
    std::vector<Vector3>& emissionPositions() override { return particle_->emissionPositions; }
    void setEmissionFactor(float factor) override { particle_->emissionFactor = factor; }
    void simulate(const CurrentTime& time) override { (void)particle_->simulate(time, 0); }
    void setPose(const PoseMatrix& pose) override { (void)particle_->setPose(pose); }
    void update(const CurrentTime& time) override { (void)particle_->update(time, 0); }
    void frameUpdate(const CurrentTime& time) override { (void)particle_->frameUpdate(time, 0); }
    void renderUpdate(const CurrentTime& time) override { (void)particle_->renderUpdate(time, 0); }
    // The layer's effects belong to no scene: they draw on the screen.
    bool screenSpace() const override { return particle_->detached(); }
    void render() override { (void)particle_->render(); }

private:
    std::unique_ptr<Particle> particle_;
    std::string effect_;
};

} // namespace

GameStillFrameParticles::GameStillFrameParticles(RenderCore& render, VideoCore& video, GameCommands& commands)
    : render_(render), video_(video), commands_(commands)
{
    // Seeding once here makes the sequence depend only on how many words were drawn since
    // construction, so all effects made by this object share one sequence and the order in which
    // they draw matters.
    maskSource_.seed(MASK_SEED);
}

std::unique_ptr<StillFrameParticleSystem> GameStillFrameParticles::make(const std::string& effect,
    const std::string& itemName)
{
    ResourceEntry* entry = render_.particles().findOrCreate(effect, true);
    // Passing `this` makes this object the particle's host, so it must outlive the effects it
    // hands out.
    std::unique_ptr<Particle> particle = Particle::createDetached(entry, true, itemName, this, effect);
    if (!particle)
        return nullptr;
    return std::make_unique<GameStillFrameParticle>(std::move(particle), effect);
}

// Read from the current settings at each call, so a changed detail setting shows at the next
// question.
int32_t GameStillFrameParticles::detailLevel() const
{
    return video_.currentSettings().details;
}

void GameStillFrameParticles::playPositionalSound(const Vector3&, const std::string& sound)
{
    // An effect on the screen has no place in the world: its sound plays
    // as an effect sound.
    playEffectSound(sound, 0.0f);
}

void GameStillFrameParticles::playEffectSound(const std::string& sound, float volume)
{
    (void)commands_.playEffectSound(sound.c_str(), volume);
}

CurrentTime GameStillFrameParticles::particleTime() const
{
    return CurrentTime(render_.clocks(), -1.0);
}

MaterialVideo GameStillFrameParticles::particleMaterialVideo() const
{
    return MaterialVideo::of(video_.currentSettings());
}

TextureManager* GameStillFrameParticles::particleTextures()
{
    return &render_.textures();
}

DXPrimitiveBatch* GameStillFrameParticles::particleBatch()
{
    return &render_.batch();
}

// The programs and the state cache's two shader slots are reset together; clearing the programs
// alone would leave the cache with the shaders it was last given.
void GameStillFrameParticles::forgetBoundShaders()
{
    render_.shaders().clearPrograms();
    render_.stateCache().setVertexShader(nullptr);
    render_.stateCache().setPixelShader(nullptr);
}

} // namespace kv
