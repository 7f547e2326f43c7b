/*
 * Condenses the device state into the two small records that select a generated vertex and pixel
 * stage. The vertex key is filled in a fixed order: the declaration comes first, because the
 * colour sources and the stages' coordinate sets are then checked against what the vertex turned
 * out to have. The pixel key walks the texture stages up to the first disabled one and rewrites
 * operations that would read a texture that is not bound. Both functions only read the store and
 * keep nothing between calls.
 */
#include "platform/gfx/gl/GlFixedFunctionState.h"

#include "platform/gfx/gl/GlPipeline.h"
#include "platform/gfx/gl/GlProgramEpilogue.h"

#include <cstring>

namespace kv::platform {

namespace {

// Counts components, not bytes: two shorts give 2 just as two floats do. Types not named here
// count as a full vector of 4.
uint8_t components(GfxDeclType type)
{
    switch (type) {
    case GFX_DECLTYPE_FLOAT1: return 1;
    case GFX_DECLTYPE_FLOAT2:
    case GFX_DECLTYPE_SHORT2: return 2;
    case GFX_DECLTYPE_FLOAT3: return 3;
    default: return 4;
    }
}

// A material source names a vertex colour only when colour vertex is on and
// the vertex has that colour; otherwise the material serves.
uint8_t colorSource(const GfxStateStore& state, GfxRenderState which, const GlFixedVertexKey& key)
{
    if (state.renderState(GFX_RS_COLORVERTEX) == 0) {
        return FIXED_SOURCE_MATERIAL;
    }
    // Reads the key's colour flags, so the declaration must have been walked before. With COLOR2
    // asked for and no second colour in the vertex, the result is FIXED_SOURCE_MATERIAL.
    switch (state.renderState(which)) {
    case GFX_MCS_COLOR1: return key.hasColor0 != 0 ? FIXED_SOURCE_DIFFUSE : FIXED_SOURCE_MATERIAL;
    case GFX_MCS_COLOR2: return key.hasColor1 != 0 ? FIXED_SOURCE_SPECULAR : FIXED_SOURCE_MATERIAL;
    default: return FIXED_SOURCE_MATERIAL;
    }
}

uint8_t lightKind(GfxLightType type)
{
    switch (type) {
    case GFX_LIGHT_POINT: return FIXED_LIGHT_POINT;
    case GFX_LIGHT_SPOT: return FIXED_LIGHT_SPOT;
    case GFX_LIGHT_DIRECTIONAL: return FIXED_LIGHT_DIRECTIONAL;
    }
    // Reached only by a value outside the three named types; such a light counts as off.
    return FIXED_LIGHT_OFF;
}

// An operation that reads a texture argument the stage has no texture for
// passes CURRENT on instead: the games' stage setups count on it (a stage
// set to modulate with a texture that is only sometimes bound).
bool readsMissingTexture(uint8_t op, uint8_t arg0, uint8_t arg1, uint8_t arg2)
{
    // The low four bits name the source and the bits above are modifiers, so a complemented or
    // alpha-replicated texture argument still counts as reading the texture.
    const auto texture = [](uint8_t arg) { return (arg & 0x0F) == GFX_TA_TEXTURE; };
    // Only SELECTARG2 ignores argument 1, only SELECTARG1 ignores argument 2, and argument 0
    // matters to MULTIPLYADD and LERP alone. SELECTARG1 with DIFFUSE first and TEXTURE second is
    // therefore left as it is.
    return (texture(arg1) && op != GFX_TOP_SELECTARG2) || (texture(arg2) && op != GFX_TOP_SELECTARG1)
        || (texture(arg0) && (op == GFX_TOP_MULTIPLYADD || op == GFX_TOP_LERP));
}

uint8_t textureKind(const GfxBaseTexture* texture)
{
    if (texture == nullptr) {
        return FIXED_TEXTURE_NONE;
    }
    switch (texture->resourceType()) {
    case GFX_RESOURCE_TEXTURE: return FIXED_TEXTURE_2D;
    case GFX_RESOURCE_CUBETEXTURE: return FIXED_TEXTURE_CUBE;
    default: return FIXED_TEXTURE_NONE;
    }
}

} // namespace

GlFixedVertexKey GlFixedFunctionState::vertexKey(const GfxStateStore& state)
{
    GlFixedVertexKey key;
    // The key has no initializers, and the branches below leave fields unwritten. Zero is the
    // meaning they rely on: lighting off, no such colour, coordinate set absent.
    std::memset(&key, 0, sizeof(key));
    if (const GfxVertexDeclaration* declaration = state.declaration()) {
        for (const GfxVertexElement& element : declaration->elements()) {
            if (glAttributeOf(element.usage, element.usageIndex) == GL_ATTRIBUTE_NONE) {
                continue; // the device feeds it to no program
            }
            switch (element.usage) {
            case GFX_DECLUSAGE_NORMAL: key.hasNormal = 1; break;
            // The conditional picks which field is assigned: index 0 sets hasColor0, and any other
            // index that got past the attribute check sets hasColor1.
            case GFX_DECLUSAGE_COLOR: (element.usageIndex == 0 ? key.hasColor0 : key.hasColor1) = 1; break;
            case GFX_DECLUSAGE_TEXCOORD:
                // Guards the write below, as texcoordSize has only FIXED_STAGES entries.
                if (element.usageIndex < FIXED_STAGES) {
                    key.texcoordSize[element.usageIndex] = components(element.type);
                }
                break;
            default: break;
            }
        }
    }
    if (state.renderState(GFX_RS_LIGHTING) != 0) {
        key.lighting = 1;
        key.specular = state.renderState(GFX_RS_SPECULARENABLE) != 0 ? 1 : 0;
        // Uses the specular field written just above, so the order matters. With specular off it
        // stays 0, and switching LOCALVIEWER then makes no new key.
        key.localViewer = key.specular != 0 && state.renderState(GFX_RS_LOCALVIEWER) != 0 ? 1 : 0;
        key.normalizeNormals = state.renderState(GFX_RS_NORMALIZENORMALS) != 0 ? 1 : 0;
        key.diffuseSource = colorSource(state, GFX_RS_DIFFUSEMATERIALSOURCE, key);
        key.ambientSource = colorSource(state, GFX_RS_AMBIENTMATERIALSOURCE, key);
        key.specularSource = key.specular != 0 ? colorSource(state, GFX_RS_SPECULARMATERIALSOURCE, key) : 0;
        key.emissiveSource = colorSource(state, GFX_RS_EMISSIVEMATERIALSOURCE, key);
        for (int32_t light = 0; light < FIXED_LIGHTS; ++light) {
            // The type of a disabled light is not looked at, so states that differ only there
            // share a key.
            key.lights[light] = state.lightEnabled(light) ? lightKind(state.light(light).type) : uint8_t {FIXED_LIGHT_OFF};
        }
    }
    for (int32_t stage = 0; stage < FIXED_STAGES; ++stage) {
        const uint32_t set = state.textureStageState(stage, GFX_TSS_TEXCOORDINDEX) & 0xFFFF;
        // The range test has to come first: it keeps the array read beside it within bounds. A
        // stage that fails either test also keeps a zero transform.
        if (set >= FIXED_STAGES || key.texcoordSize[set] == 0) {
            key.stageTexcoord[stage] = GlFixedVertexKey::NO_TEXCOORD;
            continue;
        }
        key.stageTexcoord[stage] = static_cast<uint8_t>(set);
        // Only the low byte is taken as the count, and it is capped at the four components a
        // coordinate can have: 5 becomes 4, while 2 stays 2.
        const uint32_t kept = state.textureStageState(stage, GFX_TSS_TEXTURETRANSFORMFLAGS) & 0xFF;
        key.stageTransform[stage] = static_cast<uint8_t>(kept > 4 ? 4 : kept);
    }
    key.clipPlanes = GlProgramEpilogue::clipPlanesOn(state) ? 1 : 0;
    return key;
}

GlFixedPixelKey GlFixedFunctionState::pixelKey(const GfxStateStore& state)
{
    GlFixedPixelKey key;
    std::memset(&key, 0, sizeof(key));
    for (int32_t stage = 0; stage < FIXED_STAGES; ++stage) {
        const auto value = [&](GfxTextureStageState which) {
            return static_cast<uint8_t>(state.textureStageState(stage, which) & 0xFF);
        };
        GlFixedPixelStage& entry = key.stages[stage];
        // The operation is read before anything else, and DISABLE is stored as 0. Arguments left
        // over in a disabled stage thus never reach the key: with stage 1 disabled, stages 1 to 7
        // are all zero bytes whatever the state holds there.
        entry.colorOp = value(GFX_TSS_COLOROP);
        if (entry.colorOp == GFX_TOP_DISABLE) {
            entry.colorOp = 0;
            break;
        }
        entry.colorArg0 = value(GFX_TSS_COLORARG0);
        entry.colorArg1 = value(GFX_TSS_COLORARG1);
        entry.colorArg2 = value(GFX_TSS_COLORARG2);
        entry.alphaOp = value(GFX_TSS_ALPHAOP);
        entry.alphaArg0 = value(GFX_TSS_ALPHAARG0);
        entry.alphaArg1 = value(GFX_TSS_ALPHAARG1);
        entry.alphaArg2 = value(GFX_TSS_ALPHAARG2);
        entry.resultArg = value(GFX_TSS_RESULTARG);
        entry.texture = textureKind(state.texture(stage));
        if (entry.texture == FIXED_TEXTURE_NONE) {
            // MODULATE of TEXTURE and DIFFUSE with nothing bound becomes SELECTARG1 of CURRENT, so
            // the stage hands the running colour on. In stage 0 that is the diffuse colour.
            if (readsMissingTexture(entry.colorOp, entry.colorArg0, entry.colorArg1, entry.colorArg2)) {
                entry.colorOp = GFX_TOP_SELECTARG1;
                entry.colorArg1 = GFX_TA_CURRENT;
            }
            // Colour and alpha are judged apart, so one may be rewritten and the other kept. A
            // disabled alpha operation needs no rewriting, since the generated stage passes
            // current.a on for it.
            if (entry.alphaOp != GFX_TOP_DISABLE
                && readsMissingTexture(entry.alphaOp, entry.alphaArg0, entry.alphaArg1, entry.alphaArg2)) {
                entry.alphaOp = GFX_TOP_SELECTARG1;
                entry.alphaArg1 = GFX_TA_CURRENT;
            }
        }
    }
    // Not tied to lighting as in the vertex key: the pixel stage adds the second colour for unlit
    // vertices too.
    key.specular = state.renderState(GFX_RS_SPECULARENABLE) != 0 ? 1 : 0;
    // The two bits are independent, so fog and a rejecting alpha test together give 3. Only the
    // comparison function is asked about here, so a change of the reference value makes no new
    // key.
    key.epilogue = static_cast<uint8_t>((GlProgramEpilogue::fogMode(state) != 0 ? FIXED_EPILOGUE_FOG : 0) |
        (GlProgramEpilogue::alphaTestRejects(GlProgramEpilogue::alphaFunc(state)) ? FIXED_EPILOGUE_ALPHA_TEST : 0));
    return key;
}

} // namespace kv::platform
