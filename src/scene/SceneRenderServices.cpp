/*
 * Gives rain maps their device data, takes it back, and keeps the rain's settings for the
 * renderer. Both passes walk the whole resource manager and go by slot flags: allocation skips
 * what is already allocated, and release skips what is not, so either may be called repeatedly.
 */
#include "scene/SceneRenderServices.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceManagerCore.h"
#include "core/settings/SettingsAccess.h"
#include "scene/kinds/KvRainMapData.h"

#include <algorithm>

namespace kv {

namespace {

int32_t readWhole(const IniConfig& settings, const char* section, const char* key, int32_t value)
{
    const float read = readFloatSetting(settings, section, key, static_cast<float>(value));
    // The limits keep the value inside int32_t, since converting a float beyond that range is
    // undefined. The fraction is dropped towards zero: 7.9 gives 7.
    return static_cast<int32_t>(std::clamp(read, -2.0e9f, 2.0e9f));
}

} // namespace

RainSettings readRainSettings(const IniConfig& settings)
{
    RainSettings rain;
    rain.rainmap_field_x = readWhole(settings, "rain", "rainmap_field_x", rain.rainmap_field_x);
    rain.rainmap_field_z = readWhole(settings, "rain", "rainmap_field_z", rain.rainmap_field_z);
    rain.rainmap_min_power = readFloatSetting(settings, "rain", "rainmap_min_power", rain.rainmap_min_power);
    return rain;
}

void SceneRenderServices::readRainSettings(const IniConfig& settings)
{
    // The qualifier is needed: the member's own name hides the free function here.
    rain_ = kv::readRainSettings(settings);
}

bool SceneRenderServices::allocateRainMaps(ResourceManagerCore& rain, const BufferDevice& device)
{
    bool allocated = true;
    for (int32_t i = 0; i < rain.count(); ++i) {
        ResourceEntry& entry = rain.entryAt(i);
        ResourceSlot& slot = entry.slot();
        if (!entry.hasOwners() || slot.has(SLOT_ALLOCATED))
            continue;
        bool ok = !slot.has(SLOT_UNAVAILABLE) && (slot.has(SLOT_HEADER) || slot.loadHeader(nullptr));
        if (ok) {
            // The data is there only once the header is loaded, and it must know its device before
            // the slot allocates. The cast is unchecked, so the manager must hold rain maps alone.
            if (auto* map = static_cast<KvRainMapData*>(slot.data()))
                map->useDevice(device);
            ok = slot.allocate();
        }
        if (!ok) {
            logger().error("Can't allocate %s resource [%s]", slot.title(), slot.name());
            // The loop goes on, so one failed map does not keep the rest from being allocated.
            allocated = false;
        }
    }
    return allocated;
}

void SceneRenderServices::deallocateRainMaps(ResourceManagerCore& rain)
{
    // Owners are not asked about here, so a map whose rains have gone is released too.
    for (int32_t i = 0; i < rain.count(); ++i) {
        ResourceSlot& slot = rain.entryAt(i).slot();
        if (!slot.has(SLOT_ALLOCATED))
            continue;
        slot.clearFlags(SLOT_ALLOCATED);
        if (ResourceData* data = slot.data())
            data->deallocate(1);
        slot.clearFlags(SLOT_DEBUG_ALLOCATED | SLOT_DATA);
    }
}

} // namespace kv
