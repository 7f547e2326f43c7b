/*
 * Assembles the GLSL that finishes vertex and pixel stages, and reads from the render state which
 * parts of it a draw needs. vertexSource() and pixelSource() join the text from optional pieces;
 * the full texts are built once and kept, while reduced ones are built at each call. The
 * translated mains are put after the full text, since they call the finishing functions it
 * defines.
 */
#include "platform/gfx/gl/GlProgramEpilogue.h"

#include "platform/gfx/GfxStateStore.h"
#include "platform/gfx/gl/GlFixedFunctionKey.h"
#include "platform/gfx/gl/GlShaderTranslation.h"

namespace kv::platform {

namespace {

// The parts a pixel stage may leave out. The alpha-only target switch is not among them and is in
// every pixel text.
constexpr uint8_t EVERY_PIXEL_PART = FIXED_EPILOGUE_FOG | FIXED_EPILOGUE_ALPHA_TEST;

std::string vertexSource(bool clipPlanes)
{
    std::string source = "\n";
    if (clipPlanes) {
        source += "uniform vec4 kvClipPlanes[" + std::to_string(GlProgramEpilogue::CLIP_PLANES) + "];\n";
    }
    source += "uniform vec4 kvPositionFixup;\n";
    if (clipPlanes) {
        source += "out float gl_ClipDistance[" + std::to_string(GlProgramEpilogue::CLIP_PLANES) + "];\n";
    }
    source += "void kv_finish_vertex(vec4 clipInput)\n{\n";
    if (clipPlanes) {
        for (int plane = 0; plane < GlProgramEpilogue::CLIP_PLANES; ++plane) {
            const std::string index = std::to_string(plane);
            // clipInput is a by-value parameter, so the flip and shift of gl_Position below do not
            // affect the distances.
            source += "    gl_ClipDistance[" + index + "] = dot(kvClipPlanes[" + index + "], clipInput);\n";
        }
    }
    // The shift comes after the flip, so its y is in flipped space. It is scaled by w to survive
    // the perspective divide: with w 4, a fixup of 0.01 adds 0.04, which divides back to 0.01.
    source += R"(    vec4 position = gl_Position;
    position.y = -position.y;
    position.xy += kvPositionFixup.xy * position.w;
    gl_Position = position;
}
)";
    return source;
}

std::string pixelSource(uint8_t parts)
{
    const bool fog = (parts & FIXED_EPILOGUE_FOG) != 0;
    const bool alphaTest = (parts & FIXED_EPILOGUE_ALPHA_TEST) != 0;
    std::string source = "\n";
    if (alphaTest) {
        source += R"(uniform int kvAlphaFunc;
uniform float kvAlphaRef;
)";
    }
    source += "uniform int kvAlphaTarget;\n";
    if (fog) {
        source += R"(uniform int kvFogMode;
uniform vec4 kvFogParams;
uniform vec3 kvFogColor;
)";
    }
    if (alphaTest) {
        // Alpha is rounded to a whole number from 0 to 255 before comparing, so kvAlphaRef must be
        // on that scale: 0.5 becomes floor(127.5 + 0.5) = 128. Function numbers outside 1 to 7
        // pass.
        source += R"(bool kv_alpha_passes(float alpha)
{
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    float r = kvAlphaRef;
    if (kvAlphaFunc == 1) return false;
    if (kvAlphaFunc == 2) return a < r;
    if (kvAlphaFunc == 3) return a == r;
    if (kvAlphaFunc == 4) return a <= r;
    if (kvAlphaFunc == 5) return a > r;
    if (kvAlphaFunc == 6) return a != r;
    if (kvAlphaFunc == 7) return a >= r;
    return true;
}
)";
    }
    source += "vec4 kv_finish_pixel(vec4 color)\n{\n";
    if (fog) {
        // kept is the share of the pixel's own colour that remains. Linear fog from 20 to 100 has
        // params x 100 and y 0.0125, so depth 60 keeps 40 * 0.0125 = 0.5. The w-based depth
        // inverts gl_FragCoord.w, which holds 1 / w. Alpha is left alone, so fog never changes the
        // alpha test below.
        source += R"(    if (kvFogMode != 0) {
        float depth = kvFogParams.w != 0.0 ? 1.0 / gl_FragCoord.w : gl_FragCoord.z;
        float kept;
        if (kvFogMode == 3) {
            kept = (kvFogParams.x - depth) * kvFogParams.y;
        } else if (kvFogMode == 1) {
            kept = exp(-depth * kvFogParams.z);
        } else {
            float d = depth * kvFogParams.z;
            kept = exp(-d * d);
        }
        color.rgb = mix(kvFogColor, color.rgb, clamp(kept, 0.0, 1.0));
    }
)";
    }
    if (alphaTest) {
        source += R"(    if (!kv_alpha_passes(color.a)) {
        discard;
    }
)";
    }
    source += R"(    return kvAlphaTarget != 0 ? vec4(color.a, 0.0, 0.0, color.a) : color;
}
)";
    return source;
}

} // namespace

