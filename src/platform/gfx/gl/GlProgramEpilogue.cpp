#include "platform/gfx/gl/GlProgramEpilogue.h"

#include "platform/gfx/gl/GlShaderTranslation.h"

namespace kv::platform {

const std::string& GlProgramEpilogue::vertex()
{
    static const std::string source = R"(
uniform vec4 kvClipPlanes[6];
uniform vec4 kvPositionFixup;
out float gl_ClipDistance[6];
void kv_finish_vertex(vec4 clipInput)
{
    for (int i = 0; i < 6; ++i) {
        gl_ClipDistance[i] = dot(kvClipPlanes[i], clipInput);
    }
    vec4 position = gl_Position;
    position.y = -position.y;
    position.xy += kvPositionFixup.xy * position.w;
    gl_Position = position;
}
)";
    return source;
}

const std::string& GlProgramEpilogue::pixel()
{
    static const std::string source = R"(
uniform int kvAlphaFunc;
uniform float kvAlphaRef;
uniform int kvAlphaTarget;
uniform int kvFogMode;
uniform vec4 kvFogParams;
uniform vec3 kvFogColor;
bool kv_alpha_passes(float alpha)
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
vec4 kv_finish_pixel(vec4 color)
{
    if (kvFogMode != 0) {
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
    if (!kv_alpha_passes(color.a)) {
        discard;
    }
    return kvAlphaTarget != 0 ? vec4(color.a, 0.0, 0.0, color.a) : color;
}
)";
    return source;
}

std::string GlProgramEpilogue::translatedVertexMain()
{
    return vertex() + "void main()\n{\n    " + GlShaderTranslation::STAGE_ENTRY
        + "();\n    kv_finish_vertex(gl_Position);\n}\n";
}

std::string GlProgramEpilogue::translatedPixelMain(bool fragData)
{
    const std::string output = fragData ? "gl_FragData[0]" : "gl_FragColor";
    return pixel() + "void main()\n{\n    " + GlShaderTranslation::STAGE_ENTRY + "();\n    " + output
        + " = kv_finish_pixel(" + output + ");\n}\n";
}

} // namespace kv::platform
