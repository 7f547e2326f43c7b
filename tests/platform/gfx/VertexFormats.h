// The renderer's 49 vertex formats as element lists, built from the format id
// the way the renderer numbers them, for declaration tests on every backend.
#pragma once

#include "platform/gfx/GfxVertexElement.h"

namespace kv::test {

inline constexpr int32_t VERTEX_FORMAT_COUNT = 49;

std::vector<platform::GfxVertexElement> vertexFormatElements(int32_t id);
int32_t vertexFormatStride(int32_t id);

} // namespace kv::test
