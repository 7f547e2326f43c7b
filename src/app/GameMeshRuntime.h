// Hands the model meshes the render core's device, state cache and texture
// manager, the engine's clocks and the mesh settings the render core read.
#pragma once

namespace kv {

class RenderCore;
class TimeCore;

void connectMeshRuntime(RenderCore& render, TimeCore& clocks);
// Settings read after the render core's: the render-cache keys of meshes.
void applyMeshRenderCacheSettings(const RenderCore& render);
void disconnectMeshRuntime();

} // namespace kv
