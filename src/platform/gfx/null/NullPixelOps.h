// The few pixel operations the null backend performs on CPU surfaces, so that
// clears, copies and readbacks through it move real bytes.
#pragma once

#include "platform/gfx/GfxSurfaceMemory.h"

namespace kv::platform {

// Fills a rectangle of a colour surface with an ARGB colour (32-bit, 16-bit,
// A8 and L8 formats; others are left alone).
void nullFillRect(GfxSurfaceMemory& surface, const GfxRect& rect, GfxColor color);

// Nearest-neighbour copy between two surfaces of one uncompressed format.
void nullCopyScaled(const GfxSurfaceMemory& source, const GfxRect& sourceRect, GfxSurfaceMemory& destination,
    const GfxRect& destinationRect);

} // namespace kv::platform
