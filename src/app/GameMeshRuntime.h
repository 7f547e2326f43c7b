// Hands the model meshes the render core's device, state cache and texture
// manager, the engine's clocks and the mesh settings the render core read.
#pragma once

namespace kv {

class RenderCore;
class TimeCore;

void connectMeshRuntime(RenderCore& render, TimeCore& clocks);
// Settings read after the render core's: the render-cache keys of meshes.
void applyMeshRenderCacheSettings(const RenderCore& render);
// Everything but the model renderer, which releaseModelRenderer drops.
void disconnectMeshRuntime();
// The model contexts' draw host; after the scenes let go of their models,
// whose contexts hold it until the last one goes.
void releaseModelRenderer();

} // namespace kv
