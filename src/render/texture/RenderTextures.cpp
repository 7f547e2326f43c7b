/*
 * Fills a fixed set of texture references from one constant table and releases them together. The
 * constructor walks the table by index, so a row's position is the slot number callers use with
 * operator[], and a row without a name leaves its reference as constructed.
 */
#include "render/texture/RenderTextures.h"

namespace kv {

namespace {

// Address-mode indices into the device's table.
constexpr int32_t CLAMP = 0;
constexpr int32_t WRAP = 1;
constexpr int32_t BORDER = 3;

struct RenderTextureSetup {
    const char* name; // none: the slot stays empty
    int32_t kind;
    int32_t address;
};

// Row order is the slot order: "loading" is slot 1 and the nameless row is slot 4, matching
// UNUSED_SLOT. Inserting a row shifts every later slot. Too many rows fail to compile, but too few
// leave null names at the end, which the constructor silently skips.
constexpr std::array<RenderTextureSetup, RenderTextures::COUNT> SETUPS {{
    {"startuploading", TextureRef::KIND_2D, BORDER},
    {"loading", TextureRef::KIND_2D, BORDER},
    {"proc2DLightMask", TextureRef::KIND_2D, BORDER},
    {"procLightAttenuation", TextureRef::KIND_2D, BORDER},
    {nullptr, TextureRef::KIND_2D, CLAMP},
    {"procNormalizerCubeMap", TextureRef::KIND_CUBE, BORDER},
    {"procSpecularmap", TextureRef::KIND_2D, BORDER},
    {"procGhostmap", TextureRef::KIND_2D, BORDER},
    {"procWhiteMap", TextureRef::KIND_2D, WRAP},
    {"procClearNormalMap", TextureRef::KIND_2D, WRAP},
    {"procClearCompressedNormalMap", TextureRef::KIND_2D, WRAP},
    {"debug_bricks", TextureRef::KIND_2D, WRAP},
    {"water20_wave", TextureRef::KIND_2D, WRAP},
    {"water20_normal", TextureRef::KIND_2D, WRAP},
    {"ProcMirror", TextureRef::KIND_2D, CLAMP},
    {"ProcHDR1", TextureRef::KIND_2D, CLAMP},
    {"ProcHDR2", TextureRef::KIND_2D, CLAMP},
    {"ProcHDR3", TextureRef::KIND_2D, CLAMP},
    {"ProcHDR4", TextureRef::KIND_2D, CLAMP},
    {"ProcHDR5", TextureRef::KIND_2D, CLAMP},
    {"ProcSHADOW1", TextureRef::KIND_2D, WRAP},
    {"ProcSHADOW2", TextureRef::KIND_2D, WRAP},
    {"ProcDepth", TextureRef::KIND_2D, CLAMP},
    {"ProcPoissonDOF", TextureRef::KIND_2D, CLAMP},
    {"procsavescreenshot", TextureRef::KIND_2D, WRAP},
    {"water_ls_x", TextureRef::KIND_2D, WRAP},
}};

} // namespace

RenderTextures::RenderTextures()
{
    for (size_t i = 0; i < SETUPS.size(); ++i) {
        const RenderTextureSetup& setup = SETUPS[i];
        if (setup.name)
            references_[i].setup(setup.name, setup.kind, setup.address, setup.address, 0);
    }
}

void RenderTextures::release()
{
    for (TextureRef& reference : references_)
        reference.release(false);
}

} // namespace kv
