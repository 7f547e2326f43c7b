#include "ui/StillFrameParticles.h"

#include "core/log/Logger.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureRef.h"
#include "ui/StillFrameAngles.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameHost.h"
#include "ui/StillFrameScriptDataItem.h"

#include <cctype>
#include <cmath>
#include <string_view>
#include <utility>

namespace kv {
namespace {

// Virtual-screen units per scene unit, and the screen's height (scene y
// runs upwards from its bottom).
constexpr float SCREEN_UNITS = 100.0f;
constexpr float SCREEN_HEIGHT = 768.0f;
// A mask point is drawn against alpha with a number from 0 to 254.
constexpr uint32_t ACCEPT_RANGE = 255;
constexpr int32_t SHUFFLE_ROUNDS = 5;

bool validEffect(int32_t effect)
{
    return effect >= 0 && effect < STILLFRAME_EFFECT_COUNT;
}

Matrix3 turnBackAboutZ(float degrees)
{
    return PoseMatrix::fromAxisAngle(-degrees * RADIANS_PER_DEGREE, {0.0f, 0.0f, 1.0f});
}

// A frame coordinate brought back to at most 1 by whole frames. Taken in
// one step: subtracting 1 at a time never ends on a float too large to
// change by 1.
float wrappedFrame(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    if (value > 1.0f)
        value -= std::ceil(value - 1.0f);
    return value;
}

// Mask samples an emission takes along one side: one per unit of half the
// item, at most as many as an item twice the virtual screen would take.
int32_t emissionSamples(float half, int32_t limit)
{
    if (!(half > 0.0f))
        return 0;
    return half >= static_cast<float>(limit) ? limit : static_cast<int32_t>(std::ceil(half));
}

} // namespace

PoseMatrix StillFrameItemParticles::pose(const StillFramePlacement& placement) const
{
    PoseMatrix placed;
    placed.rotation = turnBackAboutZ(placement.angle);
    placed.origin = {(placement.x + x) / SCREEN_UNITS, (SCREEN_HEIGHT - (placement.y + y)) / SCREEN_UNITS, 0.0f};
    return placed;
}

void StillFrameItemParticles::remove()
{
    // The effect stops, lets its renderer resources go and is deleted.
    system.reset();
    mask.texture->release(false);
    playSet = pauseSet = 0;
}

bool StillFrameItemParticles::set(StillFrameData& layer, StillFrameScriptDataItem& owner, const char* name)
{
    std::string lowered(name ? std::string_view(name).substr(0, NAME_LIMIT) : std::string_view());
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (system && system->effectName() == lowered)
        return true;
    // A mask set before the first effect stays for it; one effect replaced
    // by another takes its mask and ties with it.
    if (lowered.empty() || system)
        remove();
    if (lowered.empty())
        return true;
    x = owner.width * 0.5f;
    y = owner.height * 0.5f;
    StillFrameHost* host = layer.host();
    const char* itemName = owner.name().c_str();
    system = host ? host->createParticle(lowered, owner.name()) : nullptr;
    if (!system)
        return logger().error("SF[%s]->setParticle: Can't create particle [%s]", itemName, lowered.c_str());
    system->setSourceTexture(owner.image.texture->name());
    const StillFramePlacement placement {owner.x, owner.y, owner.width, owner.height, owner.angle};
    if (!system->initialize(pose(placement))) {
        system.reset();
        return logger().error("SF[%s]->setParticle: Can't initialize particle [%s]", itemName, lowered.c_str());
    }
    if (!system->showAndPush()) {
        system.reset();
        return logger().error("SF[%s]->setParticle: Can't push particle [%s]", itemName, lowered.c_str());
    }
    if (system->paused())
        system->setPaused(false);
    constexpr std::string_view BACKGROUND = "_bg";
    if (lowered.size() >= BACKGROUND.size() && lowered.ends_with(BACKGROUND))
        system->requestBackground();
    return true;
}

bool StillFrameItemParticles::reset(const CurrentTime& time)
{
    if (!system)
        return false;
    system->resetLayers(time);
    return true;
}

bool StillFrameItemParticles::pause(bool paused, const CurrentTime& time)
{
    if (!system)
        return false;
    system->setPaused(paused);
    // Playing again starts the effect afresh, a playing one included.
    if (!paused)
        system->clearLayers(time);
    return true;
}

void StillFrameItemParticles::setEffect(int32_t effect, bool play)
{
    if (!validEffect(effect)) {
        logger().scriptError("setParticleEffect(%d): Invalid effect", effect);
        return;
    }
    const uint32_t bit = 1u << effect;
    playSet = play ? playSet | bit : playSet & ~bit;
    pauseSet = play ? pauseSet & ~bit : pauseSet | bit;
}

bool StillFrameItemParticles::testEffect(int32_t effect, bool play) const
{
    if (!validEffect(effect))
        return false;
    return ((play ? playSet : pauseSet) & 1u << effect) != 0;
}

bool StillFrameItemParticles::setEffect(const char* effectName, bool play, const std::string& itemName)
{
    std::string lowered(effectName ? effectName : "");
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int32_t effect = 0; effect < STILLFRAME_EFFECT_COUNT; ++effect) {
        if (lowered == stillFrameEffectName(effect)) {
            setEffect(effect, play);
            return true;
        }
    }
    return logger().error("Can't set undefined effect [%s] for [%s] Sf particle", effectName ? effectName : "",
        itemName.c_str());
}

