/*
 * Works out, without touching a device, how a part is lit and culled. The count marks which lights
 * get passes of their own, their pass numbers are then laid out as an ordered list of lit draws,
 * and the cull functions give the number of geometry passes and the mode of each. Nothing is kept
 * between calls: results go back through the arguments or the return value.
 */
#include "model/ModelElementLighting.h"

#include "render/pass/element/ElementLight.h"
#include "render/resource/material/Material.h"

namespace kv {

namespace {

constexpr int32_t CULL_MODE_BOTH_SIDES = 2;

} // namespace

int32_t countElementLights(std::vector<CountedLight>& lights, const Material& material, bool fill, bool noLight,
    std::array<float, 3>& fillColour)
{
    int32_t passes = 0;
    for (CountedLight& counted : lights) {
        // Cleared before any test can skip the light, so a skipped entry carries no mark from an
        // earlier count.
        counted.used = false;
        const ElementLight* record = counted.light.record;
        if (!counted.resolved || !record || !counted.light.lightsModels)
            continue;
        if (!record->lightsGroup(material.info.lightGroup))
            continue;
        if (noLight || (counted.light.fill && fill)) {
            record->addFillColor(material, fillColour);
            continue;
        }
        counted.used = true;
        passes += (record->flags & ELEMENT_LIGHT_THREE_PASSES) != 0 ? 3 : 1;
    }
    return passes;
}

std::vector<LightPass> planLightPasses(const std::vector<int32_t>& passesPerLight, int32_t limit)
{
    std::vector<LightPass> plan;
    planLightPasses(passesPerLight, limit, plan);
    return plan;
}

void planLightPasses(const std::vector<int32_t>& passesPerLight, int32_t limit, std::vector<LightPass>& plan)
{
    plan.clear();
    int32_t count = 0;
    for (size_t light = 0; light < passesPerLight.size(); ++light) {
        // Ordinals run on across lights: passes {1, 3} give ordinal 0, then 1 to 3 with sub-passes
        // 0 to 2.
        for (int32_t subPass = 0; subPass < passesPerLight[light]; ++subPass)
            plan.push_back({static_cast<int32_t>(light), subPass, count++});
        // Tested only after a whole light, so a three-pass light is never cut short: with limit 4,
        // passes {3, 1, 3, 1} plan 7 draws and drop the last light.
        if (count > limit)
            break;
    }
}

int32_t elementCullMode(int32_t cullMode, bool rightHanded, int32_t pass)
{
    // Rows: left-handed pass 0 and 1, right-handed pass 0 and 1; columns:
    // the material's cull mode.
    static constexpr int32_t table[4][3] = {{2, 0, 1}, {2, 0, 2}, {1, 0, 2}, {1, 0, 1}};
    if (cullMode < 0 || cullMode > 2)
        return 0;
    // For cull mode 2, left-handed passes 0 and 1 give 1 then 2; right-handed ones give 2 then 1.
    const int32_t row = (rightHanded ? 2 : 0) + (pass > 0 ? 1 : 0);
    return table[row][cullMode];
}

int32_t geometryPassCount(int32_t cullMode, bool singlePass)
{
    return !singlePass && cullMode == CULL_MODE_BOTH_SIDES ? 2 : 1;
}

} // namespace kv
