/*
 * Carries a scene light's results into the shader programs, textures and fixed pipeline that draw
 * a model element. The material is cut down to the values the light needs, the light works out the
 * answer, and the outcome is passed on. On the shader path a refusal by the light sets nothing;
 * otherwise colours go to the pixel program, positions and transforms to the vertex program, and
 * the light's textures to the stages the pixel program samples.
 */
#include "scene/LightElement.h"

#include "render/device/DeviceMatrix.h"
#include "render/resource/material/Material.h"
#include "render/resource/material/MaterialPass.h"
#include "render/resource/shader/ShaderProgram.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/resource/texture/TextureRef.h"
#include "scene/Light.h"
#include "scene/light/KvLight.h"

namespace kv {

using namespace platform;

namespace {

PoseMatrix poseOfGfx(const GfxMatrix& m)
{
    PoseMatrix pose;
    // The flat matrix holds four values a row, so row 1 reads elements 4, 5 and 6 and drops 7; the
    // origin sits at 12 to 14.
    for (size_t r = 0; r < 3; ++r)
        pose.rotation.row[r] = {m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]};
    pose.origin = {m.m[12], m.m[13], m.m[14]};
    return pose;
}

void setLightColour(ShaderProgram* program, int32_t variable, const std::array<float, 3>& rgb)
{
    // A null program, or one without this variable, is passed over, so callers can offer each
    // colour without checking.
    if (VertexData* binding = program ? program->binding(variable) : nullptr)
        binding->setValues(rgb[0], rgb[1], rgb[2], 1.0f);
}

void setLightVector(ShaderProgram& program, int32_t variable, const Vector3& v)
{
    if (VertexData* binding = program.binding(variable)) {
        const float values[3] {v.x, v.y, v.z};
        binding->setVector3(values);
    }
}

// A present texture of the light on every stage the program samples it.
void bindLightTexture(MaterialPassTarget& target, ShaderProgram& pixel, int32_t variable, TextureRef* texture)
{
    const VertexData* sampler = pixel.binding(variable);
    if (!sampler || !texture || !texture->present())
        return;
    // One sampler may be read on several stages, and each needs the texture; negative registers
    // are skipped.
    for (const int32_t stage : sampler->registers())
        if (stage >= 0)
            target.bindTexture(*texture, 0, stage);
}

} // namespace

LitMaterial LightElement::litMaterialOf(const Material& material)
{
    LitMaterial lit;
    const std::array<float, 4>& diffuse = material.colour(MATERIAL_COLOUR_DIFFUSE);
    const std::array<float, 4>& specular = material.colour(MATERIAL_COLOUR_SPECULAR);
    for (size_t c = 0; c < 3; ++c) {
        lit.diffuse[c] = diffuse[c];
        lit.specular[c] = specular[c];
        lit.fill[c] = material.ambientOffset[c];
    }
    lit.place = material.info.lightGroup;
    return lit;
}

bool LightElement::setupShaderLight(MaterialPassTarget& target, const Material& material,
    const GfxMatrix& worldInverse, ShaderProgram* vertex, ShaderProgram* pixel, int32_t instance) const
{
    LightShaderConstants constants;
    // Asked before either program is touched, so a refusal leaves their bindings as they were.
    if (!light_->setupShaderLight(litMaterialOf(material), poseOfGfx(worldInverse), instance, constants))
        return false;
    // The programs name the light's colour either way.
    setLightColour(pixel, SV_COLOR_DIFFUSE, constants.colorDiffuse);
    setLightColour(pixel, SV_COLOR_LIGHT_DIFFUSE, constants.colorDiffuse);
    setLightColour(pixel, SV_COLOR_SPECULAR, constants.colorSpecular);
    setLightColour(pixel, SV_COLOR_LIGHT_SPECULAR, constants.colorSpecular);
    // setLightVector takes a reference, so the null test has to come first; setLightColour does
    // its own.
    if (vertex) {
        setLightVector(*vertex, SV_OBJECT_SPACE_LIGHT_POS, constants.objectSpaceLightPos);
        setLightVector(*vertex, SV_LIGHT_DIRECTION, constants.lightDirection);
        if (VertexData* binding = vertex->binding(SV_INV_LIGHT_RADIUS))
            binding->setVector4(constants.invLightRadius.data());
        if (VertexData* binding = vertex->binding(SV_LIGHT_TRANSFORM))
            binding->setMatrix(toGfxMatrix(constants.lightTransform.toMatrix4x4()), MATRIX_PLAIN);
    }
    if (pixel) {
        // The constants carry no textures, so these come straight from the data, and a light
        // without data binds none.
        if (KvLight* data = light_->data()) {
            bindLightTexture(target, *pixel, SV_LIGHT_MASK_MAP, data->texture(0));
            bindLightTexture(target, *pixel, SV_LIGHT_ATTENUATION_MAP, data->texture(1));
            bindLightTexture(target, *pixel, SV_LIGHT_CUBE_MAP, data->texture(2));
        }
    }
    return true;
}

bool LightElement::setFixedFunctionLight(DeviceStateCache& cache, const Material& material, int32_t index) const
{
    // The light needs only the place and the fixed-pipeline surface here, so litMaterialOf is not
    // used; its refusal is returned unchanged.
    return light_->setFixedFunctionLight(material.info.lightGroup, material.fixedPipelineMaterial(), cache, index);
}

void LightElement::addFillColor(const Material& material, std::array<float, 3>& fill) const
{
    light_->addFillColor(litMaterialOf(material), FILL_COLOR_DIFFUSE_MULT, fill);
}

} // namespace kv
