/*
 * Writes the GLSL 1.30 text of a vertex shader for one fixed-function key, leaving out the code
 * the key switches off. generate() declares the vertex inputs that inputs() lists, then the
 * uniforms, then a main() that transforms the position, sets both colours and fills the texture
 * coordinates. The helpers append to one string and rely on GLSL locals written earlier:
 * appendLighting() needs viewPosition, color0 and color1, and appendLight() needs the P, N, V and
 * running sums that appendLighting() declares. A change in the order of the calls therefore yields
 * a shader that does not compile.
 */
#include "platform/gfx/gl/GlFixedVertexSource.h"

#include "platform/gfx/gl/GlProgramEpilogue.h"

namespace kv::platform {

namespace {

constexpr int32_t USAGE_POSITION = 0;
constexpr int32_t USAGE_NORMAL = 3;
constexpr int32_t USAGE_TEXCOORD = 5;
// Both vertex colours share this usage and differ by usage index, 0 or 1.
constexpr int32_t USAGE_COLOR = 10;

// The colour a lighting term takes its material value from.
std::string sourceColor(uint8_t source, const char* material)
{
    // The returned names are locals of the generated main(), which declares both even when the
    // vertex has no colours, so either source is valid for every key.
    switch (source) {
    case FIXED_SOURCE_DIFFUSE: return "color0";
    case FIXED_SOURCE_SPECULAR: return "color1";
    default: return material;
    }
}

// Extends a coordinate set of `size` components with 1 after the last one.
std::string paddedTexcoord(int32_t set, int32_t size)
{
    // The 1 lets the matrix translate: a set (u, v) becomes (u, v, 1, 0), so the third column in
    // GLSL terms is added whole. A set of four components passes through unchanged.
    const std::string name = "kvTexcoord" + std::to_string(set);
    switch (size) {
    case 1: return "vec4(" + name + ".x, 1.0, 0.0, 0.0)";
    case 2: return "vec4(" + name + ".xy, 1.0, 0.0)";
    case 3: return "vec4(" + name + ".xyz, 1.0)";
    default: return name;
    }
}

// Appends one light as a braced GLSL block, so that names such as L and k can repeat for the next
// light. The block only adds to ambient, diffuse and specular, with k scaling each term.
void appendLight(std::string& out, const GlFixedVertexKey& key, int32_t light)
{
    const std::string i = "[" + std::to_string(light) + "]";
    out += "    {\n";
    if (key.lights[light] == FIXED_LIGHT_DIRECTIONAL) {
        // The stored direction runs away from the light, while L must point from the vertex
        // towards it.
        out += "        vec3 L = -kvLightDirection" + i + ".xyz;\n";
        out += "        float k = 1.0;\n";
    } else {
        out += "        vec3 toLight = kvLightPosition" + i + ".xyz - P;\n";
        out += "        float d = length(toLight);\n";
        // A vertex exactly at the light has no direction to it, so L falls back to the axis
        // towards the viewer instead of dividing by zero.
        out += "        vec3 L = d > 0.0 ? toLight / d : vec3(0.0, 0.0, -1.0);\n";
        out += "        vec4 f = kvLightFactors" + i + ";\n";
        // With factors 1, 0, 0.25 and a distance of 2 the sum is 1 + 0 + 0.25 * 4 = 2, so k is
        // 0.5. The lower bound keeps the division finite when all factors are zero.
        out += "        float k = d <= kvLightPosition" + i + ".w ? 1.0 / max(f.x + f.y * d + f.z * d * d, 1e-20) : 0.0;\n";
        if (key.lights[light] == FIXED_LIGHT_SPOT) {
            out += "        float rho = dot(kvLightDirection" + i + ".xyz, -L);\n";
            out += "        vec4 cone = kvLightCone" + i + ";\n";
            // The cone holds cosines, so the inner edge x is the larger number. With x = 0.9, y =
            // 0.7 and rho = 0.8 the ratio is 0.1 / 0.2 = 0.5, which is then raised to the falloff
            // in f.w.
            out += "        float spot = rho > cone.x ? 1.0 : (rho <= cone.y ? 0.0 : "
                   "pow(max((rho - cone.y) / max(cone.x - cone.y, 1e-20), 0.0), f.w));\n";
            out += "        k *= spot;\n";
        }
    }
    out += "        ambient += kvLightAmbient" + i + ".rgb * k;\n";
    out += "        float nl = max(dot(N, L), 0.0);\n";
    out += "        diffuse += kvLightDiffuse" + i + ".rgb * nl * k;\n";
    if (key.specular != 0) {
        // Without this test a surface turned away from the light could still show a highlight,
        // since N.H can be positive while N.L is not.
        out += "        if (nl > 0.0) {\n";
        out += "            vec3 H = normalize(L + V);\n";
        out += "            specular += kvLightSpecular" + i
            + ".rgb * pow(max(dot(N, H), 0.0), kvMaterialPower) * k;\n";
        out += "        }\n";
    }
    out += "    }\n";
}

void appendLighting(std::string& out, const GlFixedVertexKey& key)
{
    out += "    vec4 materialDiffuse = " + sourceColor(key.diffuseSource, "kvMaterial[0]") + ";\n";
    out += "    vec4 materialAmbient = " + sourceColor(key.ambientSource, "kvMaterial[1]") + ";\n";
    out += "    vec4 materialSpecular = " + sourceColor(key.specularSource, "kvMaterial[2]") + ";\n";
    out += "    vec4 materialEmissive = " + sourceColor(key.emissiveSource, "kvMaterial[3]") + ";\n";
    out += "    vec3 P = viewPosition.xyz;\n";
    // A zero normal makes every N.L zero, so a vertex without normals keeps only its emissive and
    // ambient parts.
    out += key.hasNormal != 0 ? "    vec3 N = mat3(kvTransforms[3]) * kvNormal;\n" : "    vec3 N = vec3(0.0);\n";
    if (key.normalizeNormals != 0 && key.hasNormal != 0) {
        // A zero normal stays zero, because normalize() of it is undefined.
        out += "    N = length(N) > 0.0 ? normalize(N) : N;\n";
    }
    // In view space the eye is the origin, so -P points at it. The other branch uses one direction
    // for every vertex.
    out += key.localViewer != 0 ? "    vec3 V = length(P) > 0.0 ? normalize(-P) : vec3(0.0, 0.0, -1.0);\n"
                                : "    vec3 V = vec3(0.0, 0.0, -1.0);\n";
    out += "    vec3 ambient = kvGlobalAmbient.rgb;\n";
    out += "    vec3 diffuse = vec3(0.0);\n";
    out += "    vec3 specular = vec3(0.0);\n";
    for (int32_t light = 0; light < FIXED_LIGHTS; ++light) {
        if (key.lights[light] != FIXED_LIGHT_OFF) {
            appendLight(out, key, light);
        }
    }
    out += "    gl_FrontColor = vec4(clamp(materialEmissive.rgb + materialAmbient.rgb * ambient"
           " + materialDiffuse.rgb * diffuse, 0.0, 1.0), materialDiffuse.a);\n";
    // With specular off, the secondary colour is black with zero alpha, even if the vertex carries
    // a second colour.
    out += key.specular != 0
        ? "    gl_FrontSecondaryColor = vec4(clamp(materialSpecular.rgb * specular, 0.0, 1.0), materialSpecular.a);\n"
        : "    gl_FrontSecondaryColor = vec4(0.0);\n";
}

void appendTexcoords(std::string& out, const GlFixedVertexKey& key)
{
    for (int32_t stage = 0; stage < FIXED_STAGES; ++stage) {
        const std::string target = "    gl_TexCoord[" + std::to_string(stage) + "] = ";
        const int32_t set = key.stageTexcoord[stage];
        // A set number past the last one counts as an absent set and is not used as an index into
        // texcoordSize.
        const int32_t size = set < FIXED_STAGES ? key.texcoordSize[set] : 0;
        if (size == 0) {
            out += target + "vec4(0.0, 0.0, 0.0, 1.0);\n";
            continue;
        }
        // The number of components that survive the transform; 0 means the matrix is not applied.
        const int32_t kept = key.stageTransform[stage];
        if (kept == 0) {
            out += target + "kvTexcoord" + std::to_string(set) + ";\n";
            continue;
        }
        const std::string transformed = "kvTextureMatrix[" + std::to_string(stage) + "] * " + paddedTexcoord(set, size);
        // Multiplying by the mask zeroes the components past the kept ones: with 2 kept, (x, y, z,
        // w) becomes (x, y, 0, 0). Counts above 4 use the last entry, and entry 0 is not reached
        // because 0 was handled above.
        static const char* const MASKS[] = {"", "vec4(1.0, 0.0, 0.0, 0.0)", "vec4(1.0, 1.0, 0.0, 0.0)",
            "vec4(1.0, 1.0, 1.0, 0.0)", "vec4(1.0)"};
        out += target + "(" + transformed + ") * " + MASKS[kept > 4 ? 4 : kept] + ";\n";
    }
}

} // namespace

std::vector<GlFixedVertexSource::Input> GlFixedVertexSource::inputs(const GlFixedVertexKey& key)
{
    // Position is listed for every key; the other inputs appear only when the key has them, so the
    // list matches the declarations in the generated text.
    std::vector<Input> result {{"kvPosition", USAGE_POSITION, 0}};
    if (key.hasNormal != 0) {
        result.push_back({"kvNormal", USAGE_NORMAL, 0});
    }
    if (key.hasColor0 != 0) {
        result.push_back({"kvColor0", USAGE_COLOR, 0});
    }
    if (key.hasColor1 != 0) {
        result.push_back({"kvColor1", USAGE_COLOR, 1});
    }
    for (int32_t set = 0; set < FIXED_STAGES; ++set) {
        if (key.texcoordSize[set] != 0) {
            result.push_back({"kvTexcoord" + std::to_string(set), USAGE_TEXCOORD, set});
        }
    }
    return result;
}

std::string GlFixedVertexSource::generate(const GlFixedVertexKey& key)
{
    std::string out = "#version 130\n";
    for (const Input& input : inputs(key)) {
        // The normal is a vec3 because a mat3 multiplies it. The others are vec4, and GL fills
        // components the vertex data lacks with 0, 0, 1.
        out += (input.usage == USAGE_NORMAL ? "in vec3 " : "in vec4 ") + input.name + ";\n";
    }
    out += "uniform mat4 kvTransforms[4];\n"
           "uniform mat4 kvTextureMatrix[8];\n"
           "uniform vec4 kvMaterial[4];\n"
           "uniform float kvMaterialPower;\n"
           "uniform vec4 kvGlobalAmbient;\n"
           "uniform vec4 kvLightDiffuse[8];\n"
           "uniform vec4 kvLightSpecular[8];\n"
           "uniform vec4 kvLightAmbient[8];\n"
           "uniform vec4 kvLightPosition[8];\n"
           "uniform vec4 kvLightDirection[8];\n"
           "uniform vec4 kvLightFactors[8];\n"
           "uniform vec4 kvLightCone[8];\n";
    // This has to come before main(), as GLSL needs a function declared ahead of its call.
    out += GlProgramEpilogue::vertex(key.clipPlanes != 0);
    out += "void main()\n{\n";
    // Each of the three matrices is already a full product from object space, so each applies to
    // kvPosition and not to the previous result.
    out += "    vec4 worldPosition = kvTransforms[0] * kvPosition;\n";
    out += "    vec4 viewPosition = kvTransforms[1] * kvPosition;\n";
    out += "    gl_Position = kvTransforms[2] * kvPosition;\n";
    out += key.hasColor0 != 0 ? "    vec4 color0 = kvColor0;\n" : "    vec4 color0 = vec4(1.0);\n";
    // Vertices without colours read both as opaque white.
    out += key.hasColor1 != 0 ? "    vec4 color1 = kvColor1;\n" : "    vec4 color1 = vec4(1.0);\n";
    if (key.lighting != 0) {
        appendLighting(out, key);
    } else {
        out += "    gl_FrontColor = color0;\n";
        out += "    gl_FrontSecondaryColor = color1;\n";
    }
    appendTexcoords(out, key);
    out += "    kv_finish_vertex(worldPosition);\n";
    out += "}\n";
    return out;
}

} // namespace kv::platform
