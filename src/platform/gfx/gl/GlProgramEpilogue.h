// What the device does to every program's output, fixed-function or
// translated, written once as GLSL that each vertex and pixel stage appends:
// user clip planes, the y flip and half-pixel shift of positions (surface row
// 0 is the top row and pixel centres sit on whole coordinates), then, per
// pixel, table fog, the alpha test and the alpha-only target layout.
//
// A vertex stage ends with kv_finish_vertex(clip input) once gl_Position is
// written; the clip input is the world position under the fixed pipeline and
// the clip-space position under a vertex shader. A pixel stage writes
// kv_finish_pixel(colour) as its final colour.
#pragma once

#include <cstdint>
#include <string>

namespace kv::platform {

class GfxStateStore;

class GlProgramEpilogue {
public:
    // The device offers one user clip plane (its caps say so, and the mirror
    // passes need no more). Each distance a program writes is computed and
    // carried for every vertex whether its plane is on or not, so programs
    // write only that one.
    static constexpr int CLIP_PLANES = 1;

    // Uniform names the pipeline fills.
    static constexpr const char* CLIP_PLANES_UNIFORM = "kvClipPlanes";
    static constexpr const char* POSITION_FIXUP_UNIFORM = "kvPositionFixup";
    static constexpr const char* ALPHA_FUNC_UNIFORM = "kvAlphaFunc";
    static constexpr const char* ALPHA_REF_UNIFORM = "kvAlphaRef";
    static constexpr const char* ALPHA_TARGET_UNIFORM = "kvAlphaTarget";
    static constexpr const char* FOG_MODE_UNIFORM = "kvFogMode";     // 0 none, 1 exp, 2 exp2, 3 linear
    static constexpr const char* FOG_PARAMS_UNIFORM = "kvFogParams"; // end, 1 / (end - start), density, w-based
    static constexpr const char* FOG_COLOR_UNIFORM = "kvFogColor";

    // Everything: what translated stages append.
    static const std::string& vertex();
    static const std::string& pixel();
    // Only the parts the state asks for: a vertex stage without clip
    // distances when no user plane is on; a pixel stage with the fog and the
    // alpha test of `parts` (GlFixedEpilogue bits). The uniforms of a part
    // left out do not exist in the program.
    static std::string vertex(bool clipPlanes);
    static std::string pixel(uint8_t parts);

    // What the state asks of the epilogue: any user clip plane on; the fog
    // mode (0 when fog is off or its table mode is none the pipeline
    // offers); the alpha test's comparison (GFX_CMP_ALWAYS when it is off).
    static bool clipPlanesOn(const GfxStateStore& state);
    static int32_t fogMode(const GfxStateStore& state);
    static uint32_t alphaFunc(const GfxStateStore& state);
    // Whether a comparison can reject a pixel: the ones from never to
    // greater-or-equal; always, and values no comparison has, keep all.
    static bool alphaTestRejects(uint32_t func);

    // The main of a translated stage: runs the shader, then the epilogue.
    // `fragData` when the pixel shader writes gl_FragData instead of
    // gl_FragColor.
    static std::string translatedVertexMain();
    static std::string translatedPixelMain(bool fragData);
};

} // namespace kv::platform
