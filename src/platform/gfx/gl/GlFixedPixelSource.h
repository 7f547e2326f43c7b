// Generates the pixel stage of the fixed-function pipeline from its key: the
// texture-stage combiner. Each active stage samples its texture with its own
// coordinates, combines its arguments (the iterated diffuse and specular
// colours, the running result CURRENT, the TEMP register, the texture factor,
// the texture; each optionally complemented or with its alpha replicated)
// by its colour and alpha operations, saturates, and writes CURRENT or TEMP
// as its result argument says. CURRENT starts as the diffuse colour and TEMP
// as zero; the first stage whose colour operation is DISABLE ends the chain.
// With specular on, the specular colour is added after the last stage.
//
// A stage without a texture whose operation reads its texture passes CURRENT
// on instead (the key is built that way, because the games' stage setups
// count on it); what else reads the missing texture sees opaque white.
#pragma once

#include "platform/gfx/gl/GlFixedFunctionKey.h"

#include <string>

namespace kv::platform {

class GlFixedPixelSource {
public:
    static constexpr const char* TEXTURE_FACTOR = "kvTextureFactor";
    // Sampler of stage n: "kvTexture" followed by n.
    static constexpr const char* TEXTURE_PREFIX = "kvTexture";

    static std::string generate(const GlFixedPixelKey& key);
};

} // namespace kv::platform
