// What every texture handler reads when it creates its texture: the device
// (none while there is no device), the video settings that pick pools, sizes
// and compression, the resource-log switch, where source files come from,
// who plays movies and what passes into render targets need. One
// environment is shared by all handlers and follows the settings.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "render/resource/texture/TextureSourceFiles.h"

namespace kv {

class MovieDataManager;
class RenderTargetServices;

struct TextureEnvironment {
    platform::GfxDevice* device = nullptr;
    int32_t details = 2; // 0: the managed pool, linear filters, at most 1024 texels below quality 2
    int32_t quality = 1; // 2: keep image files uncompressed
    bool resourceLog = false;
    const TextureSourceFiles* files = nullptr;
    MovieDataManager* movies = nullptr; // none: no movie is ever played
    RenderTargetServices* targets = nullptr; // none: passes clear to black and touch no stage
};

} // namespace kv
