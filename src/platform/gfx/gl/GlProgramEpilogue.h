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

#include <string>

namespace kv::platform {

class GlProgramEpilogue {
public:
    static constexpr int CLIP_PLANES = 6;

    // Uniform names the pipeline fills.
    static constexpr const char* CLIP_PLANES_UNIFORM = "kvClipPlanes";
    static constexpr const char* POSITION_FIXUP_UNIFORM = "kvPositionFixup";
    static constexpr const char* ALPHA_FUNC_UNIFORM = "kvAlphaFunc";
    static constexpr const char* ALPHA_REF_UNIFORM = "kvAlphaRef";
    static constexpr const char* ALPHA_TARGET_UNIFORM = "kvAlphaTarget";
    static constexpr const char* FOG_MODE_UNIFORM = "kvFogMode";     // 0 none, 1 exp, 2 exp2, 3 linear
    static constexpr const char* FOG_PARAMS_UNIFORM = "kvFogParams"; // end, 1 / (end - start), density, w-based
    static constexpr const char* FOG_COLOR_UNIFORM = "kvFogColor";

    static const std::string& vertex();
    static const std::string& pixel();

    // The main of a translated stage: runs the shader, then the epilogue.
    // `fragData` when the pixel shader writes gl_FragData instead of
    // gl_FragColor.
    static std::string translatedVertexMain();
    static std::string translatedPixelMain(bool fragData);
};

} // namespace kv::platform
