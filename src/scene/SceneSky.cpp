/*
 * Keeps a sky's saved state, its four layer textures and its place in the owner list of its data.
 * Attaching the data creates the layers, push() registers the sky, and pop() unregisters it and
 * releases the textures, which should happen before destruction. Each update picks the record for
 * the weather and time of day, loading the data if needed, then moves the clouds and fills the
 * effect values.
 */
#include "scene/SceneSky.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "render/pass/sky/SkyDome.h"
#include "render/resource/texture/TextureRef.h"

namespace kv {
namespace {

// Names are paired with layers by position, so their order must follow the SkyLayer indices.
constexpr const char* SKY_LAYER_NAMES[SKY_LAYER_COUNT] = {"sky_main", "sky_clouds", "sky_rain", "sky_fog"};
constexpr int32_t SKY_LAYER_ADDRESS = 1;

} // namespace

SceneSky::SceneSky() = default;

SceneSky::SceneSky(ResourceEntry* data)
{
    attach(data);
}

void SceneSky::attach(ResourceEntry* data)
{
    // data_ and layers_ are set only here and together, so a test of either one tells whether the
    // sky has been attached.
    if (layers_ || !data)
        return;
    data_ = data;
    layers_ = std::make_unique<Layers>();
    for (int32_t i = 0; i < SKY_LAYER_COUNT; ++i)
        (*layers_)[static_cast<size_t>(i)].setup(SKY_LAYER_NAMES[i], TextureRef::KIND_2D, SKY_LAYER_ADDRESS,
            SKY_LAYER_ADDRESS, i == SKY_LAYER_RAIN ? 0 : 1);
}

SceneSky::~SceneSky()
{
    if (!layers_)
        return;
    if ((flags & FLAG_PUSHED) != 0)
        logger().error("Deallocate scene sky before destructor call");
    // The pushed flag is only reported, but a registration is also undone, and this has to happen
    // while data_ is still known.
    if ((flags & FLAG_REGISTERED) != 0) {
        logger().error("Unregister scene sky before destructor call");
        if (data_)
            (void)unregisterInstance(*data_);
    }
    releaseLayers();
}

SceneSky::SceneSky(const SceneSky& other) : ResourceOwner()
{
    // A new copy has no layers, so it takes the flags whole, registered and pushed included; its
    // destructor returns early and never acts on them.
    copySaved(other);
}

SceneSky& SceneSky::operator=(const SceneSky& other)
{
    if (this != &other)
        copySaved(other);
    return *this;
}

void SceneSky::copySaved(const SceneSky& other)
{
    cloudOffset[0] = other.cloudOffset[0];
    cloudOffset[1] = other.cloudOffset[1];
    // A live sky keeps its own registration: it tells where the sky sits in
    // its data's owner list, which a saved state knows nothing of.
    constexpr uint32_t live = FLAG_REGISTERED | FLAG_PUSHED;
    // With saved flags 0xA copied onto a live sky holding 0x4, the saved part gives 0x8 and the
    // live part 0x4, so the result is 0xC.
    flags = layers_ ? (other.flags & ~live) | (flags & live) : other.flags;
    weather = other.weather;
    timeOfDay = other.timeOfDay;
}

const char* SceneSky::resourceOwnerName() const
{
    return data_ ? data_->name() : "sky";
}

TextureRef* SceneSky::layer(int32_t index)
{
    if (!layers_ || index < 0 || index >= SKY_LAYER_COUNT)
        return nullptr;
    return &(*layers_)[static_cast<size_t>(index)];
}

bool SceneSky::registerInstance(ResourceEntry& entry)
{
    if (!entry.push(*this))
        return false;
    // Set only once the entry has accepted the sky, so the flag matches the real membership.
    flags |= FLAG_REGISTERED;
    return true;
}

bool SceneSky::unregisterInstance(ResourceEntry& entry)
{
    if (!entry.pop(*this))
        return false;
    flags &= ~FLAG_REGISTERED;
    return true;
}

bool SceneSky::push()
{
    if (!data_ || !registerInstance(*data_))
        return logger().error("Can't register sky [%s]", resourceOwnerName());
    flags |= FLAG_PUSHED;
    return true;
}

bool SceneSky::pop()
{
    // When this is refused, the layers and the pushed flag stay as they were.
    if (!data_ || !unregisterInstance(*data_))
        return logger().error("Can't pop sky [%s]", resourceOwnerName());
    releaseLayers();
    flags &= ~FLAG_PUSHED;
    return true;
}

void SceneSky::releaseLayers()
{
    if (layers_)
        for (TextureRef& each : *layers_)
            each.release(true);
    // With the marks cleared, each layer can be allocated again at its next use.
    layerTried_ = {};
}

void SceneSky::setVisible(bool visible, SkyDome* dome)
{
    // Equal to "already in that state": visible true with hidden() false differ, so there is
    // nothing to do.
    if (visible != hidden())
        return;
    if (visible) {
        flags &= ~FLAG_HIDDEN;
        return;
    }
    flags |= FLAG_HIDDEN;
    if (dome)
        dome->release();
    // A sky without data was never pushed and has nothing to pop.
    if (data_)
        (void)pop();
}

const SkyRecord* SceneSky::currentRecord()
{
    if (!data_)
        return nullptr;
    ResourceSlot& slot = data_->slot();
    if (!slot.has(SLOT_HEADER)) {
        // A slot marked unavailable is not loaded again, which spares a new attempt on every
        // frame.
        if (slot.has(SLOT_UNAVAILABLE) || !slot.loadHeader(nullptr))
            return nullptr;
    }
    const auto* instance = static_cast<const KvSkyDataInstance*>(slot.data());
    if (!instance || !validWeather(weather) || !validTimeOfDay(timeOfDay))
        return nullptr;
    // Time of day comes first, then weather; both were checked above because they index the
    // records.
    return &instance->record(timeOfDay, weather);
}

bool SceneSky::update(double step, SkyEffectValues& values)
{
    const SkyRecord* record = currentRecord();
    if (!record)
        return false;
    // At a clouds speed of 0.5 and a step of 0.02, the first offset grows by 0.01 and the second
    // by a tenth of that, 0.001.
    const double drift = static_cast<double>(record->cloudsSpeed) * step;
    cloudOffset[0] += static_cast<float>(drift);
    cloudOffset[1] += static_cast<float>(drift * 0.1);
    // The sixteen values are stored by position, so this order must match what readers of
    // ViewValues expect.
    values = {record->depthNear, record->depthFocus, record->depthFar, record->depthAmount, record->depthNearBase,
        record->depthNearScale, record->depthFarBase, record->depthFarScale, record->bloom[0], record->bloom[1],
        record->bloom[2], record->fogNear, record->fogFar, record->horizonColor[0], record->horizonColor[1],
        record->horizonColor[2]};
    return true;
}

int32_t SceneSky::write(DataStream& stream) const
{
    FieldWriter out(stream);
    // read() takes the fields in this same order; a change here must be made there too.
    out(cloudOffset[0])(cloudOffset[1])(flags)(weather)(timeOfDay);
    return out.result();
}

int32_t SceneSky::read(DataStream& stream)
{
    float offsetU = 0.0f;
    float offsetV = 0.0f;
    uint32_t savedFlags = 0;
    int32_t savedWeather = 0;
    int32_t savedTime = 0;
    FieldReader in(stream, "scene sky");
    in(offsetU)(offsetV)(savedFlags)(savedWeather)(savedTime);
    if (in.failed())
        return in.result();
    // The two pick one of the sky data's sixteen records: nothing outside
    // them is ever read.
    if (!validWeather(savedWeather) || !validTimeOfDay(savedTime)) {
        logger().error("Can't read scene sky: weather %d and time of day %d must lie in 0..3", savedWeather,
                       savedTime);
        return -1;
    }
    cloudOffset[0] = offsetU;
    cloudOffset[1] = offsetV;
    // write() stores the flags unmasked, so a sky saved while pushed and hidden as 0xE comes back
    // as 0x8.
    flags = savedFlags & ~(FLAG_REGISTERED | FLAG_PUSHED);
    weather = savedWeather;
    timeOfDay = savedTime;
    return in.result();
}

} // namespace kv
