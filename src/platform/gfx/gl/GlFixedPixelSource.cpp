/*
 * Writes the GLSL text of a pixel stage from its key: the uniforms, the epilogue's code, then a
 * main with one block for each active stage. For each block appendStage takes the operands from
 * argument() and the formula from operation(). These helpers spell out variable names such as
 * current, temp and tex that generate() declares in main, so a name changed in one place must
 * change in the others. The closing call to kv_finish_pixel relies on the text that
 * GlProgramEpilogue supplies.
 */
#include "platform/gfx/gl/GlFixedPixelSource.h"

#include "platform/gfx/GfxTextureStates.h"
#include "platform/gfx/gl/GlProgramEpilogue.h"

namespace kv::platform {

namespace {

// An argument as a vec4: its source, complemented and alpha-replicated as
// its modifier bits say.
std::string argument(uint8_t value)
{
    std::string source;
    switch (value & 0x0F) {
    case GFX_TA_DIFFUSE: source = "diffuse"; break;
    case GFX_TA_CURRENT: source = "current"; break;
    case GFX_TA_TEXTURE: source = "tex"; break;
    case GFX_TA_TFACTOR: source = "kvTextureFactor"; break;
    case GFX_TA_SPECULAR: source = "specular"; break;
    case GFX_TA_TEMP: source = "temp"; break;
    default: source = "vec4(1.0)"; break; // per-stage constants are not offered
    }
    // The complement is applied before the alpha replication. With both bits set, DIFFUSE becomes
    // vec4((vec4(1.0) - diffuse).a), the inverted alpha in every channel.
    if ((value & GFX_TA_COMPLEMENT) != 0) {
        source = "(vec4(1.0) - " + source + ")";
    }
    if ((value & GFX_TA_ALPHAREPLICATE) != 0) {
        source = "vec4(" + source + ".a)";
    }
    return source;
}

// The expression of operation `op` over arguments a0, a1, a2 (vec4), for
// the components in `part` (".rgb" or ".a").
std::string operation(uint8_t op, const std::string& part)
{
    const std::string a0 = "a0" + part;
    const std::string a1 = "a1" + part;
    const std::string a2 = "a2" + part;
    // The factor weighs a1 and the rest goes to a2: a factor of 0.25 gives a1 * 0.25 + a2 * 0.75.
    // The text has no outer parentheses, which is fine only because appendStage wraps the whole
    // expression in vec3() or float().
    const auto blend = [&](const std::string& factor) {
        return a1 + " * " + factor + " + " + a2 + " * (1.0 - " + factor + ")";
    };
    switch (op) {
    case GFX_TOP_SELECTARG2: return a2;
    case GFX_TOP_MODULATE: return a1 + " * " + a2;
    case GFX_TOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case GFX_TOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case GFX_TOP_ADD: return a1 + " + " + a2;
    // The bias makes 0.5 the neutral value: adding 0.5 leaves the other argument as it was, and
    // smaller values darken.
    case GFX_TOP_ADDSIGNED: return a1 + " + " + a2 + " - 0.5";
    case GFX_TOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - 0.5)";
    case GFX_TOP_SUBTRACT: return a1 + " - " + a2;
    // For inputs from 0 to 1 the sum cannot exceed 1: 0.5 and 0.5 give 0.75.
    case GFX_TOP_ADDSMOOTH: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case GFX_TOP_BLENDDIFFUSEALPHA: return blend("diffuse.a");
    case GFX_TOP_BLENDTEXTUREALPHA: return blend("tex.a");
    case GFX_TOP_BLENDFACTORALPHA: return blend("kvTextureFactor.a");
    case GFX_TOP_BLENDCURRENTALPHA: return blend("current.a");
    // Here a1 is taken as already multiplied by its alpha, so only a2 is weighted.
    case GFX_TOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - tex.a)";
    // Written as a1.a and not with the part suffix, because the scalar alpha is wanted in the
    // colour formula as well.
    case GFX_TOP_MODULATEALPHA_ADDCOLOR: return a1 + " + a1.a * " + a2;
    case GFX_TOP_MODULATECOLOR_ADDALPHA: return a1 + " * " + a2 + " + a1.a";
    case GFX_TOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - a1.a) * " + a2 + " + " + a1;
    case GFX_TOP_MODULATEINVCOLOR_ADDALPHA: return "(1.0 - " + a1 + ") * " + a2 + " + a1.a";
    // The suffix is ignored, as the result is one scalar that vec3() spreads over the channels.
    // Taking off 0.5 and multiplying by 4 equals expanding both vectors to the range -1 to 1: two
    // arguments of (0.5, 0.5, 1.0) give 4 * 0.25 = 1.
    case GFX_TOP_DOTPRODUCT3: return "4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5)";
    case GFX_TOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
    case GFX_TOP_LERP: return a0 + " * " + a1 + " + (1.0 - " + a0 + ") * " + a2;
    default: return a1; // SELECTARG1, and what the pipeline does not offer
    }
}

