// The names the texture log lines give formats and pools ("D3DFMT_DXT5",
// "D3DPOOL_MANAGED"): tools and players read them in texture-memory
// reports, so they stay as those reports have always named them. The graphics
// layer's own short names are not used here.
#pragma once

#include "platform/gfx/GfxFormat.h"
#include "platform/gfx/GfxTypes.h"

namespace kv {

// "D3DFMT_..." for the formats that have such a name, else
// "Unknown Format".
const char* formatName(uint32_t format);
// "D3DPOOL_DEFAULT", "D3DPOOL_MANAGED", "D3DPOOL_SYSTEMMEM",
// "D3DPOOL_SCRATCH", else "Unknown Pool".
const char* poolName(int32_t pool);

} // namespace kv
