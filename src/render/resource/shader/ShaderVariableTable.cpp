/*
 * Builds the list of shader variable names once and answers lookups both ways, from name to index
 * and from index to name. An index is simply a position in NAMES, so moving an entry would break
 * the ShaderVariable constants that refer to it. The lookups only read the lower-cased copies the
 * constructor made.
 */
#include "render/resource/shader/ShaderVariableTable.h"

#include "core/log/Logger.h"

#include <cctype>

namespace kv {

namespace {

// Spelled as the programs spell them; the table keeps them lower-cased.
constexpr std::array<std::string_view, ShaderVariableTable::COUNT> NAMES {
    "sDiffuseMap", "sLightMap", "sNormalMap", "sHeightMap", "sCubeMap", "sSpecularMap", "sTerrainMap",
    "sTerrainNormalMap", "sTerrainHeightMap", "sTerrainSpecularMap", "sLightMaskMap", "sLightAttenuationMap",
    "sLightCubeMap", "sNormalizationCube", "vColorAmbient", "vColorDiffuse", "vColorSpecular", "vColorEnvironment",
    "vColorLightDiffuse", "vColorLightSpecular", "vColorMain", "vColorGlobal", "vLightDirection",
    "vObjectSpaceLightPos", "vLightGloss", "vInvLightRadius", "mLightTransform", "vLightV1", "vLightV2", "mBones",
    "fTime", "mParticleData", "mWorld", "mWorldView", "mViewProjection", "mViewInverse", "mWorldViewProjection",
    "vObjectSpaceEyePos", "vWaveOffset", "vWave1Dir", "vWave1PowerFreqAmpScale", "", "", "vFalloff", "vLinearFog",
    "vTT0", "vTT1", "vTT2", "vTT3", "mShadow", "HDR_PixelWeight1", "HDR_PixelWeight2", "HDR_Kd",
    "HDR_ExposureLevel", "vParticleOffset", "vParticleAxis1", "vParticleAxis2", "mEnvTransform", "invEnvRadius",
    "DOF_filterTaps", "DOF_filterTapsLow", "GaussianFilter", "GaussianFilterSmall", "vHeightMapDimension"};

} // namespace

ShaderVariableTable::ShaderVariableTable()
{
    for (int32_t index = 0; index < COUNT; ++index) {
        std::string& name = names_[static_cast<size_t>(index)];
        name = NAMES[static_cast<size_t>(index)].substr(0, NAME_LIMIT);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (name.empty()) {
            logger().systemInfo(" Shader Variables Mapper: found unmapped variable at index %i", index);
        }
    }
}

// Scans from the front without folding case: "mworld" gives 32, but "mWorld" gives NOT_FOUND. That
// answer is 65 rather than a negative number, so test for it before using the result as an index.
int32_t ShaderVariableTable::find(std::string_view lowerCaseName) const
{
    // An empty slot would otherwise match an empty name.
    if (lowerCaseName.empty()) {
        return NOT_FOUND;
    }
    for (int32_t index = 0; index < COUNT; ++index) {
        if (names_[static_cast<size_t>(index)] == lowerCaseName) {
            return index;
        }
    }
    return NOT_FOUND;
}

std::string_view ShaderVariableTable::name(int32_t index) const
{
    // The view points into the table's own string, so it must not outlive the table.
    return index >= 0 && index < COUNT ? std::string_view(names_[static_cast<size_t>(index)]) : std::string_view();
}

} // namespace kv