void StillFrameItemParticles::step(StillFrameData& layer, StillFrameScriptDataItem& owner,
    const StillFramePlacement& placement, const CurrentTime& time)
{
    if (!system || !owner.visible())
        return;
    if (playSet != 0 || pauseSet != 0) {
        for (int32_t effect = 0; effect < STILLFRAME_EFFECT_COUNT; ++effect) {
            const uint32_t bit = 1u << effect;
            const bool running = owner.effect.running(effect);
            if (system->paused() && (playSet & bit) != 0)
                (void)pause(!running, time);
            else if (!system->paused() && (pauseSet & bit) != 0)
                (void)pause(running, time);
        }
    }
    // Only a shown effect that emits from the mask's points follows the
    // item; another keeps the pose it was given.
    if (!system->active() || !mask.texture->present())
        return;
    emitFromMask(layer, owner, placement);
    system->simulate(time);
    system->setPose(pose(placement));
    system->update(time);
}

void StillFrameItemParticles::emitFromMask(StillFrameData& layer, StillFrameScriptDataItem& owner,
    const StillFramePlacement& placement)
{
    system->emissionPositions().clear();
    DXTextureHandler* handler = mask.texture->currentHandler();
    StillFrameHost* host = layer.host();
    if (!handler || !handler->texture() || !host || system->paused() || !system->anyLayerEnabled())
        return;
    // A grey mask reads as its value repeated in each byte; the low byte
    // is the alpha.
    emitPoints(*host, owner, placement, [handler](float u, float v) {
        const int32_t value = handler->getPixel(u, v, true);
        return value < 0 ? 0 : value & 0xFF;
    });
}

void StillFrameItemParticles::emitPoints(StillFrameHost& host, const StillFrameScriptDataItem& owner,
    const StillFramePlacement& placement, const AlphaAt& alphaAt)
{
    std::vector<Vector3>& points = system->emissionPositions();
    points.clear();
    const float hx = placement.width * 0.5f;
    const float hy = placement.height * 0.5f;
    const float frameX = wrappedFrame(owner.image.x);
    const float frameY = wrappedFrame(owner.image.y);
    const float frameDx = wrappedFrame(owner.image.dx);
    const float frameDy = wrappedFrame(owner.image.dy);
    // Points turn with the item about its pivot: e is the emitter's offset
    // from the pivot.
    const float radians = placement.angle * RADIANS_PER_DEGREE;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float ex = x - placement.width * 0.5f - owner.rx;
    const float ey = y - placement.height * 0.5f - owner.ry;
    const int32_t columns = emissionSamples(hx, 1024);
    const int32_t rows = emissionSamples(hy, 768);
    for (int32_t i = 0; i < columns; ++i) {
        for (int32_t j = 0; j < rows; ++j) {
            const float u = frameX + static_cast<float>(i) * frameDx / hx;
            const float v = frameY + static_cast<float>(j) * frameDy / hy;
            const int32_t alpha = alphaAt(u, v);
            if (alpha <= 0 || static_cast<int32_t>(host.particleRandom() % ACCEPT_RANGE) > alpha)
                continue;
            const float px = 2.0f * host.particleUnit() + 2.0f * static_cast<float>(i) - 1.0f;
            const float py = 2.0f * host.particleUnit() + 2.0f * static_cast<float>(j) - 1.0f;
            // The point from the emitter on the screen (y down), turned,
            // then in scene units (y up).
            const float fromPivotX = px - x + ex;
            const float fromPivotY = py - y + ey;
            const float dx = fromPivotX * c - fromPivotY * s - ex;
            const float dy = fromPivotX * s + fromPivotY * c - ey;
            points.push_back({dx / SCREEN_UNITS, -dy / SCREEN_UNITS, 0.0f});
        }
    }
    system->setEmissionFactor(maskPower);
    const size_t count = points.size();
    for (size_t k = 0; count > 0 && k < SHUFFLE_ROUNDS * count; ++k)
        std::swap(points[k % count], points[host.particleRandom() % count]);
}

int32_t StillFrameItemParticles::render(StillFrameData& layer, int32_t pass)
{
    if (!system)
        return NO_LATER_ORDER;
    if (order > pass)
        return order;
    if (order < pass)
        return NO_LATER_ORDER;
    StillFrameHost* host = layer.host();
    const CurrentTime time = host ? host->currentTime() : CurrentTime();
    system->frameUpdate(time);
    system->renderUpdate(time);
    if (system->screenSpace()) {
        // What the layer gathered so far lies under the effect.
        layer.flushPendingDrawRecords();
        layer.reloadScreenTransforms();
        system->render();
    }
    return NO_LATER_ORDER;
}

} // namespace kv
