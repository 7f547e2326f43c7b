/*
 * Answers the passes' questions about lights by position and loads a material's colours into the
 * shader programs. Each light query goes through lightAt, so a position outside the list, such as
 * the -1 of an unlit pass, reads as a light with no flags, no point kind and no attenuation map.
 * setMaterialColours uses the same lookup to choose between the light's constants and the
 * material's plain ones.
 */
#include "model/ElementLightListDrawer.h"

#include "render/pass/element/ElementLight.h"
#include "render/resource/material/Material.h"
#include "render/resource/shader/ShaderProgram.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/resource/shader/VertexData.h"

#include <array>

namespace kv {

namespace {

// Inlined at each call: the variable is then a constant, and a binding the
// program lacks costs a load and a test instead of a call.
[[gnu::always_inline]] inline void setColour(
    ShaderProgram* program, int32_t variable, const std::array<float, 4>& colour)
{
    // A null program, or one without this variable, is passed over silently.
    if (VertexData* binding = program ? program->binding(variable) : nullptr)
        binding->setVector4(colour.data());
}

} // namespace

const ElementLight* ElementLightListDrawer::lightAt(int32_t light) const
{
    return light >= 0 && light < lightCount() ? lightList()[static_cast<size_t>(light)] : nullptr;
}

uint32_t ElementLightListDrawer::lightFlags(int32_t light) const
{
    const ElementLight* record = lightAt(light);
    return record ? record->flags : 0;
}

bool ElementLightListDrawer::lightIsPoint(int32_t light) const
{
    const ElementLight* record = lightAt(light);
    return record && record->isPointLight();
}

bool ElementLightListDrawer::lightHasAttenuationMap(int32_t light) const
{
    const ElementLight* record = lightAt(light);
    return record && record->hasAttenuationMap();
}


void ElementLightListDrawer::setMaterialColours(MaterialPassTarget& target, const Material& material, int32_t light,
    const platform::GfxMatrix& worldInverse, ShaderProgram* vertex, ShaderProgram* pixel, int32_t subPass) const
{
    // This is a copy, so adding the offset leaves the material's stored ambient as it was for the
    // next call.
    std::array<float, 4> ambient = material.colour(MATERIAL_COLOUR_AMBIENT);
    for (size_t c = 0; c < 3; ++c)
        ambient[c] += material.ambientOffset[c];
    setColour(pixel, SV_COLOR_AMBIENT, ambient);
    setColour(pixel, SV_COLOR_ENVIRONMENT, material.colour(MATERIAL_COLOUR_ENVIRONMENT));
    setColour(pixel, SV_COLOR_MAIN, material.colour(MATERIAL_COLOUR_MAIN));
    setColour(pixel, SV_COLOR_GLOBAL, material.colour(MATERIAL_COLOUR_GLOBAL));
    setColour(vertex, SV_FALLOFF, material.falloff);
    setColour(pixel, SV_FALLOFF, material.falloff);
    const float tt3 = material.info.tt3Scalar;
    // A scalar of 0.5 goes out as (0.5, 0.25, 0, 0).
    setColour(pixel, SV_TT3, {tt3, tt3 / 2.0f, 0.0f, 0.0f});
    const ElementLight* record = lightAt(light);
    // A light that refuses the material is treated like no light: diffuse and specular then come
    // from the material.
    if (!record || !record->setupShaderLight(target, material, worldInverse, vertex, pixel, subPass)) {
        setColour(pixel, SV_COLOR_DIFFUSE, material.colour(MATERIAL_COLOUR_DIFFUSE));
        setColour(pixel, SV_COLOR_SPECULAR, material.colour(MATERIAL_COLOUR_SPECULAR));
    }
    // Runs last, so its value stands wherever it writes a constant already set above.
    material.applyShaderConstants(target, vertex, pixel, false);
}

} // namespace kv
