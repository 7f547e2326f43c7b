/*
 * Translates the device's render and sampler states into GL calls. Each function takes the current
 * values from the state store rather than as arguments, so the store must hold a new value before
 * the matching call is made. States that share a GL call form a group, and naming one member of a
 * group sends the whole group again. The single-state entry point picks the group, and the full
 * pass runs it once for each group. Depth bias and colour mask also depend on the target, so they
 * go stale when its traits change, even if no state did.
 */
#include "platform/gfx/gl/GlStateApplier.h"

#include "platform/gfx/gl/GlProgramEpilogue.h"

#include <algorithm>
#include <cmath>

namespace kv::platform {

namespace {

// A value without a case becomes GL_ONE. The two BOTH... values have none here because blendPair
// resolves them first when they arrive as the source factor.
GLenum blendFactor(uint32_t blend)
{
    switch (blend) {
    case GFX_BLEND_ZERO: return GL_ZERO;
    case GFX_BLEND_ONE: return GL_ONE;
    case GFX_BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case GFX_BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case GFX_BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case GFX_BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GFX_BLEND_DESTALPHA: return GL_DST_ALPHA;
    case GFX_BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case GFX_BLEND_DESTCOLOR: return GL_DST_COLOR;
    case GFX_BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case GFX_BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case GFX_BLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case GFX_BLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

GLenum blendEquation(uint32_t op)
{
    switch (op) {
    case GFX_BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case GFX_BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case GFX_BLENDOP_MIN: return GL_MIN;
    case GFX_BLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set both factors through the source one.
void blendPair(uint32_t source, uint32_t destination, GLenum* glSource, GLenum* glDestination)
{
    // Only the source is tested, and a BOTH... source makes the destination state irrelevant:
    // BOTHSRCALPHA with a destination of ZERO still gives GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA.
    if (source == GFX_BLEND_BOTHSRCALPHA) {
        *glSource = GL_SRC_ALPHA;
        *glDestination = GL_ONE_MINUS_SRC_ALPHA;
    } else if (source == GFX_BLEND_BOTHINVSRCALPHA) {
        *glSource = GL_ONE_MINUS_SRC_ALPHA;
        *glDestination = GL_SRC_ALPHA;
    } else {
        *glSource = blendFactor(source);
        *glDestination = blendFactor(destination);
    }
}

// The names cross over: GL's plain GL_INCR and GL_DECR are the saturating forms, and the device's
// plain INCR and DECR are the wrapping ones. In an 8-bit buffer, INCRSAT leaves 255 at 255 while
// INCR takes it to 0. Unlisted values keep the stored stencil.
GLenum stencilOp(uint32_t op)
{
    switch (op) {
    case GFX_STENCILOP_ZERO: return GL_ZERO;
    case GFX_STENCILOP_REPLACE: return GL_REPLACE;
    case GFX_STENCILOP_INCRSAT: return GL_INCR;
    case GFX_STENCILOP_DECRSAT: return GL_DECR;
    case GFX_STENCILOP_INVERT: return GL_INVERT;
    case GFX_STENCILOP_INCR: return GL_INCR_WRAP;
    case GFX_STENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

void enable(GLenum capability, bool on)
{
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

// Reorders packed ARGB into the R, G, B, A order GL takes, scaled to 0..1. For example 0x80FF0000
// gives 1, 0, 0 and about 0.502. Alpha needs no mask because the shift of an unsigned value leaves
// only its top byte.
void unpackColor(uint32_t argb, float out[4])
{
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// Factors and equations, sent only when one of them changed: some drivers
// rebuild their blending for every such call.
void applyBlendFactors(const GfxStateStore& store)
{
    GLenum source = GL_ONE;
    GLenum destination = GL_ZERO;
    blendPair(store.renderState(GFX_RS_SRCBLEND), store.renderState(GFX_RS_DESTBLEND), &source, &destination);
    // Alpha starts as a copy of the colour settings, so the separate GL calls below also serve the
    // case where separate alpha blending is off; otherwise both factors and the equation are
    // replaced.
    GLenum sourceAlpha = source;
    GLenum destinationAlpha = destination;
    GLenum equation = blendEquation(store.renderState(GFX_RS_BLENDOP));
    GLenum equationAlpha = equation;
    if (store.renderState(GFX_RS_SEPARATEALPHABLENDENABLE) != 0) {
        blendPair(store.renderState(GFX_RS_SRCBLENDALPHA), store.renderState(GFX_RS_DESTBLENDALPHA), &sourceAlpha,
            &destinationAlpha);
        equationAlpha = blendEquation(store.renderState(GFX_RS_BLENDOPALPHA));
    }
    glBlendFuncSeparate(source, destination, sourceAlpha, destinationAlpha);
    glBlendEquationSeparate(equation, equationAlpha);
}

// Supplies the constant that GL_CONSTANT_COLOR and its inverse read; it is separate GL state, so
// it need not be sent again when the factors change.
void applyBlendColor(const GfxStateStore& store)
{
    float factor[4];
    unpackColor(store.renderState(GFX_RS_BLENDFACTOR), factor);
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);
}

void applyStencil(const GfxStateStore& store)
{
    enable(GL_STENCIL_TEST, store.renderState(GFX_RS_STENCILENABLE) != 0);
    // Only the low 8 bits of the reference count, so 0x1FF compares as 0xFF. Reference and read
    // mask are shared by both faces, even in two-sided mode.
    const auto reference = static_cast<GLint>(store.renderState(GFX_RS_STENCILREF) & 0xFF);
    const GLuint mask = store.renderState(GFX_RS_STENCILMASK);
    const bool twoSided = store.renderState(GFX_RS_TWOSIDEDSTENCILMODE) != 0;
    glStencilFuncSeparate(GL_FRONT, glCompareFunc(store.renderState(GFX_RS_STENCILFUNC)), reference, mask);
    glStencilOpSeparate(GL_FRONT, stencilOp(store.renderState(GFX_RS_STENCILFAIL)),
        stencilOp(store.renderState(GFX_RS_STENCILZFAIL)), stencilOp(store.renderState(GFX_RS_STENCILPASS)));
    // With two-sided mode off, the back face repeats the front face's states, so that facing makes
    // no difference. The back face must still be set then, or it would keep the values of an
    // earlier two-sided setup.
    const GfxRenderState backFunc = twoSided ? GFX_RS_CCW_STENCILFUNC : GFX_RS_STENCILFUNC;
    const GfxRenderState backFail = twoSided ? GFX_RS_CCW_STENCILFAIL : GFX_RS_STENCILFAIL;
    const GfxRenderState backZFail = twoSided ? GFX_RS_CCW_STENCILZFAIL : GFX_RS_STENCILZFAIL;
    const GfxRenderState backPass = twoSided ? GFX_RS_CCW_STENCILPASS : GFX_RS_STENCILPASS;
    glStencilFuncSeparate(GL_BACK, glCompareFunc(store.renderState(backFunc)), reference, mask);
    glStencilOpSeparate(GL_BACK, stencilOp(store.renderState(backFail)), stencilOp(store.renderState(backZFail)),
        stencilOp(store.renderState(backPass)));
    // Sets the write mask of both faces at once. GL applies it to stencil clears as well as to
    // draws.
    glStencilMask(store.renderState(GFX_RS_STENCILWRITEMASK));
}

void applyCull(const GfxStateStore& store)
{
    // Rendering is flipped vertically, so a triangle clockwise on screen is
    // counter-clockwise to GL: front faces are GL's CCW ones.
    glFrontFace(GL_CCW);
    const uint32_t cull = store.renderState(GFX_RS_CULLMODE);
    // Any value other than CW or CCW turns culling off, and the face chosen below then has no
    // effect.
    enable(GL_CULL_FACE, cull == GFX_CULL_CW || cull == GFX_CULL_CCW);
    // CULLMODE CCW removes counter-clockwise (back) faces, CW the front ones.
    glCullFace(cull == GFX_CULL_CW ? GL_FRONT : GL_BACK);
}

void applyDepthBias(const GfxStateStore& store, const GlTargetTraits& target)
{
    const float bias = gfxStateFloat(store.renderState(GFX_RS_DEPTHBIAS));
    const float slope = gfxStateFloat(store.renderState(GFX_RS_SLOPESCALEDEPTHBIAS));
    // The finite checks are needed because a NaN compares unequal to zero and would otherwise
    // switch the offset on.
    const bool on = (bias != 0.0f || slope != 0.0f) && std::isfinite(bias) && std::isfinite(slope);
    // GL has one switch for each polygon mode, and FILLMODE can select any of the three, so all
    // are kept alike and the bias survives a change to wireframe or points.
    enable(GL_POLYGON_OFFSET_FILL, on);
    enable(GL_POLYGON_OFFSET_LINE, on);
    enable(GL_POLYGON_OFFSET_POINT, on);
    if (on) {
        // The bias is a fraction of the depth range; GL counts in steps of
        // the depth buffer's resolution.
        const float units = bias * std::ldexp(1.0f, std::clamp(target.depthBits, 16, 24));
        // The slope goes through unscaled as GL's factor. A bias of -0.0001 becomes about -1678
        // units with 24 depth bits and about -6.6 with 16. The clamp treats a target reporting 0
        // bits as 16 and one reporting 32 as 24.
        glPolygonOffset(slope, units);
    }
}

void applyColorMask(const GfxStateStore& store, const GlTargetTraits& target)
{
    const uint32_t mask = store.renderState(GFX_RS_COLORWRITEENABLE);
    // On an alpha-only target the alpha bit decides both red and alpha, while green and blue stay
    // closed. A mask with only the colour bits set therefore writes nothing there.
    if (target.alphaOnly) {
        const GLboolean alpha = (mask & GFX_COLORWRITE_ALPHA) != 0 ? GL_TRUE : GL_FALSE;
        glColorMask(alpha, GL_FALSE, GL_FALSE, alpha);
        return;
    }
    glColorMask((mask & GFX_COLORWRITE_RED) != 0, (mask & GFX_COLORWRITE_GREEN) != 0,
        (mask & GFX_COLORWRITE_BLUE) != 0, (mask & GFX_COLORWRITE_ALPHA) != 0);
}

void applyClipPlanes(const GfxStateStore& store)
{
    const uint32_t enabled = store.renderState(GFX_RS_CLIPPLANEENABLE);
    // Only the distances the programs write can clip.
    for (int32_t i = 0; i < GlProgramEpilogue::CLIP_PLANES; ++i) {
        // Bit i controls clip distance i, and clear bits are disabled explicitly so that no plane
        // stays on from before: 0x5 leaves 0 and 2 on and 1 off. Bits beyond the loop's bound are
        // ignored.
        enable(GL_CLIP_DISTANCE0 + static_cast<GLenum>(i), (enabled & (1u << i)) != 0);
    }
}

} // namespace

// Shared by the depth and stencil tests. A value without a case becomes GL_ALWAYS, so an unknown
// function lets everything pass.
GLenum glCompareFunc(uint32_t func)
{
    switch (func) {
    case GFX_CMP_NEVER: return GL_NEVER;
    case GFX_CMP_LESS: return GL_LESS;
    case GFX_CMP_EQUAL: return GL_EQUAL;
    case GFX_CMP_LESSEQUAL: return GL_LEQUAL;
    case GFX_CMP_GREATER: return GL_GREATER;
    case GFX_CMP_NOTEQUAL: return GL_NOTEQUAL;
    case GFX_CMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// A type without a case is drawn as separate triangles.
GLenum glPrimitiveMode(GfxPrimitiveType type)
{
    switch (type) {
    case GFX_PRIMITIVE_POINTLIST: return GL_POINTS;
    case GFX_PRIMITIVE_LINELIST: return GL_LINES;
    case GFX_PRIMITIVE_LINESTRIP: return GL_LINE_STRIP;
    case GFX_PRIMITIVE_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLES;
    }
}

// `state` only says which setting changed; its value comes from `store`. `target` matters to the
// colour mask and depth bias alone.
void glApplyRenderState(GfxRenderState state, const GfxStateStore& store, const GlTargetTraits& target)
{
    switch (state) {
    case GFX_RS_ZENABLE:
        // Any value but GFX_ZB_FALSE enables the test. GL writes no depth while the test is
        // disabled, so turning it off also stops depth writes, whatever ZWRITEENABLE says.
        enable(GL_DEPTH_TEST, store.renderState(GFX_RS_ZENABLE) != GFX_ZB_FALSE);
        break;
    case GFX_RS_ZWRITEENABLE:
        glDepthMask(store.renderState(GFX_RS_ZWRITEENABLE) != 0 ? GL_TRUE : GL_FALSE);
        break;
    case GFX_RS_ZFUNC:
        glDepthFunc(glCompareFunc(store.renderState(GFX_RS_ZFUNC)));
        break;
    case GFX_RS_FILLMODE: {
        const uint32_t fill = store.renderState(GFX_RS_FILLMODE);
        glPolygonMode(GL_FRONT_AND_BACK, fill == GFX_FILL_POINT ? GL_POINT : fill == GFX_FILL_WIREFRAME ? GL_LINE
                                                                                                      : GL_FILL);
        break;
    }
    case GFX_RS_CULLMODE:
        applyCull(store);
        break;
    case GFX_RS_ALPHABLENDENABLE:
        enable(GL_BLEND, store.renderState(GFX_RS_ALPHABLENDENABLE) != 0);
        break;
    // Once the store holds all the new values, a call for any one of these seven is enough. The
    // stencil states below work the same way.
    case GFX_RS_SRCBLEND: case GFX_RS_DESTBLEND: case GFX_RS_BLENDOP: case GFX_RS_SEPARATEALPHABLENDENABLE:
    case GFX_RS_SRCBLENDALPHA: case GFX_RS_DESTBLENDALPHA: case GFX_RS_BLENDOPALPHA:
        applyBlendFactors(store);
        break;
    case GFX_RS_BLENDFACTOR:
        applyBlendColor(store);
        break;
    case GFX_RS_STENCILENABLE: case GFX_RS_STENCILFAIL: case GFX_RS_STENCILZFAIL: case GFX_RS_STENCILPASS:
    case GFX_RS_STENCILFUNC: case GFX_RS_STENCILREF: case GFX_RS_STENCILMASK: case GFX_RS_STENCILWRITEMASK:
    case GFX_RS_TWOSIDEDSTENCILMODE: case GFX_RS_CCW_STENCILFAIL: case GFX_RS_CCW_STENCILZFAIL:
    case GFX_RS_CCW_STENCILPASS: case GFX_RS_CCW_STENCILFUNC:
        applyStencil(store);
        break;
    case GFX_RS_COLORWRITEENABLE:
        applyColorMask(store, target);
        break;
    case GFX_RS_SCISSORTESTENABLE:
        enable(GL_SCISSOR_TEST, store.renderState(GFX_RS_SCISSORTESTENABLE) != 0);
        break;
    case GFX_RS_DEPTHBIAS: case GFX_RS_SLOPESCALEDEPTHBIAS:
        applyDepthBias(store, target);
        break;
    case GFX_RS_CLIPPLANEENABLE:
        applyClipPlanes(store);
        break;
    case GFX_RS_MULTISAMPLEANTIALIAS:
        enable(GL_MULTISAMPLE, store.renderState(GFX_RS_MULTISAMPLEANTIALIAS) != 0);
        break;
    case GFX_RS_DITHERENABLE:
        enable(GL_DITHER, store.renderState(GFX_RS_DITHERENABLE) != 0);
        break;
    case GFX_RS_POINTSIZE: {
        const float size = gfxStateFloat(store.renderState(GFX_RS_POINTSIZE));
        // GL rejects sizes of zero or less, so anything below 1, infinite or NaN is drawn at 1.
        glPointSize(std::isfinite(size) && size >= 1.0f ? size : 1.0f);
        break;
    }
    default:
        // Lighting, fog, texture factor and the rest are read by pipelines.
        break;
    }
}

void glApplyAllRenderStates(const GfxStateStore& store, const GlTargetTraits& target)
{
    // One entry stands for each group: SRCBLEND for all seven blend states, STENCILENABLE for
    // every stencil state, DEPTHBIAS for the slope too. A case added to glApplyRenderState with GL
    // state of its own needs an entry here, or a full pass will leave it out. The order is free,
    // since no entry touches another's GL state.
    const GfxRenderState states[] = {GFX_RS_ZENABLE, GFX_RS_ZWRITEENABLE, GFX_RS_ZFUNC, GFX_RS_FILLMODE,
        GFX_RS_CULLMODE, GFX_RS_ALPHABLENDENABLE, GFX_RS_SRCBLEND, GFX_RS_BLENDFACTOR, GFX_RS_STENCILENABLE, GFX_RS_COLORWRITEENABLE,
        GFX_RS_SCISSORTESTENABLE, GFX_RS_DEPTHBIAS, GFX_RS_CLIPPLANEENABLE, GFX_RS_MULTISAMPLEANTIALIAS,
        GFX_RS_DITHERENABLE, GFX_RS_POINTSIZE};
    for (GfxRenderState state : states) {
        glApplyRenderState(state, store, target);
    }
}

// Writes the states of one texture stage into a GL sampler object, whose settings replace the
// texture's own while it is bound. `maxAnisotropy` is the upper limit for filtering; at 1 or below
// the anisotropy parameter is not sent.
void glApplySampler(GLuint sampler, int32_t stage, const GfxStateStore& store, int32_t maxAnisotropy)
{
    auto address = [](uint32_t mode) -> GLint {
        switch (mode) {
        case GFX_TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case GFX_TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case GFX_TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        // Mirrors once about zero and then clamps: -0.3 reads as 0.3, and 1.5 reads the edge.
        case GFX_TADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
        }
    };
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address(store.samplerState(stage, GFX_SAMP_ADDRESSU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address(store.samplerState(stage, GFX_SAMP_ADDRESSV)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, address(store.samplerState(stage, GFX_SAMP_ADDRESSW)));
    float border[4];
    unpackColor(store.samplerState(stage, GFX_SAMP_BORDERCOLOR), border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);

    const uint32_t mag = store.samplerState(stage, GFX_SAMP_MAGFILTER);
    const uint32_t min = store.samplerState(stage, GFX_SAMP_MINFILTER);
    const uint32_t mip = store.samplerState(stage, GFX_SAMP_MIPFILTER);
    // Magnification takes no mip choice in GL, and an anisotropic filter counts as linear here.
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag == GFX_TEXF_POINT || mag == GFX_TEXF_NONE ? GL_NEAREST
                                                                                                     : GL_LINEAR);
    const bool linear = min != GFX_TEXF_POINT && min != GFX_TEXF_NONE;
    // GL folds the minification and mip filters into one value. This start value samples the base
    // level only, and it stands when the mip filter is neither point nor linear nor anisotropic.
    // Linear minification with a point mip filter gives GL_LINEAR_MIPMAP_NEAREST.
    GLint minFilter = linear ? GL_LINEAR : GL_NEAREST;
    if (mip == GFX_TEXF_POINT) {
        minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    } else if (mip == GFX_TEXF_LINEAR || mip == GFX_TEXF_ANISOTROPIC) {
        minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    const bool anisotropic = min == GFX_TEXF_ANISOTROPIC || mag == GFX_TEXF_ANISOTROPIC;
    // The cap is applied while the value is still unsigned: cast directly, 0xFFFFFFFF would turn
    // into -1 and end up as 1 instead of the limit.
    const auto requested = static_cast<int32_t>(std::min<uint32_t>(store.samplerState(stage, GFX_SAMP_MAXANISOTROPY),
        1024));
    // The inner max keeps the clamp's upper bound from falling below its lower one. With a limit
    // of 8, a request for 16 gives 8 and a request for 0 gives 1. Without an anisotropic filter 1
    // is sent, which clears an earlier setting on the same sampler.
    const float anisotropy = anisotropic ? static_cast<float>(std::clamp(requested, 1, std::max(maxAnisotropy, 1))) : 1.0f;
    if (maxAnisotropy > 1) {
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, anisotropy);
    }
    const float bias = gfxStateFloat(store.samplerState(stage, GFX_SAMP_MIPMAPLODBIAS));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, std::isfinite(bias) ? bias : 0.0f);
    // MAXMIPLEVEL names the most detailed level allowed, and level 0 is the largest, so it becomes
    // GL's minimum LOD: with 2, mipmapped sampling skips levels 0 and 1. Values above 16 are cut
    // to 16.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD,
        static_cast<float>(std::min<uint32_t>(store.samplerState(stage, GFX_SAMP_MAXMIPLEVEL), 16)));
}

} // namespace kv::platform