void appendStage(std::string& out, const GlFixedPixelStage& stage, int32_t index)
{
    const std::string n = std::to_string(index);
    out += "    // stage " + n + "\n";
    // The variable tex is assigned in every stage, also without a texture; otherwise a stage would
    // see the sample of the stage before it.
    switch (stage.texture) {
    case FIXED_TEXTURE_2D: out += "    tex = texture2D(kvTexture" + n + ", gl_TexCoord[" + n + "].xy);\n"; break;
    case FIXED_TEXTURE_CUBE: out += "    tex = textureCube(kvTexture" + n + ", gl_TexCoord[" + n + "].xyz);\n"; break;
    default: out += "    tex = vec4(1.0);\n"; break;
    }
    // The braces give colour and alpha a scope each, since both declare their own a0, a1 and a2.
    out += "    {\n";
    out += "        vec4 a0 = " + argument(stage.colorArg0) + ";\n";
    out += "        vec4 a1 = " + argument(stage.colorArg1) + ";\n";
    out += "        vec4 a2 = " + argument(stage.colorArg2) + ";\n";
    // The result goes to color and not yet to current, so the alpha block below still reads the
    // value the stage started with.
    out += "        color = vec3(" + operation(stage.colorOp, ".rgb") + ");\n";
    out += "    }\n";
    out += "    {\n";
    // Tested before the alpha operation, which a dot product overrides. All channels of color are
    // equal here, so .r stands for any of them.
    if (stage.colorOp == GFX_TOP_DOTPRODUCT3) {
        out += "        alpha = color.r;\n"; // the dot product reaches every channel
    } else if (stage.alphaOp == GFX_TOP_DISABLE || stage.alphaOp == 0) {
        out += "        alpha = current.a;\n";
    } else {
        out += "        vec4 a0 = " + argument(stage.alphaArg0) + ";\n";
        out += "        vec4 a1 = " + argument(stage.alphaArg1) + ";\n";
        out += "        vec4 a2 = " + argument(stage.alphaArg2) + ";\n";
        out += "        alpha = float(" + operation(stage.alphaOp, ".a") + ");\n";
    }
    out += "    }\n";
    // Only TEMP selects temp; any other value writes current. A stage that writes temp leaves
    // current for the next one to read. The std::string is needed because two character pointers
    // cannot be added.
    out += std::string("    ") + (stage.resultArg == GFX_TA_TEMP ? "temp" : "current")
        + " = clamp(vec4(color, alpha), 0.0, 1.0);\n";
}

} // namespace

std::string GlFixedPixelSource::generate(const GlFixedPixelKey& key)
{
    // The version line has to precede all other code. GLSL 1.30 still offers gl_Color, gl_TexCoord
    // and texture2D, which the generated code uses.
    std::string out = "#version 130\n";
    // The stages are walked twice because samplers must be declared outside main. Both loops have
    // to stop at the same stage, or the body could name a sampler that was never declared.
    for (int32_t stage = 0; stage < FIXED_STAGES; ++stage) {
        const GlFixedPixelStage& entry = key.stages[stage];
        if (entry.colorOp == 0 || entry.colorOp == GFX_TOP_DISABLE) {
            break;
        }
        if (entry.texture == FIXED_TEXTURE_2D) {
            out += "uniform sampler2D kvTexture" + std::to_string(stage) + ";\n";
        } else if (entry.texture == FIXED_TEXTURE_CUBE) {
            out += "uniform samplerCube kvTexture" + std::to_string(stage) + ";\n";
        }
    }
    out += "uniform vec4 kvTextureFactor;\n";
    // Placed ahead of main because GLSL wants a function declared before it is called.
    out += GlProgramEpilogue::pixel(key.epilogue);
    out += "void main()\n{\n";
    out += "    vec4 diffuse = gl_Color;\n";
    out += "    vec4 specular = gl_SecondaryColor;\n";
    // With no active stage the loop below adds nothing, and the diffuse colour itself goes on to
    // the end.
    out += "    vec4 current = diffuse;\n";
    out += "    vec4 temp = vec4(0.0);\n";
    out += "    vec4 tex;\n";
    out += "    vec3 color;\n";
    out += "    float alpha;\n";
    for (int32_t stage = 0; stage < FIXED_STAGES; ++stage) {
        const GlFixedPixelStage& entry = key.stages[stage];
        if (entry.colorOp == 0 || entry.colorOp == GFX_TOP_DISABLE) {
            break;
        }
        appendStage(out, entry, stage);
    }
    // Added before kv_finish_pixel, so the epilogue works on the sum. Only rgb changes: 0.8 plus
    // 0.5 is held at 1.0, and alpha stays as the stages left it.
    if (key.specular != 0) {
        out += "    current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    }
    out += "    gl_FragColor = kv_finish_pixel(current);\n";
    out += "}\n";
    return out;
}

} // namespace kv::platform
