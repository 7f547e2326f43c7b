/*
 * Runs a rain's life around a map entry that several rains can share. render drives it: it pushes
 * on demand, reads the waves when their flag asks for it, hands over to draw, and pops once the
 * rain is hidden or details is 0. The steps pass their state on through flags_, except for being
 * pushed, which is asked of the owner base. Because the map is shared, push allocates device data
 * just when there is none, and pop frees it after the last owner has left.
 */
#include "scene/rain/SceneRain.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "render/pass/batch/BatchTarget.h"
#include "scene/kinds/KvRainMapData.h"

namespace kv {
namespace {

// Texture references of the rain, wrapped in both directions.
constexpr int32_t RAIN_TEXTURE_ADDRESS = 1;

void setUpRainWaves(MaterialWaves& waves)
{
    waves.count = 1;
    waves.offset = {0.0f, 0.0f, 0.0f};
    waves.waves[0] = MaterialWave {};
    waves.waves[0].direction = {0.0f, 1.0f, 0.0f};
}

} // namespace

std::unique_ptr<SceneRain> SceneRain::create(ResourceEntry* entry)
{
    return entry ? std::make_unique<SceneRain>(*entry) : nullptr;
}

SceneRain::SceneRain(ResourceEntry& entry) : entry_(&entry)
{
    setUpRainWaves(dropWaves_);
    setUpRainWaves(rippleWaves_);
}

SceneRain::~SceneRain()
{
    // A rain left registered would stay in its map's owners.
    if (pushed())
        (void)pop();
    dropTexture_.release(true);
    rippleTexture_.release(true);
}

const char* SceneRain::resourceOwnerName() const
{
    return entry_->name();
}

uint32_t SceneRain::flags() const
{
    // The pushed bit is worked out on each call; flags_ itself never carries it.
    return pushed() ? flags_ | FLAG_PUSHED : flags_ & ~FLAG_PUSHED;
}

void SceneRain::setShown(bool shown)
{
    flags_ = shown ? flags_ | FLAG_SHOWN : flags_ & ~FLAG_SHOWN;
}

KvRainMapData* SceneRain::data() const
{
    ResourceSlot& slot = entry_->slot();
    // A header already there is used as it stands. An unavailable slot gives null without a load
    // attempt, since || stops before loadHeader.
    if (!slot.has(SLOT_HEADER) && (slot.has(SLOT_UNAVAILABLE) || !slot.loadHeader(nullptr)))
        return nullptr;
    return static_cast<KvRainMapData*>(slot.data());
}

bool SceneRain::push(const RainFrame& frame)
{
    if (!entry_->push(*this))
        return false;
    KvRainMapData* map = data();
    if (!map)
        return logger().error("Can't push rain map [%s]: Rain data NOT found", entry_->name());
    // A failure from here on is remembered, not returned at once, so the other texture and the
    // mesh data are still tried.
    bool result = true;
    const struct {
        TextureRef& texture;
        const char* name;
        const char* label;
    } textures[] = {{dropTexture_, map->setup.dropTexture, "drops"}, {rippleTexture_, map->setup.rippleTexture, "ripple"}};
    for (const auto& texture : textures) {
        texture.texture.setup(texture.name, TextureRef::KIND_2D, RAIN_TEXTURE_ADDRESS, RAIN_TEXTURE_ADDRESS, 1);
        if (!texture.texture.allocateDefault(frame.textures, 0, false))
            result = logger().error("Can't allocate rain map [%s] texture", texture.label);
    }
    ResourceSlot& slot = entry_->slot();
    // Another rain of the same entry may have allocated already. The device is handed over before
    // allocate, which makes the index buffer on it.
    if (!slot.has(SLOT_ALLOCATED)) {
        map->useDevice(frame.target.batchBufferDevice());
        if (!slot.allocate())
            result = logger().error("Can't allocate rain data [%s] mesh streams", entry_->name());
    }
    flags_ = result ? flags_ | FLAG_PUSH_SUCCEEDED : flags_ & ~FLAG_PUSH_SUCCEEDED;
    flags_ |= FLAG_WAVES_TO_READ;
    drawReported_ = false;
    return result;
}

bool SceneRain::pop()
{
    // Leaving the owners first makes hasOwners below speak of the other rains alone.
    if (!entry_->pop(*this))
        return false;
    dropTexture_.release(true);
    rippleTexture_.release(true);
    // Another rain of the same map (two scenes of one name) still draws
    // from it: the last one to leave lets it go.
    if (entry_->hasOwners()) {
        flags_ &= ~FLAG_PUSH_SUCCEEDED;
        logger().info("Rain [%s] released", entry_->name());
        return true;
    }
    ResourceSlot& slot = entry_->slot();
    // The map goes with the device data: a rain pushed again reads it anew.
    if (slot.has(SLOT_ALLOCATED))
        slot.deallocate();
    slot.clearFlags(SLOT_DATA);
    if (slot.has(SLOT_HEADER))
        if (KvRainMapData* map = static_cast<KvRainMapData*>(slot.data()))
            map->clear();
    flags_ &= ~FLAG_PUSH_SUCCEEDED;
    logger().info("Rain [%s] released", entry_->name());
    return true;
}

int32_t SceneRain::drawOrder(const RainFrame& frame, int32_t& list) const
{
    list = 0;
    return frame.lowDetail ? -1 : DRAW_ORDER;
}

bool SceneRain::render(const RainFrame& frame)
{
    if (shown() && frame.details != 0) {
        if (!pushed() && !push(frame)) {
            // Hiding stops a new attempt on every frame. A push that failed after registering
            // leaves the rain registered; the next render finds it hidden and pops it.
            flags_ = (flags_ & ~FLAG_SHOWN) | FLAG_PUSH_FAILED;
            return false;
        }
        if ((flags_ & FLAG_WAVES_TO_READ) != 0) {
            flags_ &= ~FLAG_WAVES_TO_READ;
            readWaves(frame.sceneName);
        }
        // A special pass can still push the rain and read its waves, but it stops before drawing.
        if (frame.specialPass)
            return false;
        draw(frame);
        return true;
    }
    if (pushed())
        (void)pop();
    return false;
}

void SceneRain::readWaves(std::string_view sceneName)
{
    if ((flags_ & FLAG_WAVES_FAILED) != 0)
        return;
    // Failure is assumed first and taken back when both reads succeed. Once the drops fail, &&
    // skips the ripples, and the flag turns later calls away, also those asked for by
    // requestWaves.
    flags_ |= FLAG_WAVES_FAILED;
    if (readScriptWave(dropWaves_, sceneName, "", DROP_WAVES) && readScriptWave(rippleWaves_, sceneName, "", RIPPLE_WAVES))
        flags_ &= ~FLAG_WAVES_FAILED;
}

} // namespace kv
