/*
 * Draws a fixed table of named textures, each on its own copy of one shape, in a grid of two rows.
 * The constructor only names the references; allocate attaches those it can, and draw passes over
 * the rest, whose cells stay empty. Drawing sets the blend and stage 0 once for all copies, then
 * gives each its frame, binding and world matrix.
 */
#include "render/frame/TexturePreview.h"

#include "render/frame/MeshChunkPreview.h"
#include "render/frame/RenderCore.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureManager.h"

#include <algorithm>
#include <cmath>

namespace kv {

using namespace platform;

namespace {

struct PreviewTexture {
    const char* name;
    uint32_t flags;
};

// A row's index is also its reference's index and its cell in the grid.
constexpr std::array<PreviewTexture, TexturePreview::COUNT> TEXTURES {{
    {"preview_dds", 0},
    {"preview_photo", 0},
    {"preview_alpha", 0},
    {"preview_frames", TextureRef::ALLOCATE_ANIMATED},
    {"preview_external", 0},
    {"proc2dlightmask", 0},
    {"proclightattenuation", 0},
    {"procspecularmap", 0},
    {"procghostmap", 0},
    {"procwhitemap", 0},
}};

constexpr int32_t COLUMNS = 5;
constexpr float SCALE = 0.5f;
// The shape's own centre, which each copy moves to its cell.
constexpr float SHAPE_CENTRE_X = -0.45f;
constexpr int32_t ADDRESS_WRAP = 1;
constexpr int32_t BLEND_ALPHA = 2;

// Scales the shape and moves its centre to the cell. Index 7 is column 2 of the lower row, so x is
// 0 and y is -0.7; the translation 0 + 0.5 * 0.45 = 0.225 cancels the scaled centre at -0.225.
GfxMatrix cellTransform(int32_t index)
{
    const float x = -0.8f + 0.4f * static_cast<float>(index % COLUMNS);
    const float y = index < COLUMNS ? 0.7f : -0.7f;
    GfxMatrix world;
    world.at(0, 0) = SCALE;
    world.at(1, 1) = SCALE;
    world.at(3, 0) = x - SCALE * SHAPE_CENTRE_X;
    world.at(3, 1) = y;
    return world;
}

} // namespace

TexturePreview::TexturePreview()
{
    for (size_t i = 0; i < TEXTURES.size(); ++i)
        references_[i].setup(TEXTURES[i].name, TextureRef::KIND_2D, ADDRESS_WRAP, ADDRESS_WRAP, 1);
}

void TexturePreview::registerExternal(TextureManager& textures)
{
    // A game without the file shows no external texture; nothing to report.
    (void)textures.registerExternal(EXTERNAL_FILE, false);
}

bool TexturePreview::allocate(TextureManager& textures)
{
    bool any = false;
    for (size_t i = 0; i < TEXTURES.size(); ++i) {
        // Attached references are skipped, so a repeated call tries just the missing ones and
        // returns true only if it attached something itself.
        if (!references_[i].handler())
            any = references_[i].allocate(textures, 1, 0, TEXTURES[i].flags, true, true) || any;
    }
    return any;
}

void TexturePreview::release()
{
    for (TextureRef& reference : references_)
        reference.release(false);
}

bool TexturePreview::draw(RenderCore& render, MeshChunkPreview& shapes, double seconds)
{
    DeviceStateCache& cache = render.stateCache();
    render.shaders().stateBlock().setBlend(BLEND_ALPHA);
    // Colour and alpha both come from the texture alone, so the shape's own colours do not tint
    // it.
    cache.setStageState(0, CSS_COLOROP, GFX_TOP_SELECTARG1);
    cache.setStageState(0, CSS_COLORARG1, GFX_TA_TEXTURE);
    cache.setStageState(0, CSS_ALPHAOP, GFX_TOP_SELECTARG1);
    cache.setStageState(0, CSS_ALPHAARG1, GFX_TA_TEXTURE);
    bool drawn = true;
    for (int32_t i = 0; i < COUNT; ++i) {
        TextureRef& reference = references_[static_cast<size_t>(i)];
        if (!reference.handler())
            continue;
        // Negative times count as 0. At 7.9 seconds a run of 3 frames shows frame 7 % 3 = 1.
        const auto whole = static_cast<int32_t>(std::floor(std::max(seconds, 0.0)));
        reference.setCurrentFrame(whole % reference.frameCount());
        reference.bind(render.textureBinding(), 0, 0, false);
        // The draw stands before the && so that one failure does not keep the later shapes from
        // being drawn.
        drawn = shapes.drawShape(render, cellTransform(i)) && drawn;
    }
    // The world matrix and blend mode would otherwise carry over into whatever is drawn next.
    cache.setTransform(CT_WORLD, GfxMatrix::identity());
    render.shaders().stateBlock().setBlend(0);
    return drawn;
}

} // namespace kv
