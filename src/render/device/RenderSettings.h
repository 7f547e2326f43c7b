// Section render as the render core reads it, every key by its exact name.
#pragma once

#include "render/device/FixedWaterSettings.h"

#include <cstdint>
#include <string>

namespace kv {

class IniConfig;

struct RenderSettings {
    float progress_max_fps = 12.0f;
    float shadow_offset = 0.007f;
    bool HDR_disable_bloom_blur = false;
    bool HDR_disable_depth_blur = false;
    bool HDR_debug_downscale = false;
    bool HDR_debug_bloom = false;
    bool HDR_debug_depth = false;
    bool HDR_debug_poisson = false;
    bool HDR_disable_downscale = false;
    int32_t HDR_BB_downscale_power = 0;
    int32_t HDR_bloom_downsample_power = 1;
    float HDR_bloom_blur_Gaussian_Coeff = 5.0f;
    float HDR_bloom_bloor_offsetX = 4.0f;
    float HDR_bloom_bloor_offsetY = 4.0f;
    float HDR_depth_blur_Gaussian_Coeff = 5.0f;
    float HDR_depth_bloor_offsetX = 1.0f;
    float HDR_depth_bloor_offsetY = 1.0f;
    int32_t HDR_depth_downscale_power = 0;
    float HDR_shadow_blur_Gaussian_Coeff = 3.0f;
    float HDR_texelX_offset = -0.5f;
    float HDR_texelY_offset = -0.5f;
    float HDR_PoissonDOF_texelX_offset = 1.0f;
    float HDR_PoissonDOF_texelY_offset = 1.0f;
    int32_t dip_isolate_from = -1;
    int32_t dip_isolate_to = -1;
    // A portrait mode's view keeps the aspect 1.25 (see ViewportFit).
    bool fixed_aspect_ratio = true;
    // Read as 0..255, kept as a fraction.
    float HDR_depth_alpha_clip = 127.0f / 255.0f;

    // Section shadow: the shadow targets' largest sides.
    int32_t shadowTextureMaxWidth = 4096;
    int32_t shadowTextureMaxHeight = 4096;
    int32_t shadowSoftTextureMax = 1024;

    // debug/debug_shader_name: the shader whose work is logged.
    std::string debugShaderName;
    // render-cache/enable_render_caching[CacheRenderTime_SKY]: the sky dome's
    // buffers stay cached, so only the rain maps are allocated with the data.
    bool skyRenderCaching = true;
    // render-cache/enable_render_caching[CacheRenderTime_MESH] and
    // render_cache_time[CacheRenderTime_MESH]: model meshes not drawn for
    // that many seconds give their device buffers back.
    bool meshRenderCaching = true;
    float meshRenderCacheTime = 30.0f;
    // render_ffp: how the fixed-function passes draw water.
    FixedWaterSettings fixedWater;
};

// Section render; a missing key takes its default.
RenderSettings readRenderSection(const IniConfig& settings);

} // namespace kv
