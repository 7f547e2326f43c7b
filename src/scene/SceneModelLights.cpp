// Which of the scene's lights reach a model, and how many a model may take
// at each detail level.
#include "scene/Scene.h"

#include "core/settings/IniVariable.h"
#include "core/settings/SettingsAccess.h"
#include "scene/Light.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace kv {

namespace {

// The leading integer of a text as the C library reads it: blanks, an
// optional sign, then digits; 0 when there are none. Held to the int32 range.
int32_t leadingLimitInteger(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    int64_t value = 0;
    constexpr int64_t cap = int64_t {std::numeric_limits<int32_t>::max()} + 1;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min(cap, value * 10 + (text[at] - '0'));
    value = negative ? -value : std::min(value, cap - 1);
    return static_cast<int32_t>(value);
}

} // namespace

void Scene::readLodLightLimits(const IniConfig& settings)
{
    for (int32_t level = 0; level < LOD_LIGHT_LIMIT_COUNT; ++level) {
        const std::string key = "lodLightsLimits[" + std::to_string(level) + "]";
        const IniVariable* variable = findSetting(settings, "render", key.c_str());
        lodLightLimits_[static_cast<size_t>(level)] =
            variable ? leadingLimitInteger(variable->value()) : DEFAULT_LOD_LIGHT_LIMIT;
    }
}

bool Scene::collectModelLights(const Vector3& point, const LightSet* lightSet, std::vector<GameObjectLink>& out) const
{
    return collectModelLightsWhere(lightSet, out,
        [&point](const Intersection& volume) { return volume.contains(point); });
}

bool Scene::collectModelLights(const IntersectionOBBox& box, const LightSet* lightSet,
    std::vector<GameObjectLink>& out) const
{
    return collectModelLightsWhere(lightSet, out,
        [&box](const Intersection& volume) { return volume.intersects(box); });
}

bool Scene::collectModelLightsWhere(const LightSet* lightSet, std::vector<GameObjectLink>& out,
    const std::function<bool(const Intersection&)>& reaches) const
{
    out.clear();
    // In 64 bits: a limit read from the settings may be anything.
    const int64_t limit = 2 * int64_t {lodLightLimits_[0]};
    for (const GameObjectLink link : lists_.lights.links()) {
        const Light* light = resolveAs<Light>(link, OBJECT_LIGHT);
        if (!light || !light->pushed || !lightSet || light->lightSet != lightSet)
            continue;
        if (light->volume && !reaches(*light->volume))
            continue;
        out.push_back(link);
        if (static_cast<int64_t>(out.size()) > limit)
            return true;
    }
    return false;
}

} // namespace kv