const std::string& GlProgramEpilogue::vertex()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    static const std::string source = vertexSource(true);
    return source;
}

const std::string& GlProgramEpilogue::pixel()
{
    static const std::string source = pixelSource(EVERY_PIXEL_PART);
    return source;
}

std::string GlProgramEpilogue::vertex(bool clipPlanes)
{
    return clipPlanes ? vertex() : vertexSource(false);
}

std::string GlProgramEpilogue::pixel(uint8_t parts)
{
    // Bits outside the two known parts are ignored when choosing the cached full text.
    return (parts & EVERY_PIXEL_PART) == EVERY_PIXEL_PART ? pixel() : pixelSource(parts);
}

bool GlProgramEpilogue::clipPlanesOn(const GfxStateStore& state)
{
    // With one plane the mask is (1 << 1) - 1 = 1, so a state of 2, the second plane alone, counts
    // as off.
    return (state.renderState(GFX_RS_CLIPPLANEENABLE) & ((1u << CLIP_PLANES) - 1)) != 0;
}

int32_t GlProgramEpilogue::fogMode(const GfxStateStore& state)
{
    if (state.renderState(GFX_RS_FOGENABLE) == 0) {
        return 0;
    }
    const uint32_t table = state.renderState(GFX_RS_FOGTABLEMODE);
    // The state's value goes on unchanged as the mode number, so it has to match the numbers the
    // fog GLSL compares with.
    return table == GFX_FOG_EXP || table == GFX_FOG_EXP2 || table == GFX_FOG_LINEAR ? static_cast<int32_t>(table) : 0;
}

uint32_t GlProgramEpilogue::alphaFunc(const GfxStateStore& state)
{
    return state.renderState(GFX_RS_ALPHATESTENABLE) != 0 ? state.renderState(GFX_RS_ALPHAFUNC)
                                                          : static_cast<uint32_t>(GFX_CMP_ALWAYS);
}

bool GlProgramEpilogue::alphaTestRejects(uint32_t func)
{
    // The range test relies on the comparison values being consecutive.
    return func >= GFX_CMP_NEVER && func <= GFX_CMP_GREATEREQUAL;
}

std::string GlProgramEpilogue::translatedVertexMain()
{
    return vertex() + "void main()\n{\n    " + GlShaderTranslation::STAGE_ENTRY
        + "();\n    kv_finish_vertex(gl_Position);\n}\n";
}

std::string GlProgramEpilogue::translatedPixelMain(bool fragData)
{
    const std::string output = fragData ? "gl_FragData[0]" : "gl_FragColor";
    // The entry function must have written the output by now, as it is read back and replaced.
    // With gl_FragData only element 0 goes through the epilogue.
    return pixel() + "void main()\n{\n    " + GlShaderTranslation::STAGE_ENTRY + "();\n    " + output
        + " = kv_finish_pixel(" + output + ");\n}\n";
}

} // namespace kv::platform
