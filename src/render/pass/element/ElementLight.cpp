// A plain light record's answers to model drawing: its colours as they are,
// its place and direction in the element's object space, and a fixed
// light that falls off linearly to its reach.
#include "render/pass/element/ElementLight.h"

#include "render/device/state/DeviceStateCache.h"
#include "render/resource/material/Material.h"
#include "render/resource/shader/ShaderProgram.h"
#include "render/resource/shader/ShaderVariableTable.h"

namespace kv {

using namespace platform;

namespace {

std::array<float, 3> plainPoint(const GfxMatrix& m, const Vector3& p)
{
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
        p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

std::array<float, 3> plainDirection(const GfxMatrix& m, const Vector3& d)
{
    return {d.x * m.m[0] + d.y * m.m[4] + d.z * m.m[8], d.x * m.m[1] + d.y * m.m[5] + d.z * m.m[9],
        d.x * m.m[2] + d.y * m.m[6] + d.z * m.m[10]};
}

// Inlined at each call: the variable is then a constant, and a binding the
// program lacks costs a load and a test instead of a call.
[[gnu::always_inline]] inline void setPlainColour(
    ShaderProgram* program, int32_t variable, const std::array<float, 3>& rgb)
{
    if (VertexData* binding = program ? program->binding(variable) : nullptr)
        binding->setValues(rgb[0], rgb[1], rgb[2], 1.0f);
}

// 1 / value; nothing for a light without reach.
float plainInverse(float value)
{
    return value != 0.0f ? 1.0f / value : 0.0f;
}

} // namespace

bool ElementLight::setupShaderLight(MaterialPassTarget&, const Material& material, const GfxMatrix& worldInverse,
    ShaderProgram* vertex, ShaderProgram* pixel, int32_t) const
{
    if (vertex) {
        // Each value is worked out only for a program that reads it.
        if (VertexData* binding = vertex->binding(SV_OBJECT_SPACE_LIGHT_POS))
            binding->setVector3(plainPoint(worldInverse, position).data());
        if (VertexData* binding = vertex->binding(SV_LIGHT_DIRECTION))
            binding->setVector3(plainDirection(worldInverse, direction).data());
        if (VertexData* binding = vertex->binding(SV_INV_LIGHT_RADIUS))
            binding->setValues(plainInverse(radius), 0.0f, 0.0f, 0.0f);
    }
    const std::array<float, 4>& surface = material.colour(MATERIAL_COLOUR_DIFFUSE);
    const std::array<float, 4>& shine = material.colour(MATERIAL_COLOUR_SPECULAR);
    setPlainColour(pixel, SV_COLOR_DIFFUSE, {surface[0], surface[1], surface[2]});
    setPlainColour(pixel, SV_COLOR_SPECULAR, {shine[0], shine[1], shine[2]});
    setPlainColour(pixel, SV_COLOR_LIGHT_DIFFUSE, diffuse);
    setPlainColour(pixel, SV_COLOR_LIGHT_SPECULAR, specular);
    return true;
}

bool ElementLight::setFixedFunctionLight(DeviceStateCache& cache, const Material&, int32_t index) const
{
    GfxLight fixed;
    fixed.type = isPointLight() ? GFX_LIGHT_POINT : GFX_LIGHT_DIRECTIONAL;
    fixed.diffuse = {diffuse[0], diffuse[1], diffuse[2], 1.0f};
    fixed.specular = {specular[0], specular[1], specular[2], 1.0f};
    fixed.position = {position.x, position.y, position.z};
    fixed.direction = {direction.x, direction.y, direction.z};
    fixed.range = radius;
    fixed.attenuation0 = PLAIN_ATTENUATION0;
    fixed.attenuation1 = plainInverse(radius);
    cache.setLight(index, fixed);
    cache.enableLight(index, true);
    return true;
}

} // namespace kv
