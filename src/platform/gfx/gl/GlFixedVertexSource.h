// Generates the vertex stage of the fixed-function pipeline from its key:
// transforms, per-vertex lighting with up to eight lights (material colours
// from the material or the vertex's colours), and texture coordinates per
// texture stage, each from the set the stage names and through the stage's
// texture matrix when its transform is on.
//
// The lighting is the fixed pipeline's model the games' materials were lit
// and tuned under, in view space:
//   colour   = emissive + ambient * (global ambient + sum of lights' ambient)
//              + diffuse * sum(light diffuse * max(N.L, 0)), clamped, with
//              the diffuse source's alpha
//   specular = specular * sum(light specular * max(N.H, 0)^power) for lit
//              sides, H halfway between the light and the viewer (the eye
//              point with a local viewer, else straight back along z)
// every light term scaled by its attenuation 1 / (a0 + a1 d + a2 d^2), zero
// beyond its range, and a spot light's cone factor.
//
// Texture coordinates with fewer than four components are extended with 1
// right after the last given one before their matrix applies, so a 2D set
// moves by the matrix's third row.
#pragma once

#include "platform/gfx/gl/GlFixedFunctionKey.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv::platform {

class GlFixedVertexSource {
public:
    // Uniforms the pipeline fills; row-major matrices as the device keeps
    // them, uploaded untransposed (a GLSL M * v then equals v * M).
    // mat4[4], one upload a draw: world, world * view, world * view *
    // projection, and the normal matrix (the inverse transpose of world *
    // view) in its upper-left 3 x 3. A program that reads no normal keeps
    // three of them.
    static constexpr const char* TRANSFORMS = "kvTransforms";
    static constexpr const char* NORMAL_MATRIX_ELEMENT = "kvTransforms[3]";
    static constexpr const char* TEXTURE_MATRICES = "kvTextureMatrix";
    static constexpr const char* MATERIAL = "kvMaterial";             // vec4[4]: diffuse, ambient, specular, emissive
    static constexpr const char* MATERIAL_POWER = "kvMaterialPower";
    static constexpr const char* GLOBAL_AMBIENT = "kvGlobalAmbient";
    static constexpr const char* LIGHT_DIFFUSE = "kvLightDiffuse";     // vec4[8]
    static constexpr const char* LIGHT_SPECULAR = "kvLightSpecular";   // vec4[8]
    static constexpr const char* LIGHT_AMBIENT = "kvLightAmbient";     // vec4[8]
    static constexpr const char* LIGHT_POSITION = "kvLightPosition";   // vec4[8]: view space, range in w
    static constexpr const char* LIGHT_DIRECTION = "kvLightDirection"; // vec4[8]: view space, unit
    static constexpr const char* LIGHT_FACTORS = "kvLightFactors";     // vec4[8]: a0, a1, a2, falloff
    static constexpr const char* LIGHT_CONE = "kvLightCone";           // vec4[8]: cos(theta/2), cos(phi/2)

    // A vertex input the generated stage reads: its attribute name and the
    // declaration usage (the device's usage values) and index it stands for.
    struct Input {
        std::string name;
        int32_t usage = 0;
        int32_t usageIndex = 0;
    };

    static std::string generate(const GlFixedVertexKey& key);
    static std::vector<Input> inputs(const GlFixedVertexKey& key);
};

} // namespace kv::platform
